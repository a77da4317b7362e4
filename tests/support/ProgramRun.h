// Runs a built program with arguments (and extra environment), bounded by a time-out, and keeps its exit
// status and what it wrote to standard output and standard error.
#pragma once
#include <string>

struct ProgramOutcome
{
    int status = -1; // the exit status, or -1 when it did not exit by itself
    int signal = 0;  // the signal that ended it, or 0
    std::string out;
    std::string err;
};

// args and environment are shell words ("--program-dir /tmp/x", "QUOR_TEST_CRASH=SIGABRT").
ProgramOutcome RunProgram(const std::string& path, const std::string& args,
                          const std::string& environment = "");

// True when a line of text, its leading blanks skipped, begins with start.
bool HasLineStarting(const std::string& text, const std::string& start);
