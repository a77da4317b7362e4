// What every one of our programs answers to --help and --version, and to an option it does not know.
#pragma once

// With --help or -h as the first argument: the usage on standard output, and 0; with --version: the
// program's name and the package's version on standard output, and 0. Otherwise -1: the program goes on
// with its own arguments.
int ToolAnswerStandardOption(int argc, char** argv, const char* name, const char* usage);
// The problem (when given) and the usage on standard error; returns 2, the exit status for a bad command
// line.
int ToolUsageError(const char* name, const char* usage, const char* problem = nullptr);
