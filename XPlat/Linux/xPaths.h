// The program file's path and folders on Linux: a portable folder (the executable's own, --program-dir DIR
// or QUOR_PROGRAM_DIR) or the installed layout (see xProgramFolders).
#pragma once

class xProgramFolders;

// Chooses the folders again with the program folder option (nullptr or "" for none).
void xPathsSetProgramFolder(const char* folder);
// The folders in use.
const xProgramFolders& xPathsFolders();
// Uses the given folders as chosen (the module path follows the program folder).
void xPathsSetFolders(const xProgramFolders& folders);
