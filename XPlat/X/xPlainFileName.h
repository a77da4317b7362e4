// The check for a plain file name given by a server (an ad file to download or play): it must name one
// file inside the folder it is joined to, on every platform's file layer.
#pragma once
#include <string>

// True for a non-empty name of at most 255 bytes that is not "." or "..", and holds no '/', '\', ':'
// (the file layer turns ':' into a separator) and no control characters.
bool xIsPlainFileName(const std::string& name);
