// Python's http.server as a loopback test server.
#include "PythonHttpServer.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

PythonHttpServer::PythonHttpServer(const std::string& folder) : m_folder(folder) {}

PythonHttpServer::~PythonHttpServer() { Stop(); }

bool PythonHttpServer::Start()
{
    int fds[2];
    // With O_CLOEXEC set, only the copy that dup2 puts on fd 1 survives exec, because dup2 does
    // not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        m_error = "pipe failed";
        return false;
    }
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fds[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // Port 0 lets the system choose a port. -u makes the first line arrive without buffering
        // delay.
        execlp("python3", "python3", "-u", "-m", "http.server", "-b", "127.0.0.1", "--directory",
               m_folder.c_str(), "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes the write end, so a read returns 0 if the child dies, ending the wait
    // early.
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        m_error = "fork failed";
        return false;
    }
    m_pid = pid;
    m_out = fds[0];
    // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads until a newline arrives or 10 seconds pass, polling 100 ms at a time.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
    {
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[256];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    size_t at = line.find(" port ");
    if (at == std::string::npos)
    {
        m_error = "no port in the server's first line: " + line;
        Stop();
        return false;
    }
    // " port " is 6 characters, and stoi stops at the following space. For example, "port 41234 ("
    // gives 41234.
    m_port = static_cast<uint16_t>(std::stoi(line.substr(at + 6)));
    return true;
}

void PythonHttpServer::Stop()
{
    if (m_pid > 0)
    {
        // Sends SIGTERM first and waits up to 5 seconds before sending SIGKILL and reaping the
        // process.
        kill(m_pid, SIGTERM);
        int status = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
            {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }
    // Stop also runs after a failed Start, so both fields are reset to their empty values.
    if (m_out >= 0)
        close(m_out);
    m_out = -1;
}
