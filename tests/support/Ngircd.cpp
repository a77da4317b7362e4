// The ngircd test fixture.
#include "Ngircd.h"
#include "ChildProcess.h"
#include "NgircdConfig.h"
#include "TlsIdentity.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char* cServerPath = "/usr/sbin/ngircd";

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A loopback port that is free now (the server binds it right after).
uint16_t FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    // Closing frees the port for the server, but another process may take it before the server
    // binds it, which is why Start retries.
    close(fd);
    return port;
}

// A successful connect means something is listening. The connection is dropped at once.
bool Accepts(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}
} // namespace

Ngircd::Ngircd(const std::string& serverName) : m_serverName(serverName) {}

Ngircd::~Ngircd()
{
    Stop();
    // The folder is empty when Start never created it, so there is nothing to remove.
    if (m_folder.empty())
        return;
    // Only these known files are removed. rmdir fails if anything else is left in the folder.
    for (const char* name : {"/ngircd.conf", "/ngircd.log", "/ngircd.pid", "/tls-cert.pem", "/tls-key.pem"})
        unlink((m_folder + name).c_str());
    rmdir(m_folder.c_str());
}

bool Ngircd::WriteConfig()
{
    m_config = m_folder + "/ngircd.conf";
    NgircdConfig config;
    config.serverName = m_serverName;
    config.port = m_port;
    config.pingTimeout = m_pingTimeout;
    config.folder = m_folder;
    // The host mask limits each operator to clients connecting from 127.x addresses.
    for (const auto& [name, password] : m_operators)
        config.operators.push_back({name, password, "*!*@127.*"});
    if (!config.Write(m_config))
        return false;
    if (!m_tls)
        return true;
    // The TLS listener: its own section, after the generated ones.
    m_tlsPort = FreeLoopbackPort();
    std::string cert = m_folder + "/tls-cert.pem", key = m_folder + "/tls-key.pem";
    // Zero means no free TLS port could be found.
    if (!m_tlsPort || !m_tls->WritePem(cert, key))
        return false;
    // Appends to the file that config.Write has already finished writing.
    std::ofstream out(m_config, std::ios::app);
    out << "[SSL]\n\tCertFile = " << cert << "\n\tKeyFile = " << key << "\n\tPorts = " << m_tlsPort << "\n";
    return static_cast<bool>(out);
}

bool Ngircd::Start()
{
    Stop();
    m_error.clear();
    // Checked first, so a missing server yields a readable reason instead of an exec failure in
    // the child.
    if (access(cServerPath, X_OK) != 0)
    {
        m_error = "ngircd is not installed (deps/network.txt)";
        return false;
    }
    char cwd[PATH_MAX];
    // If the working folder cannot be read, the server's folder goes under /tmp instead.
    if (!getcwd(cwd, sizeof cwd))
        std::snprintf(cwd, sizeof cwd, "%s", "/tmp");
    std::string pattern = std::string(cwd) + "/ngircd-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // mkdtemp replaces the XXXXXX in place, which is why a writable buffer is used.
    if (!mkdtemp(buf.data()))
    {
        m_error = "cannot make the server's folder";
        return false;
    }
    m_folder = buf.data();
    // A port taken by someone else between the probe and the server's bind: try another.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        m_port = FreeLoopbackPort();
        // Each attempt probes a new port and rewrites the configuration, including a new TLS port.
        if (!m_port || !WriteConfig())
        {
            m_error = "cannot write the configuration";
            return false;
        }
        if (!Launch())
            return false;
        if (WaitUntilAccepting(10000))
            return true;
        Stop();
    }
    // The log and the configuration check are put into Error() so a failing test shows why the
    // server did not start.
    m_error = "the server did not accept connections; its log:\n" + Log() + "\nits configuration check:\n" +
              ConfigTest();
    return false;
}

bool Ngircd::Launch()
{
    std::string log = m_folder + "/ngircd.log";
    // The child sends its output to the log; -n keeps ngircd in the foreground, so m_pid is the
    // server itself.
    pid_t pid = fork();
    if (pid == 0)
    {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execl(cServerPath, cServerPath, "-n", "-f", m_config.c_str(), static_cast<char*>(nullptr));
        // If exec fails, the child exits with 127. WaitUntilAccepting then sees it through
        // waitpid.
        _exit(127);
    }
    if (pid < 0)
    {
        m_error = "fork failed";
        return false;
    }
    m_pid = pid;
    return true;
}

bool Ngircd::Restart()
{
    Stop();
    // The port was ours a moment ago; a few tries cover a socket still closing.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // Restart reuses m_port and the existing configuration; it writes nothing new.
        if (!Launch())
            return false;
        if (WaitUntilAccepting(10000))
            return true;
        Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    m_error = "the server did not come back on its port; its log:\n" + Log();
    return false;
}

bool Ngircd::WaitUntilAccepting(int watchdogMs)
{
    long end = NowMs() + watchdogMs;
    while (NowMs() < end)
    {
        int status;
        // The child has already exited, so m_pid becomes -1 and Running() reports false.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            return false;
        }
        // With TLS configured, both ports must accept connections.
        if (Accepts(m_port) && (!m_tls || Accepts(m_tlsPort)))
            return true;
        // Probes every 20 ms until the watchdog runs out. For example, 10000 ms allows about 500
        // probes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Ngircd::Stop()
{
    StopChildProcess(m_pid);
    m_pid = -1;
}

std::string Ngircd::ConfigTest() const
{
    // 2>&1 puts the check's error output into the same pipe.
    std::string command = std::string(cServerPath) + " --configtest -f " + m_config + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe))
            out += buf;
        pclose(pipe);
    }
    return out;
}

std::string Ngircd::Log() const
{
    // Returns an empty string when there is no log yet.
    std::ifstream in(m_folder + "/ngircd.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
