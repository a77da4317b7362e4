// quorlocal: the local run. Writes the site (with the content built beside the program), starts ngircd and
// quorweb on loopback (and their TLS listeners on the --listen address for other machines, with the
// network's key, whose pin it prints), writes the ports in use and the pins into the program folder's
// Quor.ini, starts Quorumatic (arguments passed on) and stops the services by their own
// process ids once no copy of the client has held its lock for 10 s, or on SIGINT or SIGTERM. With
// --services-only the services run until SIGINT or SIGTERM and one that ends is started again. See --help.
#include "ChildProcess.h"
#include "FolderLock.h"
#include "HostDefaults.h"
#include "LocalServices.h"
#include "RotatingLogFile.h"
#include "StateFolder.h"
#include "ToolOptions.h"
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/Linux/xProgramFolders.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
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

const char* cUsage =
    "Usage: quorlocal [options] [client arguments...]\n"
    "Runs the game's services (ngircd, quorweb and the game host zirezir) and then the program.\n"
    "  --services-only        only the services, until Ctrl+C; a service that ends is started again\n"
    "  --listen ADDRESS       also serve other machines on this numeric address (e.g. 192.168.1.5,\n"
    "                         0.0.0.0 for all), over TLS only: players there are throttled and hold\n"
    "                         at most 5 IRC connections per address, the game host is not held back;\n"
    "                         players there pin the network's key with the pin quorlocal prints\n"
    "                         ([Security] Pin.ADDRESS:PORT=sha256/... in their Quor.ini)\n"
    "  --list-channel NAME    the game list's channel (quorlist)\n"
    "  --list-bot NICK        the game list's bot (QuorList)\n"
    "  --host-option ARG      passed on to the game host after its standard rooms (repeatable)\n"
    "  --web-port N           quorweb's port (18080; 0: any free one)\n"
    "  --irc-port N           ngircd's port (16667; 0: any free one)\n"
    "  --web-tls-port N       quorweb's HTTPS port (18443; 0: any free one)\n"
    "  --irc-tls-port N       ngircd's TLS port (16697; 0: any free one)\n"
    "  --grace-ms N           how long the services outlive the last copy of the program (10000)\n"
    "  --restart-ms N         the first wait before a service is started again (1000)\n"
    "  --help                 this text\n"
    "quorweb shows the rooms, their players and phases at http://127.0.0.1:PORT/status (and\n"
    "/status.json), to other machines only with --listen. The game host keeps the players' usage\n"
    "records in zirezir-usage.csv beside its log.\n"
    "State, logs, the network's secrets and TLS key (network-secrets.ini, network-tls.key and\n"
    "network-tls.crt: copy them by hand to the network's other machines) are kept in\n"
    "$XDG_STATE_HOME/quorumatic/local, readable by its owner only. The site offers\n"
    "the program files only signed, with update-signing.key there (made by quorsign keygen).\n";

// A line for the user on stream, and for quorlocal.log in the state folder, which is kept to two files of
// a limited size.
void Say(FILE* stream, const std::string& stateFolder, const std::string& line)
{
    std::fprintf(stream, "quorlocal: %s\n", line.c_str());
    std::fflush(stream);
    static RotatingLogFile log;
    static std::string folder;
    static bool open = false;
    if (folder != stateFolder)
    {
        folder = stateFolder;
        open = log.Open(stateFolder + "/quorlocal.log");
    }
    if (!open)
        return;
    char stamp[32] = {};
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    log.Line(std::string(stamp) + " " + line);
}

// A numeric IPv4 or IPv6 address in its usual text form; empty when text is none.
std::string NumericAddress(const char* text)
{
    unsigned char address[16];
    char normal[INET6_ADDRSTRLEN] = {};
    for (int family : {AF_INET, AF_INET6})
        if (inet_pton(family, text, address) == 1 && inet_ntop(family, address, normal, sizeof normal))
            return normal;
    return "";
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
} // namespace

