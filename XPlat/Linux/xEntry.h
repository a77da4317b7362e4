// The program's entry on Linux: options, start-up checks, the run and the final report.
#pragma once

// Options: --program-dir DIR, --simulate-failure N, --repeat-failure, --client-size WxH (or
// QUOR_CLIENT_SIZE), --scale N. Other arguments are kept for the program (xGetArg). Returns the process exit
// status.
int xMainEntry(int argc, char** argv);

// The start-up checks that can fail, in their order; returns 0 or the code of the first that fails.
int xStartupDisplayCheck();
