// Starting the local run's services.
#include "LocalServices.h"
#include "ChildProcess.h"
#include "ContentPublisher.h"
#include "HostOptions.h"
#include "LocalSite.h"
#include "NetworkKey.h"
#include "NetworkSecrets.h"
#include "NgircdConfig.h"
#include "PrivateFile.h"
#include "StateFolder.h"
#include "XPlat/X/xProfile.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Binds port on loopback (0: any) and returns the port bound, 0 when it is taken.
uint16_t BindLoopback(uint16_t port)
{
    // Port 0 lets the system pick, and getsockname reads back the number chosen. The socket is
    // closed at once, so a nonzero result only shows that the port was free at that moment.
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

// A socket bound (not listening) to the numeric address and port without SO_REUSEADDR, so that nobody else
// may bind it; -1 with the reason when it cannot be bound.
int HoldPort(const std::string& address, uint16_t port, std::string& reason)
{
    sockaddr_storage storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    socklen_t length = sizeof *v4;
    // IPv4 is tried first. length follows the address family that parsed.
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1)
    {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
    }
    else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1)
    {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    }
    else
        return reason = "not a numeric address", -1;
    int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // An IPv6 address holds only itself, never IPv4 loopback's port.
    int only = 1;
    if (fd >= 0 && storage.ss_family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    // The socket is bound but never set to listen, so it accepts no connections while still taking
    // the address and port.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0)
    {
        reason = std::strerror(errno);
        close(fd);
        fd = -1;
    }
    return fd;
}

// Whether a socket can be bound to the numeric address (any port); the system's reason when it cannot.
bool Bindable(const std::string& address, std::string& reason)
{
    // With port 0, only the address matters. Binding fails when the address does not belong to
    // this machine.
    int fd = HoldPort(address, 0, reason);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// A blocking connect to a loopback port succeeds only while something listens there.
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

// The machine's own IPv4 addresses but loopback's.
std::vector<std::string> MachineAddresses()
{
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        char text[INET_ADDRSTRLEN] = {};
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr& address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) != 127 && inet_ntop(AF_INET, &address, text, sizeof text) &&
            std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(text);
    }
    freeifaddrs(list);
    return addresses;
}

// A free loopback port for preferred (else any), other than taken.
uint16_t PickPort(uint16_t preferred, uint16_t taken)
{
    // The preferred port is used when it is nonzero, differs from taken and binds. Otherwise up to
    // ten system-chosen ports are tried, and 0 is returned when none fits.
    if (preferred && preferred != taken && BindLoopback(preferred))
        return preferred;
    for (int attempt = 0; attempt < 10; ++attempt)
        if (uint16_t port = BindLoopback(0); port && port != taken)
            return port;
    return 0;
}

// The steady clock is used so that wall-clock changes do not move the deadline or the measured
// start time.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

const std::vector<std::string>& LocalServices::HostPrograms()
{
    static const std::vector<std::string> programs{"zirezir"};
    return programs;
}

// The first existing folder among content, program and state is used. When none exists, the state
// folder's path is returned, and Start creates it.
std::string LocalServices::AdFolder(const Options& o)
{
    std::string ads = o.contentFolder + "/local-ads";
    if (!fs::is_directory(ads))
        ads = o.programFolder + "/local-ads";
    if (!fs::is_directory(ads))
        ads = o.stateFolder + "/local-ads";
    return ads;
}

std::vector<std::string> LocalServices::StandardHostOptions(const Options& o)
{
    std::vector<std::string> arguments{"--room",         "Keep It Clean,quorclean,ZZClean,clean,3",
                                       "--room",         "Adult Language,quoradult,ZZAdult,adult,2",
                                       "--list-channel", o.listChannel,
                                       "--list-bot",     o.listBot,
                                       "--state-dir",    o.stateFolder + "/zirezir"};
    std::string ads = AdFolder(o) + "/ads.txt";
    // --ads is passed only when an ads.txt file exists.
    if (fs::exists(ads))
        arguments.insert(arguments.end(), {"--ads", ads});
    return arguments;
}

