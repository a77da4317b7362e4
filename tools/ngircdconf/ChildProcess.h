// Stopping a service process this program started: SIGTERM, then SIGKILL after a grace period.
#pragma once
#include <sys/types.h>

// Waits up to graceMs for the child to end after SIGTERM, then kills it; reaps it either way.
void StopChildProcess(pid_t pid, int graceMs = 5000);
