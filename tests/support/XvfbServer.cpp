// Xvfb for tests.
#include "XvfbServer.h"
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}
} // namespace

XvfbServer::XvfbServer(int width, int height)
{
    // Without Xvfb, m_pid stays -1, so IsRunning() is false.
    if (!Exists("/usr/bin/Xvfb"))
        return;
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    // For example, 1024x768 becomes "1024x768x24", a 24-bit screen.
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(ready[0]);
        // The child's output goes to /dev/null so it does not mix with the test's own output.
        FILE* devnull = std::fopen("/dev/null", "w");
        if (devnull)
        {
            ::dup2(::fileno(devnull), 1);
            ::dup2(::fileno(devnull), 2);
        }
        // The pipe has no close-on-exec flag, so its write end stays open across execl and Xvfb
        // can write to it by number. If exec fails, _exit(127) closes the pipe without writing a
        // number.
        std::string fd = std::to_string(ready[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    if (pid < 0)
    {
        ::close(ready[0]);
        return;
    }
    // Bounded: a server that does not come up within 10 s is given up.
    std::string number;
    // The parent's write end is already closed, so a child that exits makes read return 0 and the
    // loop stops at once.
    pollfd p{ready[0], POLLIN, 0};
    // The number may arrive in pieces, so reading continues until its newline has arrived.
    for (int i = 0; i < 100 && number.find('\n') == std::string::npos; ++i)
    {
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[16];
        ssize_t n = ::read(ready[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(ready[0]);
    // Without a complete line, the child is stopped and reaped, and m_pid stays -1.
    if (number.empty() || number.find('\n') == std::string::npos)
    {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return;
    }
    m_pid = pid;
    // For example, "99\n" gives ":99".
    m_display = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}
