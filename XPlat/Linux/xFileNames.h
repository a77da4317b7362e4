// Names as the program and the servers write them ("Srf\ChatBox.srf", "Music:MComp.srf") turned into paths
// on a case-sensitive Linux file system.
#pragma once
#include <string>

// '\' and ':' become '/'.
std::string xFileTranslateSeparators(const char* name);
// Translates the separators; a path that does not exist as written is resolved component by component,
// case-insensitively. Components that match nothing stay as written (so new files can be created).
std::string xFileNativePath(const char* name);