int main(int argc, char** argv)
{
    if (int answer = ToolAnswerStandardOption(argc, argv, "quorlocal", cUsage); answer >= 0)
        return answer;
    bool servicesOnly = false;
    long graceMs = 10000;
    LocalServices::Options options;
    std::vector<std::string> clientArguments;
    for (int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        bool valued = i + 1 < argc;
        if (option == "--help" || option == "-h")
        {
            std::fputs(cUsage, stdout);
            return 0;
        }
        if (option == "--services-only")
            servicesOnly = true;
        else if (option == "--listen")
        {
            options.listen = valued ? NumericAddress(argv[++i]) : "";
            if (options.listen.empty())
            {
                std::fprintf(stderr, "quorlocal: --listen takes a numeric IPv4 or IPv6 address\n");
                return 2;
            }
        }
        else if ((option == "--list-channel" || option == "--list-bot") && valued)
            (option == "--list-channel" ? options.listChannel : options.listBot) = argv[++i];
        else if (option == "--host-option" && valued)
            options.hostOptions.push_back(argv[++i]);
        else if (option == "--web-port" || option == "--irc-port" || option == "--web-tls-port" ||
                 option == "--irc-tls-port")
        {
            long port = 0;
            if (!valued || !ParseNumber(argv[++i], 0, 65535, port))
            {
                std::fprintf(stderr, "quorlocal: %s takes a port from 0 (any free one) to 65535\n",
                             option.c_str());
                return 2;
            }
            (option == "--web-port"       ? options.webPort
             : option == "--irc-port"     ? options.ircPort
             : option == "--web-tls-port" ? options.webTlsPort
                                          : options.ircTlsPort) = static_cast<uint16_t>(port);
        }
        else if (option == "--grace-ms" || option == "--restart-ms")
        {
            if (!valued ||
                !ParseNumber(argv[++i], 1, 3600 * 1000, option == "--grace-ms" ? graceMs : options.restartMs))
            {
                std::fprintf(stderr, "quorlocal: %s takes milliseconds from 1 to 3600000\n", option.c_str());
                return 2;
            }
        }
        else
        {
            if (option == "--program-dir" && valued)
                options.programFolder = argv[i + 1];
            clientArguments.push_back(option);
        }
    }
    std::string client = Beside("Quorumatic");
    std::string clientFolder = std::filesystem::path(client).parent_path().string();
    options.hostPrograms = LocalServices::HostPrograms();
    options.hostFolder = clientFolder;
    if (options.listChannel.empty())
        options.listChannel = HostDefaults::cListChannel;
    if (options.listBot.empty())
        options.listBot = HostDefaults::cListBot;
    options.quorweb = Beside("quorweb");
    std::string error;
    if (!StateFolder::Locate("local", options.stateFolder, error))
    {
        std::fprintf(stderr, "quorlocal: %s\n", error.c_str());
        return 1;
    }
    // The program's own folder choice: an installed program's content is packaged and its Quor.ini is the
    // user's copy, made here (as the program's first start would) before the ports go into it.
    xProgramFolders folders = xProgramFolders::Choose(clientFolder, options.programFolder,
                                                      xProgramFolders::Environment::FromProcess());
    if (folders.m_layout == xProgramFolders::eInstalled && !folders.Prepare())
    {
        std::fprintf(stderr, "quorlocal: cannot create %s\n", folders.m_programFolder.c_str());
        return 1;
    }
    options.programFolder = folders.m_programFolder;
    options.contentFolder =
        folders.m_layout == xProgramFolders::eInstalled ? folders.m_contentFolder : clientFolder;
    // The host's standard rooms first; each --host-option comes after them.
    std::vector<std::string> hostOptions = LocalServices::StandardHostOptions(options);
    hostOptions.insert(hostOptions.end(), options.hostOptions.begin(), options.hostOptions.end());
    options.hostOptions = hostOptions;
    // Restarting is for the services on their own: with the program running, a service that ends is logged
    // and the program reports what it then misses.
    options.restart = servicesOnly;

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    // One run per state folder: a second would rewrite the first one's site, secrets and accounts.
    FolderLock stateLock;
    if (!LocalServices::PrepareStateFolder(options.stateFolder, error) ||
        !stateLock.Take(options.stateFolder, error))
    {
        std::fprintf(stderr, "quorlocal: %s\n", error.c_str());
        return 1;
    }
    if (!options.listen.empty())
        Say(stderr, options.stateFolder,
            "Attention: serving other machines on " + options.listen +
                " over TLS only; players there pin the network's key with the pin printed at the start");

    long started = NowMs();
    LocalServices services(options);
    if (!services.Start(started))
    {
        Say(stderr, options.stateFolder, services.Error());
        return 1;
    }
    // The first line: what tests and scripts wait for once everything is in place.
    char line[256];
    std::snprintf(line, sizeof line,
                  "quorweb on 127.0.0.1:%u, ngircd on 127.0.0.1:%u, accepting after %ld ms%s%s",
                  services.WebPort(), services.IrcPort(), services.AcceptedAfterMs(),
                  options.listen.empty() ? "" : "; their TLS ports also on ", options.listen.c_str());
    Say(stdout, options.stateFolder, line);
    // The pin is public: players compare it with the one their program shows on its first connection.
    std::snprintf(line, sizeof line, "TLS: ngircd on port %u, quorweb on port %u, the network's pin %s",
                  services.IrcTlsPort(), services.WebTlsPort(), services.Pin().c_str());
    Say(stdout, options.stateFolder, line);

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
    int status = 0;
    for (;;)
    {
        if (sigtimedwait(&stop, nullptr, &tick) > 0)
            break;
        if (clientPid > 0 && waitpid(clientPid, &status, WNOHANG) == clientPid)
            clientPid = -1;
        if (!services.Poll(NowMs()))
        {
            services.Stop();
            Say(stderr, options.stateFolder, "stopped the services: " + services.Error());
            return 1;
        }
        if (servicesOnly)
            continue;
        if (clientPid > 0 || xInstanceLockHeld(client.c_str()))
            lastHeld = NowMs();
        else if (NowMs() - lastHeld >= graceMs)
            break;
    }
    services.Stop();
    return 0;
}
