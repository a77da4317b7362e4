// The program's entry on Linux: options, start-up checks, the run and the final report.
#pragma once

// Options: --program-dir DIR, --simulate-failure N, --repeat-failure, --client-size WxH (or
// QUOR_CLIENT_SIZE), --scale N; --help, --version and --print-folders print and return 0, as --forget-pins
// does after forgetting the recorded server pins; an unknown option
// or a missing or bad value prints the usage to stderr and returns 2. Arguments that are not options (and all
// after "--") are kept for the program (xGetArg). Returns the exit status.
int xMainEntry(int argc, char** argv);

// The start-up checks that can fail, in their order; returns 0 or the code of the first that fails.
int xStartupDisplayCheck();