// The host options are parsed as the game host will parse them. When they do not parse, no channel
// is made in advance.
std::vector<NgircdConfig::Channel> LocalServices::HostChannels(const std::vector<std::string>& hostOptions,
                                                               const std::string& hostsKey)
{
    HostOptions host;
    std::string error;
    if (!host.Parse(hostOptions, error))
        return {};
    std::vector<NgircdConfig::Channel> channels;
    for (const RoomOption& room : host.rooms)
        channels.push_back({"#" + room.channel, "", "nt", ""});
    if (!host.noList)
        channels.push_back({"#" + host.listChannel, "", "nt", ""});
    if (!host.hostsChannel.empty())
    {
        // A key file the game host would refuse leaves the channel without a key: the host then stops
        // with the reason.
        std::string key = hostsKey;
        if (!host.ReadHostsKey(key, error))
            key.clear();
        channels.push_back({"#" + host.hostsChannel, "", "nt", key});
    }
    return channels;
}

std::string LocalServices::StatusPath(const std::string& stateFolder, const std::string& program)
{
    return stateFolder + "/" + program + "-status.txt";
}

std::string LocalServices::SecretsPath(const std::string& stateFolder)
{
    return stateFolder + "/network-secrets.ini";
}

bool LocalServices::PrepareStateFolder(const std::string& stateFolder, std::string& error)
{
    return StateFolder::Prepare(stateFolder, error);
}

std::string LocalServices::PublicAddress(const std::string& listen)
{
    // A wildcard or empty listen address cannot be connected to, so clients are given loopback
    // instead.
    return listen.empty() || listen == "0.0.0.0" || listen == "::" ? "127.0.0.1" : listen;
}

bool LocalServices::CheckIrcConfig(const std::string& conf, const std::string& log) const
{
    std::string check = conf + ".check";
    pid_t pid = StartChildProcess({m_options.ngircd, "--configtest", "-f", conf}, check);
    int status = 0;
    // The check passes only when ngircd ran and exited normally with status 0.
    bool ok = pid >= 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(check);
    std::ofstream out(log, std::ios::app);
    // The dump of the settings is indented by two spaces; the findings are not.
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 2, "  ") != 0)
            out << line << "\n";
    in.close();
    ::unlink(check.c_str());
    return ok;
}

LocalServices::LocalServices(Options options)
    : m_options(std::move(options)), m_services(m_options.restart, m_options.restartMs)
{
}

// Fail records the error and stops whatever has started, so every failing step in Start can simply
// return its result.
bool LocalServices::Fail(const std::string& error)
{
    m_error = error;
    Stop();
    return false;
}

LocalServices::~LocalServices()
{
    for (int fd : m_plainHolds)
        close(fd);
}

// The holds are cleared so that a later Stop or the destructor does not close them a second time.
void LocalServices::Stop()
{
    m_services.StopAll();
    for (int fd : m_plainHolds)
        close(fd);
    m_plainHolds.clear();
}

void LocalServices::WritePins() const
{
    std::string path = m_options.programFolder + "/Quor.ini";
    // A key has the form "Pin.<host>:<port>" for each host and TLS port pair, four in all. When
    // the public address is loopback, the same two keys are written twice.
    for (const std::string& host : {std::string("127.0.0.1"), PublicAddress(m_options.listen)})
        for (uint16_t port : {m_ircTlsPort, m_webTlsPort})
            xProfileWriteString("Security", ("Pin." + host + ":" + std::to_string(port)).c_str(),
                                m_pin.c_str(), path.c_str());
}

void LocalServices::WriteProfile() const
{
    std::string path = m_options.programFolder + "/Quor.ini";
    // The defaults are written only when Quor.ini does not exist yet, so later edits survive. The
    // web port is written on every start because it can change between runs.
    if (access(path.c_str(), F_OK) != 0)
    {
        xProfileWriteString("DispatchServer", "HTTPServerName", "localhost", path.c_str());
        xProfileWriteString("DispatchServer", "DispatchFile", LocalSite::cDispatchPath, path.c_str());
        xProfileWriteString("Client", "InvokeBrowser", "0", path.c_str());
        xProfileWriteString("Client", "ValidateLogon", "1", path.c_str());
        xProfileWriteString("Client", "GotoGameRoom", "0", path.c_str());
    }
    xProfileWriteInt("DispatchServer", "HTTPServerPort", m_webPort, path.c_str());
}

