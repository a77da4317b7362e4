// A launcher for tests: records each program the client asks to start (program, then its arguments)
// instead of starting it.
#pragma once
#include <string>
#include <vector>

using LaunchLog = std::vector<std::vector<std::string>>;

// Installed with xSetLauncher(&RecordLaunch, &log); always reports success.
bool RecordLaunch(const char* program, const char* const* argv, void* log);
