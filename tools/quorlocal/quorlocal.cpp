// quorlocal: the local run. Writes the site (with the content built beside the program), starts ngircd and
// quorweb on loopback, writes the ports in use into the program folder's Quor.ini, starts Quorumatic
// (arguments passed on) and stops the services by their own process ids once no copy of the client has
// held its lock for 10 s, or on SIGINT or SIGTERM.
// With --services-only the services run until SIGINT or SIGTERM and one that ends is started again.
// Usage: quorlocal [--services-only] [--list-channel NAME] [--list-bot NICK] [--host-option ARG]...
//                  [--grace-ms N] [--restart-ms N] [client arguments...]
#include "ChildProcess.h"
#include "ContentPublisher.h"
#include "LocalSite.h"
#include "NgircdConfig.h"
#include "ServiceSupervisor.h"
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/X/xProfile.h"
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const char* cNgircdPath = "/usr/sbin/ngircd";
constexpr uint16_t cWebPort = 18080;
constexpr uint16_t cIrcPort = 16667;
// The game host and any further service programs beside quorlocal, started once ngircd and quorweb
// accept with "--irc-port <port> --web-port <port>" and every --host-option in order.
constexpr std::array<const char*, 0> cHostPrograms{};

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Binds port on loopback (0: any) and returns the port bound, 0 when it is taken.
uint16_t BindLoopback(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    socklen_t len = sizeof sa;
    uint16_t bound = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        bound = ntohs(sa.sin_port);
    close(fd);
    return bound;
}

bool Accepts(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

// A whole number option value within [low, high]; false when it is not one.
bool ParseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (errno || end == text || *end || number < low || number > high)
        return false;
    value = number;
    return true;
}

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base =
        state && *state ? state
                        : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.local/state";
    return base + "/quorumatic/local";
}

std::string Beside(const char* name)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return name;
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path() / name).string();
}

