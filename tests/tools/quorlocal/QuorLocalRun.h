// quorlocal as a process for tests: a fixture that starts it (or a copy beside a stub program) in a test
// folder with free ports, reads its first line, finds its services among its children and waits for its
// end; stub copies of the program holding its lock; a nickname's user modes as the server tells them; one
// request and its answer over TCP.
#pragma once
#include "TlsProbe.h"
#include "XPlat/Linux/xInstanceLock.h"
#include "ZireZirPeer.h"
#include <arpa/inet.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorlocaltest
{
namespace fs = std::filesystem;

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Exists(pid_t pid) { return kill(pid, 0) == 0; }

inline bool Accepts(unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

// The WHOIS line of nick, with its real name; empty when nick is not on the server (bounded).
inline std::string RealName(ZireZirPeer& peer, const std::string& nick)
{
    peer.ClearLines();
    peer.Raw("WHOIS " + nick);
    for (int step = 0; step < 100; ++step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peer.Pump();
        for (const auto& l : peer.Lines())
            if (l.command == "311")
                return l.text;
            else if (l.command == "318")
                return "";
    }
    return "";
}

// The user modes ngircd's WHOIS shows an operator for nick ("" while nick is not on the server; bounded).
inline std::string Modes(ZireZirPeer& peer, const std::string& nick)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        peer.ClearLines();
        peer.Raw("WHOIS " + nick);
        std::string modes;
        bool end = false, missing = false;
        for (int step = 0; step < 100 && !end; ++step)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            peer.Pump();
            for (const auto& l : peer.Lines())
            {
                if (l.command == "379")
                    modes = l.text.substr(l.text.rfind(' ') + 1);
                missing = missing || l.command == "401";
                end = end || l.command == "318";
            }
        }
        if (end && !missing)
            return modes;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

// Sends request to address:port (from the local address when given) and reads until until appears or the
// connection ends (watchdog 5 s). The connection stays open in *keep when keep is given.
inline std::string Exchange(const char* address, unsigned port, const std::string& request,
                            const std::string& until, const char* local = nullptr, int* keep = nullptr)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{}, from{};
    sa.sin_family = from.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &sa.sin_addr);
    std::string answer;
    bool bound = !local || (inet_pton(AF_INET, local, &from.sin_addr) == 1 &&
                            bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0);
    if (bound && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
        for (int step = 0; step < 50 && answer.find(until) == std::string::npos; ++step)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    if (keep)
        *keep = fd;
    else
        close(fd);
    return answer;
}

// Exchange inside TLS, as other machines reach the services: the connection stays open in *keep when
// keep is given.
inline std::string TlsExchange(const char* address, unsigned port, const std::string& request,
                               const std::string& until, const char* local = nullptr,
                               std::unique_ptr<TlsProbe>* keep = nullptr)
{
    auto probe = std::make_unique<TlsProbe>();
    std::string answer;
    if (probe->Connect(address, static_cast<uint16_t>(port), 5000, local) && probe->Send(request))
        answer = probe->Receive(until);
    if (keep)
        *keep = std::move(probe);
    return answer;
}

