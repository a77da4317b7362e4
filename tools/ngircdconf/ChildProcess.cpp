// Stopping a service process this program started.
#include "ChildProcess.h"
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

void StopChildProcess(pid_t pid, int graceMs)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
