// The program file's path and folder on Linux, with an optional program folder given on the command line
// (--program-dir DIR) or in QUOR_PROGRAM_DIR: content, Quor.ini, WinLog.ini and WinLog.log live there.
#pragma once

// Sets the program folder override (nullptr or "" for the executable's own folder).
void xPathsSetProgramFolder(const char* folder);
