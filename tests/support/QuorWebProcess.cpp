// quorweb as a test process.
#include "QuorWebProcess.h"
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The log path is the accounts path plus ".log", so accounts "/tmp/a.json" logs to
// "/tmp/a.json.log". The child opens it in append mode, so a second Start with the same accounts
// adds to the same file, and Log returns both runs.
QuorWebProcess::QuorWebProcess(std::string program, std::string accounts)
    : m_program(std::move(program)), m_accounts(std::move(accounts)), m_logPath(m_accounts + ".log")
{
}

// Stop does nothing when no child is running, so the destructor is harmless after an explicit Stop
// or after a failed Start.
QuorWebProcess::~QuorWebProcess() { Stop(); }

void QuorWebProcess::AddArguments(const std::vector<std::string>& arguments)
{
    // Arguments accumulate over calls. They go after "--accounts <path>" on the next Start, so
    // arguments added after Start only affect a later Start.
    m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
}

bool QuorWebProcess::Start(long fileSizeLimit)
{
    int fds[2];
    // With O_CLOEXEC the original pipe ends close on exec. The child keeps only the dup2'ed copy
    // on fd 1 as a write end. Once the parent closes its own write end, the read loop sees end of
    // file as soon as quorweb closes stdout or exits.
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        m_error = "pipe failed";
        return false;
    }
    std::vector<std::string> args{m_program, "--accounts", m_accounts};
    args.insert(args.end(), m_arguments.begin(), m_arguments.end());
    // The argv pointers point into args. args is not changed after this loop, so they stay valid
    // up to execv.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        // In the child, stdout becomes the pipe, where quorweb prints its port line, and stderr
        // goes to the appended log file.
        dup2(fds[1], 1);
        int log = open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(log, 2);
        // With a limit, both the soft and the hard limit are set, so the child cannot raise them.
        // SIGXFSZ is ignored, and an ignored disposition survives execv, so a write past
        // fileSizeLimit bytes fails with an error instead of killing quorweb.
        if (fileSizeLimit >= 0)
        {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails. The parent then reads end of file with no line and
        // reports that no port was printed.
        _exit(127);
    }
    // The parent drops its write end at once. Otherwise read could never return 0, and a dead
    // child would cost the full 10 second wait.
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        m_error = "fork failed";
        return false;
    }
    m_pid = pid;
    std::string line;
    // Waits at most 10 seconds for a complete first line. Polling in 100 ms slices rechecks the
    // deadline even when nothing arrives.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end)
    {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        ssize_t n = read(fds[0], buf, sizeof buf);
        // A return of 0 means quorweb closed stdout or exited. A negative return is a read error.
        // Either one ends the wait with whatever text has arrived.
        if (n <= 0)
            break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // atoi reads only the leading digits, so "8080 8443\n" gives 8080. An empty or non-numeric
    // line gives 0, which fails the range check below.
    int port = line.empty() ? 0 : std::atoi(line.c_str());
    if (port <= 0 || port > 65535)
    {
        m_error = "quorweb printed no port: " + line + Log();
        // Stop kills and reaps the child, so a failed Start leaves no process behind. The error
        // carries the log so far.
        Stop();
        return false;
    }
    m_port = static_cast<uint16_t>(port);
    // With TLS, the HTTPS port follows.
    size_t space = line.find(' ');
    // For "8080 8443\n", space is at index 4 and atoi on "8443\n" gives 8443. A line without a
    // space leaves the TLS port at 0.
    m_tlsPort = space == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(line.c_str() + space + 1));
    return true;
}

void QuorWebProcess::Stop()
{
    // m_pid is -1 before Start and after Stop, so repeated calls return here.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // After SIGTERM, polls every 5 ms for up to 5 seconds for the child to exit. If it is still
    // running after that, SIGKILL and a blocking waitpid reap it. A waitpid error (-1) also ends
    // the loop.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(m_pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        usleep(5000);
    }
    m_pid = -1;
}

std::string QuorWebProcess::Log() const
{
    // Reads the whole file on each call. A file that cannot be opened gives an empty string.
    std::ifstream in(m_logPath);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int QuorWebProcess::Exchange(const std::string& request, std::string& head, std::string& answer) const
{
    head.clear();
    answer.clear();
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The 5 second receive timeout makes recv fail on a server that never closes the connection,
    // so the read loop ends instead of hanging.
    timeval timeout{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    // The source port stays 0, so bind picks an ephemeral port on m_clientAddress and the server
    // sees that address. An unparsable address, a failed bind or a failed connect all return 0
    // with head and answer empty.
    if (inet_pton(AF_INET, m_clientAddress.c_str(), &source.sin_addr) != 1 ||
        bind(s, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        close(s);
        return 0;
    }
    size_t sent = 0;
    while (sent < request.size())
    {
        // MSG_NOSIGNAL keeps an early close by the server from raising SIGPIPE. A failed send
        // stops sending, but whatever reply arrived is still read.
        ssize_t n = send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buf[4096];
    // Reads until the server closes the connection (the requests are HTTP/1.0) or the timeout
    // fires, buffering the whole reply.
    for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    close(s);
    // For "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", head runs through the blank line,
    // answer is "ok" and the status is 200. A reply not starting with "HTTP/" or lacking a blank
    // line returns 0 and leaves both outputs empty.
    size_t split = reply.find("\r\n\r\n");
    if (reply.compare(0, 5, "HTTP/") != 0 || split == std::string::npos)
        return 0;
    answer = reply.substr(split + 4);
    head = reply.substr(0, split + 4);
    // The status is the number after the first space of the status line.
    return std::atoi(reply.c_str() + reply.find(' ') + 1);
}

int QuorWebProcess::Post(const std::string& target, const std::string& body, std::string& answer) const
{
    std::string head;
    int status = Exchange("POST " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body,
                          head, answer);
    // A failed exchange returns 0 without any of the size checks.
    if (!status)
        return 0;
    // What the client can take: every header within 511 bytes, a Content-Length, a body of at most 1024.
    EXPECT_LE(head.size(), 511u) << head;
    EXPECT_LE(answer.size(), 1024u) << target;
    // The header name is searched in a lowered copy. Lowering keeps every offset, so the number is
    // then read from the original head at the same position.
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t length = lower.find("\r\ncontent-length:");
    EXPECT_NE(length, std::string::npos) << head;
    if (length != std::string::npos)
    {
        // 17 is the length of "\r\ncontent-length:", so strtoul starts just after the colon and
        // skips the space. For "\r\nContent-Length: 12" it compares 12 with answer.size().
        EXPECT_EQ(std::strtoul(head.c_str() + length + 17, nullptr, 10), answer.size()) << head;
    }
    return status;
}

int QuorWebProcess::Get(const std::string& target, std::string& head, std::string& answer) const
{
    // Unlike Post, Get checks nothing about the size or headers of the answer.
    return Exchange("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", head, answer);
}

std::string QuorWebProcess::Post(const std::string& target, const std::string& body) const
{
    std::string answer;
    // The status is dropped, so a failed exchange and an empty body both give "".
    Post(target, body, answer);
    return answer;
}
