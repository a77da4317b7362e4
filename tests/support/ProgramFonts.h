// The program's two font files, made by the build, put where a test's program folder expects them.
#pragma once
#include <string>

// Copies Quor____.ttf and Quorsb__.ttf into <folder>Fonts/ (folder ends with '/'); false when the build's
// fonts cannot be copied.
bool InstallProgramFonts(const std::string& folder);
