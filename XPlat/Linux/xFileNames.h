// Names as the program and the servers write them ("Srf\ChatBox.srf", "Music:MComp.srf") turned into paths
// on a case-sensitive Linux file system.
#pragma once
#include <cstddef>
#include <string>

// '\' and ':' become '/'.
std::string xFileTranslateSeparators(const char* name);
// The length of the absolute folder a path begins with, whose '\' and ':' are ordinary characters of
// Linux names: the program folder when the path lies in it, otherwise the deepest folder of the path that
// exists as written; 0 for a relative path.
size_t xFileAbsoluteFolderLength(const char* path);
// Translates the separators of the part after the absolute folder (the name the game gave); a path that
// does not exist as written is resolved component by component, case-insensitively. Components that
// match nothing stay as written (so new files can be created).
std::string xFileNativePath(const char* name);