// Quor.ini for the local run: written when absent; the web port in use always.
void WriteProfile(const std::string& folder, uint16_t webPort)
{
    std::string path = folder + "/Quor.ini";
    if (access(path.c_str(), F_OK) != 0)
    {
        xProfileWriteString("DispatchServer", "HTTPServerName", "localhost", path.c_str());
        xProfileWriteString("DispatchServer", "DispatchFile", LocalSite::cDispatchPath, path.c_str());
        xProfileWriteString("Client", "InvokeBrowser", "0", path.c_str());
        xProfileWriteString("Client", "ValidateLogon", "1", path.c_str());
        xProfileWriteString("Client", "GotoGameRoom", "0", path.c_str());
    }
    xProfileWriteInt("DispatchServer", "HTTPServerPort", webPort, path.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    bool servicesOnly = false;
    long graceMs = 10000, restartMs = 1000;
    LocalSite site;
    std::vector<std::string> clientArguments, hostOptions;
    std::string programDir;
    for (int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        bool valued = i + 1 < argc;
        if (option == "--services-only")
            servicesOnly = true;
        else if ((option == "--list-channel" || option == "--list-bot") && valued)
            (option == "--list-channel" ? site.listChannel : site.listBot) = argv[++i];
        else if (option == "--host-option" && valued)
            hostOptions.push_back(argv[++i]);
        else if (option == "--grace-ms" || option == "--restart-ms")
        {
            if (!valued ||
                !ParseNumber(argv[++i], 1, 3600 * 1000, option == "--grace-ms" ? graceMs : restartMs))
            {
                std::fprintf(stderr, "quorlocal: %s takes milliseconds from 1 to 3600000\n", option.c_str());
                return 2;
            }
        }
        else
        {
            if (option == "--program-dir" && valued)
                programDir = argv[i + 1];
            clientArguments.push_back(option);
        }
    }
    std::string client = Beside("Quorumatic");
    if (const char* folder = std::getenv("QUOR_PROGRAM_DIR"); folder && *folder)
        programDir = folder;
    if (programDir.empty())
        programDir = std::filesystem::path(client).parent_path().string();

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    std::string state = StateFolder();
    std::string siteFolder = state + "/site", ads = programDir + "/local-ads", irc = state + "/ngircd";
    std::error_code code;
    for (const std::string& folder : {siteFolder, irc})
        std::filesystem::create_directories(folder, code);
    if (!std::filesystem::is_directory(ads))
        ads = state + "/local-ads";
    std::filesystem::create_directories(ads, code);

    long started = NowMs();
    NgircdConfig config;
    config.serverName = "irc.quorumatic.local";
    config.info = "Quorumatic local server";
    config.motd = "Welcome to Quorumatic";
    config.folder = irc;
    config.port = BindLoopback(cIrcPort) ? cIrcPort : BindLoopback(0);
    std::string conf = irc + "/ngircd.conf", ircLog = irc + "/ngircd.log";
    if (!config.Write(conf))
    {
        std::fprintf(stderr, "quorlocal: cannot write %s\n", conf.c_str());
        return 1;
    }
    pid_t check = StartChildProcess({cNgircdPath, "--configtest", "-f", conf}, ircLog);
    int status = 0;
    if (check < 0 || waitpid(check, &status, 0) != check || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "quorlocal: ngircd refuses its configuration (see %s)\n", ircLog.c_str());
        return 1;
    }
    // Restarting is for the services on their own: with the program running, a service that ends is logged
    // and the program reports what it then misses.
    ServiceSupervisor services(servicesOnly, restartMs);
    services.Start("ngircd", {cNgircdPath, "-n", "-f", conf}, ircLog, NowMs());

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return 1;
    uint16_t webPort = BindLoopback(cWebPort) ? cWebPort : 0;
    std::vector<std::string> web{Beside("quorweb"),
                                 "--accounts",
                                 state + "/accounts",
                                 "--site",
                                 siteFolder,
                                 "--mount",
                                 std::string(LocalSite::cAdFolder) + "=" + ads,
                                 "--port"};
    auto webWithPort = [&web](uint16_t port) {
        std::vector<std::string> arguments = web;
        arguments.push_back(std::to_string(port));
        return arguments;
    };
    services.Start("quorweb", webWithPort(webPort), state + "/quorweb.log", NowMs(), pipeFds[1]);
    close(pipeFds[1]);
    char line[16] = {};
    ssize_t got = read(pipeFds[0], line, sizeof line - 1);
    close(pipeFds[0]);
    webPort = got > 0 ? static_cast<uint16_t>(std::atoi(line)) : 0;
    // Started again, quorweb keeps the port the program and the site name.
    services.SetArguments("quorweb", webWithPort(webPort));

    long deadline = NowMs() + 10000;
    while (!(webPort && Accepts(webPort) && Accepts(config.port)) && NowMs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!webPort || !Accepts(webPort) || !Accepts(config.port))
    {
        std::fprintf(stderr, "quorlocal: the services did not start (see %s)\n", state.c_str());
        return 1;
    }
    site.webPort = webPort;
    site.ircPort = config.port;
    std::string error;
    ContentPublisher content;
    if (!content.Publish(std::filesystem::path(client).parent_path().string(), siteFolder, error))
    {
        std::fprintf(stderr, "quorlocal: %s\n", error.c_str());
        return 1;
    }
    site.content = content.Entries();
    if (!site.Write(siteFolder, error))
    {
        std::fprintf(stderr, "quorlocal: %s\n", error.c_str());
        return 1;
    }
    WriteProfile(programDir, webPort);
    for (const char* program : cHostPrograms)
    {
        std::vector<std::string> arguments{Beside(program), "--irc-port", std::to_string(config.port),
                                           "--web-port", std::to_string(webPort)};
        arguments.insert(arguments.end(), hostOptions.begin(), hostOptions.end());
        if (!services.Start(program, arguments, state + "/" + program + ".log", NowMs()))
        {
            std::fprintf(stderr, "quorlocal: cannot start %s\n", program);
            return 1;
        }
    }
    // The first line: what tests and scripts wait for once everything is in place.
    std::printf("quorlocal: quorweb on 127.0.0.1:%u, ngircd on 127.0.0.1:%u, accepting after %ld ms\n",
                webPort, config.port, NowMs() - started);
    std::fflush(stdout);

    pid_t clientPid = -1;
    if (!servicesOnly)
    {
        std::vector<std::string> arguments{client};
        arguments.insert(arguments.end(), clientArguments.begin(), clientArguments.end());
        clientPid = StartChildProcess(arguments, "");
    }
    // Watch without taking the lock: a restart through the updater leaves it free for a moment.
    long lastHeld = NowMs();
    timespec tick{0, 250 * 1000 * 1000};
    for (;;)
    {
        if (sigtimedwait(&stop, nullptr, &tick) > 0)
            break;
        if (clientPid > 0 && waitpid(clientPid, &status, WNOHANG) == clientPid)
            clientPid = -1;
        if (!services.Poll(NowMs()))
        {
            services.StopAll();
            std::fprintf(stderr, "quorlocal: stopped the services: %s\n", services.Error().c_str());
            return 1;
        }
        if (servicesOnly)
            continue;
        if (clientPid > 0 || xInstanceLockHeld(client.c_str()))
            lastHeld = NowMs();
        else if (NowMs() - lastHeld >= graceMs)
            break;
    }
    services.StopAll();
    return 0;
}
