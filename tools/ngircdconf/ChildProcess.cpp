// Starting and stopping the service processes this program runs.
#include "ChildProcess.h"
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

pid_t StartChildProcess(const std::vector<std::string>& arguments, const std::string& log, int outFd)
{
    if (arguments.empty())
        return -1;
    // Built before fork: the child only calls async-signal-safe functions.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The parent gets the child's id, or -1 when fork fails; only the child goes past this test.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    sigset_t none;
    sigemptyset(&none);
    // The blocked-signal mask survives execv, so a child forked from a thread that blocks SIGTERM
    // would otherwise keep StopChildProcess's signal pending.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!log.empty())
    {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0)
        {
            // With outFd >= 0, standard output goes there and only standard error goes to the log;
            // with an empty log, outFd is not used at all.
            dup2(outFd >= 0 ? outFd : fd, 1);
            dup2(fd, 2);
            close(fd);
        }
    }
    execv(argv[0], argv.data());
    // Exit status 127 tells the parent that execv failed.
    _exit(127);
}

void StopChildProcess(pid_t pid, int graceMs)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    int status;
    // Polls every 10 ms; the loop ends once waitpid reaps the child or returns -1.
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