// The steps run in order: folders and secrets, ngircd, quorweb, waiting until all four ports
// accept, then the content and the site, the client profile and pins, and the game hosts last. A
// failure at any step stops everything already started.
bool LocalServices::Start(long nowMs)
{
    const Options& o = m_options;
    long begun = NowMs();
    std::string siteFolder = o.stateFolder + "/site", irc = o.stateFolder + "/ngircd";
    std::string ads = AdFolder(o);
    std::string error;
    if (!PrepareStateFolder(o.stateFolder, error))
        return Fail(error);
    // The listen address is checked before anything starts, so a bad address fails early with the
    // system's reason.
    if (!o.listen.empty() && !Bindable(o.listen, error))
        return Fail("cannot listen on " + o.listen + ": " + error);
    std::error_code code;
    for (const std::string& folder : {siteFolder, irc, ads})
        fs::create_directories(folder, code);
    NetworkSecrets secrets;
    if (!secrets.LoadOrCreate(SecretsPath(o.stateFolder), error))
        return Fail(error);
    NetworkKey key;
    if (!key.LoadOrCreate(o.stateFolder, error))
        return Fail(error);
    m_pin = key.pin;

    NgircdConfig config;
    config.serverName = "irc.quorumatic.local";
    config.info = "Quorumatic local server";
    config.motd = "Welcome to Quorumatic";
    config.folder = irc;
    config.listen = o.listen;
    // Players from other machines are throttled and limited per address; the game host's connections
    // become operators with relaxed limits (mode +F), from loopback only, each from a loopback address of
    // its own.
    config.penalties = !o.listen.empty();
    config.maxConnectionsPerAddress = o.listen.empty() ? 0 : cMaxConnectionsPerAddress;
    config.operators = {{NetworkSecrets::cOperatorName, secrets.operatorPassword, "*!*@127.*"}};
    // The bots' channels exist from the start, so that no early player becomes their operator.
    config.channels = HostChannels(o.hostOptions, secrets.hostsKey);
    // The preferred IRC port is used when it binds, otherwise a system-chosen one. A result of 0
    // from either is caught before the config is written.
    config.port = o.ircPort && BindLoopback(o.ircPort) ? o.ircPort : BindLoopback(0);
    // The TLS port is picked so that it differs from the plain port.
    config.tlsPort = PickPort(o.ircTlsPort, config.port);
    config.certificateFile = key.certificatePath;
    config.keyFile = key.keyPath;
    config.dhFile = irc + "/dh.pem";
    // ngircd opens each port on each of its addresses: the plain port is held on every one but loopback, so
    // that only the TLS port faces other machines. The wildcard would cover loopback's plain port too; the
    // machine's addresses (those it has at the start) stand in for it.
    std::vector<std::string> held;
    if (o.listen == "0.0.0.0")
    {
        config.listen.clear();
        config.alsoListen = held = MachineAddresses();
    }
    else if (!o.listen.empty() && o.listen != "127.0.0.1")
        held = {o.listen};
    for (const std::string& address : held)
    {
        // One address that cannot be held fails the whole start. The holds stay open in
        // m_plainHolds until Stop.
        int fd = HoldPort(address, config.port, error);
        if (fd < 0)
            return Fail("cannot keep " + address + " from ngircd's plain port: " + error);
        m_plainHolds.push_back(fd);
    }
    std::string conf = irc + "/ngircd.conf", ircLog = irc + "/ngircd.log";
    if (!config.port || !config.tlsPort ||
        !PrivateFile::Write(config.dhFile, NetworkKey::DhParameters(), 0600, error) || !config.Write(conf))
        return Fail("cannot write " + conf);
    if (!CheckIrcConfig(conf, ircLog))
        return Fail("ngircd refuses its configuration (see " + ircLog + ")");
    // The ports are stored before ngircd starts because the accept check below probes them.
    m_ircPort = config.port;
    m_ircTlsPort = config.tlsPort;
    if (!m_services.Start("ngircd", {o.ngircd, "-n", "-f", conf}, ircLog, nowMs))
        return Fail("cannot start ngircd");

    // quorweb names the port it took on its first line, through a pipe; later starts keep that port.
    int pipeFds[2];
    // The write end goes to quorweb. The copy here is closed right after the start, so the read
    // below returns at end of file if quorweb exits without writing.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return Fail("cannot make a pipe");
    // A port of 0 lets quorweb choose one itself.
    uint16_t preferred = o.webPort && BindLoopback(o.webPort) ? o.webPort : 0;
    uint16_t preferredTls = PickPort(o.webTlsPort, preferred);
    std::vector<std::string> web{o.quorweb,
                                 "--accounts",
                                 o.stateFolder + "/accounts",
                                 "--site",
                                 siteFolder,
                                 "--mount",
                                 std::string(LocalSite::cAdFolder) + "=" + ads,
                                 "--register",
                                 std::string("/") + LocalSite::cRegisterCGI,
                                 "--validate",
                                 std::string("/") + LocalSite::cValidateCGI,
                                 "--change",
                                 std::string("/") + LocalSite::cChangeCGI};
    if (!o.listen.empty())
        web.insert(web.end(), {"--listen", o.listen});
    for (const std::string& program : o.hostPrograms)
        web.insert(web.end(), {"--status-file", StatusPath(o.stateFolder, program)});
    // quorweb keeps its own log to two files of a limited size; the supervisor's copy of its output
    // takes only what it writes before the log is open.
    std::string webLog = o.stateFolder + "/quorweb.log";
    web.insert(web.end(), {"--log", webLog});
    web.insert(web.end(), {"--tls-key", key.keyPath, "--tls-cert", key.certificatePath, "--tls-port",
                           std::to_string(preferredTls)});
    // The index of the TLS port value is kept so that the real port can be written into it later.
    size_t tlsPortArgument = web.size() - 1;
    web.push_back("--port");
    web.push_back(std::to_string(preferred));
    bool started = m_services.Start("quorweb", web, webLog, nowMs, pipeFds[1]);
    close(pipeFds[1]);
    char line[16] = {};
    // A single read of up to 15 bytes into the zeroed buffer. A line "8123 8443" gives m_webPort
    // 8123 and m_webTlsPort 8443. A failed read leaves both at 0, and the accept wait then fails.
    ssize_t got = started ? read(pipeFds[0], line, sizeof line - 1) : 0;
    close(pipeFds[0]);
    m_webPort = got > 0 ? static_cast<uint16_t>(std::atoi(line)) : 0;
    // The HTTPS port follows the first one.
    const char* space = std::strchr(line, ' ');
    m_webTlsPort = space ? static_cast<uint16_t>(std::atoi(space + 1)) : 0;
    // The arguments are rewritten with the ports quorweb reported, so restarts keep those ports.
    web.back() = std::to_string(m_webPort);
    web[tlsPortArgument] = std::to_string(m_webTlsPort);
    m_services.SetArguments("quorweb", web);

    // All four ports are polled every 20 ms until cAcceptWatchdogMs has passed.
    long deadline = NowMs() + cAcceptWatchdogMs;
    auto accepting = [this] {
        return m_webPort && m_webTlsPort && Accepts(m_webPort) && Accepts(m_ircPort) &&
               Accepts(m_webTlsPort) && Accepts(m_ircTlsPort);
    };
    while (!accepting() && NowMs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A final check after the deadline decides, so a service that came up during the last sleep
    // still counts.
    if (!accepting())
        return Fail("the services did not start (see " + o.stateFolder + ")");
    m_acceptedAfterMs = NowMs() - begun;

    // The content is published only once every service accepts connections.
    ContentPublisher content;
    if (!content.Publish(o.contentFolder, siteFolder, error))
        return Fail(error);
    LocalSite site;
    site.serverAddress = PublicAddress(o.listen);
    site.webPort = m_webPort;
    site.ircPort = m_ircPort;
    site.webTlsPort = m_webTlsPort;
    site.ircTlsPort = m_ircTlsPort;
    // With a listen address beyond loopback, the site is written as TLS only.
    site.tlsOnly = !o.listen.empty();
    site.listChannel = o.listChannel;
    site.listBot = o.listBot;
    site.content = content.Entries();
    if (!site.Write(siteFolder, error))
        return Fail(error);
    WriteProfile();
    WritePins();
    for (const std::string& program : o.hostPrograms)
    {
        std::vector<std::string> arguments{(fs::path(o.hostFolder) / program).string(),
                                           "--irc-port",
                                           std::to_string(m_ircPort),
                                           "--web-port",
                                           std::to_string(m_webPort),
                                           "--secrets-file",
                                           SecretsPath(o.stateFolder),
                                           "--log",
                                           o.stateFolder + "/" + program + ".log",
                                           "--status-file",
                                           StatusPath(o.stateFolder, program)};
        // --public-server is added only when the public address is not loopback.
        if (PublicAddress(o.listen) != "127.0.0.1")
            arguments.insert(arguments.end(), {"--public-server", PublicAddress(o.listen)});
        // Other machines reach ngircd over TLS only.
        if (!o.listen.empty())
            arguments.insert(arguments.end(), {"--public-port", std::to_string(m_ircTlsPort)});
        arguments.insert(arguments.end(), o.hostOptions.begin(), o.hostOptions.end());
        // Each host's output goes to its own .out file in the state folder.
        if (!m_services.Start(program, arguments, o.stateFolder + "/" + program + ".out", nowMs))
            return Fail("cannot start " + program);
    }
    return true;
}

bool LocalServices::Poll(long nowMs) { return m_services.Poll(nowMs); }