// A stub copy of the program: a child process that holds the program's lock until it is released.
inline pid_t HoldLock(const std::string& program)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0)
    {
        close(ready[0]);
        char held = xAcquireInstanceLock(program.c_str()) ? 1 : 0;
        if (write(ready[1], &held, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char held = 0;
    bool ok = read(ready[0], &held, 1) == 1 && held;
    close(ready[0]);
    return ok ? pid : -1;
}

inline void Release(pid_t stub)
{
    kill(stub, SIGKILL);
    waitpid(stub, nullptr, 0);
}

class QuorLocal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-local-XXXXXX";
        m_folder = mkdtemp(pattern);
        for (const char* sub : {"/program", "/run", "/bin"})
            fs::create_directories(m_folder + sub);
        // The program's lock lives in the test's folder, apart from any other run.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_runtime = runtime ? runtime : "";
        m_hadRuntime = runtime != nullptr;
        setenv("XDG_RUNTIME_DIR", (m_folder + "/run").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_local > 0 && waitpid(m_local, nullptr, WNOHANG) == 0)
        {
            kill(m_local, SIGTERM);
            if (WaitExit() == -1)
            {
                kill(m_local, SIGKILL);
                waitpid(m_local, nullptr, 0);
            }
        }
        if (m_output)
            std::fclose(m_output);
        if (m_hadRuntime)
            setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_folder);
    }
    // A copy of quorlocal with a stub program beside it that records its arguments and ends at once; the
    // path quorlocal watches the lock of.
    std::string StubProgramRun()
    {
        std::string bin = m_folder + "/bin";
        fs::copy_file(QUORLOCAL_PATH, bin + "/quorlocal");
        fs::create_symlink(QUORWEB_PATH, bin + "/quorweb");
        std::ofstream(bin + "/Quorumatic")
            << "#!/bin/sh\necho \"$@\" > " << m_folder << "/client-arguments\n";
        fs::permissions(bin + "/Quorumatic", fs::perms::owner_all);
        return bin + "/quorlocal";
    }
    // Starts program with arguments and reads its first line, which names the ports.
    void Start(const std::string& program, const std::vector<std::string>& arguments)
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // Free ports rather than the preferred ones, which another run may take when a service restarts.
        std::vector<std::string> args{program, "--web-port",     "0", "--irc-port", "0", "--web-tls-port",
                                      "0",     "--irc-tls-port", "0"};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string errors = m_folder + "/errors";
        m_local = fork();
        if (m_local == 0)
        {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            if (!freopen(errors.c_str(), "w", stderr))
                _exit(126);
            setenv("XDG_STATE_HOME", (m_folder + "/state").c_str(), 1);
            setenv("QUOR_PROGRAM_DIR", (m_folder + "/program").c_str(), 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_output = fdopen(out[0], "r");
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, m_output), nullptr) << Errors();
        m_firstLine = line;
        ASSERT_EQ(
            std::sscanf(line, "quorlocal: quorweb on 127.0.0.1:%u, ngircd on 127.0.0.1:%u", &m_web, &m_irc),
            2)
            << line;
        // The second line: the TLS ports and the network's pin.
        char pin[128] = {};
        ASSERT_NE(std::fgets(line, sizeof line, m_output), nullptr) << Errors();
        ASSERT_EQ(std::sscanf(
                      line, "quorlocal: TLS: ngircd on port %u, quorweb on port %u, the network's pin %120s",
                      &m_ircTls, &m_webTls, pin),
                  3)
            << line;
        m_pin = pin;
    }
    // The running service whose program file name is name; -1 when there is none (bounded wait for one
    // other than not).
    pid_t Service(const std::string& name, pid_t notThis = -1)
    {
        for (int step = 0; step < 400; ++step)
        {
            std::istringstream children(ReadFile("/proc/" + std::to_string(m_local) + "/task/" +
                                                 std::to_string(m_local) + "/children"));
            for (pid_t pid; children >> pid;)
            {
                char exe[PATH_MAX] = {};
                std::string link = "/proc/" + std::to_string(pid) + "/exe";
                if (pid != notThis && readlink(link.c_str(), exe, sizeof exe - 1) > 0 &&
                    fs::path(exe).filename() == name)
                    return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return -1;
    }
    // quorlocal's exit status once it ends (bounded wait); -1 when it does not end.
    int WaitExit()
    {
        for (int step = 0; step < 600; ++step)
        {
            int status = 0;
            if (waitpid(m_local, &status, WNOHANG) == m_local)
            {
                m_local = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return -1;
    }
    std::string Errors() const { return ReadFile(m_folder + "/errors"); }
    // Runs quorlocal with a stub program while stub copies hold its lock: the second takes it within the
    // grace of the first one's end (as after an update), which keeps the services up; then the run ends by
    // the grace after the last copy, or by SIGTERM, and leaves no service running.
    void HoldTheLockThenEnd(bool bySigterm)
    {
        std::string local = StubProgramRun();
        std::string program = m_folder + "/bin/Quorumatic";
        pid_t first = HoldLock(program);
        ASSERT_GT(first, 0);
        Start(local, {"--grace-ms", "1500", "--sample-argument"});
        std::vector<pid_t> services{Service("ngircd"), Service("quorweb")};
        for (pid_t pid : services)
            ASSERT_GT(pid, 0);
        Release(first);
        pid_t second = HoldLock(program);
        ASSERT_GT(second, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        EXPECT_EQ(waitpid(m_local, nullptr, WNOHANG), 0) << "quorlocal ended while a copy held the lock";
        for (pid_t pid : services)
            EXPECT_TRUE(Exists(pid)) << pid;
        EXPECT_TRUE(Accepts(m_web));
        EXPECT_EQ(ReadFile(m_folder + "/client-arguments"), "--sample-argument\n");

        if (bySigterm)
            kill(m_local, SIGTERM);
        Release(second);
        EXPECT_EQ(WaitExit(), 0) << Errors();
        for (pid_t pid : services)
            EXPECT_FALSE(Exists(pid)) << pid;
    }

    std::string m_folder;
    std::string m_runtime;
    bool m_hadRuntime = false;
    pid_t m_local = -1;
    FILE* m_output = nullptr;
    unsigned m_web = 0, m_irc = 0, m_webTls = 0, m_ircTls = 0;
    std::string m_firstLine;
    std::string m_pin;
};
} // namespace quorlocaltest
