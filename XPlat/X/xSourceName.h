// Names for reports a player may see: a source file from the repository's folder on, and the program by
// its name alone, never a folder of the machine the program was built on.
#pragma once

// The file name relative to the repository (as __FILE__ gives it, absolute or relative to the build).
const char* xSourceName(const char* file);
// The last part of a path.
const char* xProgramName(const char* path);
