// Starting and stopping the service processes this program runs.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// Starts arguments[0] with arguments, standard output and error appended to log (when not empty), standard
// output to outFd instead when outFd >= 0, and no signals blocked. Returns the child's id, -1 on failure.
pid_t StartChildProcess(const std::vector<std::string>& arguments, const std::string& log, int outFd = -1);
// Waits up to graceMs for the child to end after SIGTERM, then kills it; reaps it either way.
void StopChildProcess(pid_t pid, int graceMs = 5000);
