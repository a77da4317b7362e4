// Detached processes on Linux: fork twice so that the program is never our child (no zombie, no wait), put
// it in its own session, and report through a close-on-exec pipe whether exec succeeded.
#include "XPlat/X/xLaunch.h"
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
xLauncher sLauncher = nullptr;
void* sContext = nullptr;

bool LaunchReal(const char* program, const char* const* argv)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0)
    {
        close(fds[0]);
        pid_t grandchild = fork();
        if (grandchild != 0)
        {
            if (grandchild < 0)
            {
                int e = errno;
                (void)!write(fds[1], &e, sizeof e);
            }
            _exit(0);
        }
        setsid();
        int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            dup2(devNull, 0);
            dup2(devNull, 1);
            if (devNull > 1)
                close(devNull);
        }
        signal(SIGPIPE, SIG_DFL);
        execvp(program, const_cast<char* const*>(argv));
        int e = errno;
        (void)!write(fds[1], &e, sizeof e);
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // EOF without data: exec closed the pipe, the program runs.
    int e = 0;
    ssize_t n;
    while ((n = read(fds[0], &e, sizeof e)) < 0 && errno == EINTR)
    {
    }
    close(fds[0]);
    return n == 0;
}
} // namespace

void xSetLauncher(xLauncher launcher, void* context)
{
    sLauncher = launcher;
    sContext = context;
}

bool xLaunchDetached(const char* program, const char* const* args)
{
    if (!program || !*program)
        return false;
    std::vector<const char*> argv{program};
    for (const char* const* a = args; a && *a; ++a)
        argv.push_back(*a);
    argv.push_back(nullptr);
    if (sLauncher)
        return sLauncher(program, argv.data(), sContext);
    return LaunchReal(program, argv.data());
}
