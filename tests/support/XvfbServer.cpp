// Xvfb for tests.
#include "XvfbServer.h"
#include <csignal>
#include <cstdio>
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
    if (!Exists("/usr/bin/Xvfb"))
        return;
    for (int n = 70; n < 100; ++n)
    {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (Exists(lock) || Exists(socket))
            continue;
        std::string display = ":" + std::to_string(n);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        pid_t pid = ::fork();
        if (pid == 0)
        {
            FILE* devnull = std::fopen("/dev/null", "w");
            if (devnull)
            {
                ::dup2(::fileno(devnull), 1);
                ::dup2(::fileno(devnull), 2);
            }
            ::execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0)
            return;
        // Up when its socket appears; a server that lost the race for this number ends at once.
        for (int i = 0; i < 100; ++i)
        {
            ::usleep(50000);
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                break;
            }
            if (Exists(socket))
            {
                m_pid = pid;
                m_display = display;
                ::usleep(100000);
                return;
            }
        }
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}
