// quorlocal serving other machines. Without --listen every listening socket of its services is on
// loopback; with --listen 127.0.0.2 (a second loopback address) ngircd and quorweb answer there over TLS
// only, the site and the game list name that address and the TLS ports, and the start says so. The state
// folder is its owner's only, the network's secrets and TLS key are owner-only, kept across starts and found
// in no log; ngircd presents the key whose pin quorlocal prints; the game host's bots and computer players
// are IRC operators with mode +F.
#include "NetworkKey.h"
#include "NetworkSecrets.h"
#include "QuorLocalRun.h"
#include "TlsProbe.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace quorlocaltest;

namespace
{
// The addresses ("address:port") process pid listens on over TCP, from its own sockets' inodes matched in
// the kernel's tables of its network.
std::vector<std::string> ListeningSockets(pid_t pid)
{
    std::string proc = "/proc/" + std::to_string(pid);
    std::set<std::string> inodes;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(proc + "/fd", code))
    {
        std::string target = fs::read_symlink(entry.path(), code).string();
        if (!code && target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    std::vector<std::string> out;
    for (int version : {4, 6})
    {
        std::istringstream table(ReadFile(proc + (version == 4 ? "/net/tcp" : "/net/tcp6")));
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line))
        {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                inode;
            size_t colon = local.find(':');
            if (state != "0A" || !inodes.count(inode) || colon == std::string::npos)
                continue;
            // The address as the kernel prints it: 32-bit words in the machine's order.
            unsigned char bytes[16] = {};
            size_t words = colon / 8;
            for (size_t w = 0; w < words && w < 4; ++w)
            {
                uint32_t word = static_cast<uint32_t>(std::stoul(local.substr(w * 8, 8), nullptr, 16));
                std::memcpy(bytes + 4 * w, &word, 4);
            }
            char text[INET6_ADDRSTRLEN] = {};
            inet_ntop(version == 4 ? AF_INET : AF_INET6, bytes, text, sizeof text);
            out.push_back(std::string(text) + ":" +
                          std::to_string(std::stoul(local.substr(colon + 1), nullptr, 16)));
        }
    }
    return out;
}

// Every file below folder whose text holds one of the secrets, but those meant to.
std::vector<std::string> FilesWithSecrets(const std::string& folder, const NetworkSecrets& secrets)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == "network-secrets.ini" || name == "ngircd.conf")
            continue;
        std::string text = ReadFile(entry.path().string());
        for (const std::string* s : {&secrets.linkPassword, &secrets.hostsKey, &secrets.operatorPassword})
            if (text.find(*s) != std::string::npos)
                found.push_back(entry.path().string());
    }
    return found;
}

// What a shell command prints (standard error too) and its exit status.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int raw = pipe ? pclose(pipe) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}
} // namespace

TEST_F(QuorLocal, WithoutListenOnlyLoopbackListensAndTheGameHostIsOperatorWithKeptSecrets)
{
    Start(QUORLOCAL_PATH, {"--services-only"});
    std::string state = m_folder + "/state/quorumatic/local";
    pid_t irc = Service("ngircd"), web = Service("quorweb"), host = Service("zirezir");
    ASSERT_GT(irc, 0);
    ASSERT_GT(web, 0);
    ASSERT_GT(host, 0);
    for (auto [pid, port, tls] : {std::tuple{irc, m_irc, m_ircTls}, std::tuple{web, m_web, m_webTls}})
    {
        std::vector<std::string> sockets = ListeningSockets(pid);
        std::sort(sockets.begin(), sockets.end());
        std::vector<std::string> expected{"127.0.0.1:" + std::to_string(port),
                                          "127.0.0.1:" + std::to_string(tls)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sockets, expected);
    }
    EXPECT_TRUE(ListeningSockets(host).empty());

    struct stat st
    {
    };
    ASSERT_EQ(stat(state.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((state + "/network-secrets.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    NetworkSecrets secrets;
    std::string error;
    ASSERT_TRUE(secrets.Load(state + "/network-secrets.ini", error)) << error;

    // Room bots, the list bot and computer players: operators with relaxed flood limits.
    ZireZirPeer peer("ip150");
    ASSERT_TRUE(peer.Connect(static_cast<uint16_t>(m_irc)));
    peer.Raw(std::string("OPER ") + NetworkSecrets::cOperatorName + " " + secrets.operatorPassword);
    for (const char* nick : {"ZZClean", "ZZAdult", "QuorList", "cp1a", "cp2b"})
    {
        std::string modes = Modes(peer, nick);
        EXPECT_NE(modes.find('o'), std::string::npos) << nick << " " << modes;
        EXPECT_NE(modes.find('F'), std::string::npos) << nick << " " << modes;
    }
    peer.Close();
    EXPECT_EQ(FilesWithSecrets(state, secrets), std::vector<std::string>{});

    // The network's key: owner-only, its pin the one printed and written for the program's own runs, and
    // the one ngircd's TLS port presents; its text in no other file.
    NetworkKey key;
    ASSERT_TRUE(key.LoadOrCreate(state, error)) << error;
    EXPECT_EQ(key.pin, m_pin);
    ASSERT_EQ(stat(key.keyPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string profile = ReadFile(m_folder + "/program/Quor.ini");
    EXPECT_NE(profile.find("Pin.127.0.0.1:" + std::to_string(m_ircTls) + "=" + m_pin), std::string::npos)
        << profile;
    EXPECT_NE(profile.find("Pin.127.0.0.1:" + std::to_string(m_webTls) + "=" + m_pin), std::string::npos)
        << profile;
    TlsProbe probe;
    ASSERT_TRUE(probe.Connect("127.0.0.1", static_cast<uint16_t>(m_ircTls))) << probe.Error();
    EXPECT_EQ(probe.PeerPin(), m_pin);
    ASSERT_TRUE(probe.Send("NICK ip152\r\nUSER ip152 0 * :player\r\n"));
    EXPECT_NE(probe.Receive(" 001 ").find(" 001 ip152 "), std::string::npos);
    probe.Close();
    // A line of the key's text, found only in its own file.
    std::string keyLine = key.key.substr(key.key.find('\n') + 1, 40);
    for (const auto& entry : fs::recursive_directory_iterator(m_folder))
    {
        if (entry.is_regular_file() && entry.path() != key.keyPath)
        {
            EXPECT_EQ(ReadFile(entry.path().string()).find(keyLine), std::string::npos) << entry.path();
        }
    }

    kill(m_local, SIGTERM);
    ASSERT_EQ(WaitExit(), 0) << Errors();
    std::fclose(m_output);
    m_output = nullptr;
    Start(QUORLOCAL_PATH, {"--services-only"});
    NetworkSecrets again;
    ASSERT_TRUE(again.Load(state + "/network-secrets.ini", error)) << error;
    EXPECT_EQ(again.linkPassword, secrets.linkPassword);
    EXPECT_EQ(again.hostsKey, secrets.hostsKey);
    EXPECT_EQ(again.operatorPassword, secrets.operatorPassword);
    NetworkKey keptKey;
    ASSERT_TRUE(keptKey.LoadOrCreate(state, error)) << error;
    EXPECT_EQ(keptKey.key, key.key);
    EXPECT_EQ(m_pin, key.pin);
    EXPECT_EQ((m_firstLine + Errors()).find(keyLine), std::string::npos);
    for (const std::string* s : {&secrets.linkPassword, &secrets.hostsKey, &secrets.operatorPassword})
        EXPECT_EQ((m_firstLine + Errors()).find(*s), std::string::npos);
}

TEST_F(QuorLocal, ListenOnASecondLoopbackAddressServesItOverTlsOnlyAndSaysSo)
{
    Start(QUORLOCAL_PATH, {"--services-only", "--listen", "127.0.0.2"});
    EXPECT_NE(m_firstLine.find("their TLS ports also on 127.0.0.2"), std::string::npos) << m_firstLine;
    std::string state = m_folder + "/state/quorumatic/local";
    pid_t irc = Service("ngircd"), web = Service("quorweb");
    ASSERT_GT(irc, 0);
    ASSERT_GT(web, 0);
    // Plain ports on loopback only; the TLS ports on both addresses.
    for (auto [pid, port, tls] : {std::tuple{irc, m_irc, m_ircTls}, std::tuple{web, m_web, m_webTls}})
    {
        std::vector<std::string> sockets = ListeningSockets(pid);
        std::sort(sockets.begin(), sockets.end());
        std::vector<std::string> expected{"127.0.0.1:" + std::to_string(port),
                                          "127.0.0.1:" + std::to_string(tls),
                                          "127.0.0.2:" + std::to_string(tls)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sockets, expected);
    }

    TlsProbe irc2;
    ASSERT_TRUE(irc2.Connect("127.0.0.2", static_cast<uint16_t>(m_ircTls))) << irc2.Error();
    EXPECT_EQ(irc2.PeerPin(), m_pin);
    ASSERT_TRUE(irc2.Send("NICK ip151\r\nUSER ip151 0 * :player\r\n"));
    std::string welcome = irc2.Receive(" 001 ");
    EXPECT_NE(welcome.find(" 001 ip151 "), std::string::npos) << welcome;
    TlsProbe web2;
    ASSERT_TRUE(web2.Connect("127.0.0.2", static_cast<uint16_t>(m_webTls))) << web2.Error();
    EXPECT_EQ(web2.PeerPin(), m_pin);
    ASSERT_TRUE(web2.Send("GET /quorumatic/dispatch/client/Dispatch.ini HTTP/1.0\r\n\r\n"));
    std::string dispatch = web2.Receive("");
    EXPECT_EQ(dispatch.rfind("HTTP/1.0 200", 0), 0u) << dispatch;
    // The servers by the address and TLS ports other machines reach, and those ports marked.
    EXPECT_NE(
        dispatch.find("HTTP Server Name=127.0.0.2\nHTTP Server Port=" + std::to_string(m_webTls) + "\n"),
        std::string::npos)
        << dispatch;
    EXPECT_NE(dispatch.find("IRC Server Port=" + std::to_string(m_ircTls) + "\n"), std::string::npos)
        << dispatch;
    EXPECT_NE(dispatch.find("[TLS]\nIRC Ports=" + std::to_string(m_ircTls) +
                            "\nHTTP Ports=" + std::to_string(m_webTls) +
                            "\nWeb=https://127.0.0.2:" + std::to_string(m_webTls) + "/\n"),
              std::string::npos)
        << dispatch;
    EXPECT_NE(ReadFile(m_folder + "/program/Quor.ini")
                  .find("Pin.127.0.0.2:" + std::to_string(m_ircTls) + "=" + m_pin),
              std::string::npos);
    // The game list sends players to that address too.
    // Read once the host has its own command line (an empty one is a process between fork and exec, or
    // one the supervisor is about to start again).
    std::string arguments;
    for (int step = 0; step < 40 && arguments.find(" --public-server ") == std::string::npos; ++step)
    {
        if (step > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pid_t host = Service("zirezir");
        ASSERT_GT(host, 0);
        arguments = ReadFile("/proc/" + std::to_string(host) + "/cmdline");
        std::replace(arguments.begin(), arguments.end(), '\0', ' ');
    }
    EXPECT_NE(arguments.find(" --public-server 127.0.0.2 "), std::string::npos) << arguments;
    EXPECT_NE(arguments.find(" --public-port " + std::to_string(m_ircTls) + " "), std::string::npos)
        << arguments;

    const std::string warning = "serving other machines on 127.0.0.2 over TLS only";
    EXPECT_NE(Errors().find(warning), std::string::npos) << Errors();
    EXPECT_NE(ReadFile(state + "/quorlocal.log").find(warning), std::string::npos);
    // Players are throttled; the game host's operator account is there.
    std::string conf = ReadFile(state + "/ngircd/ngircd.conf");
    EXPECT_EQ(conf.find("MaxPenaltyTime"), std::string::npos) << conf;
    EXPECT_NE(conf.find("[Operator]\nName = zirezir\n"), std::string::npos);
}

TEST(QuorLocalOptions, HelpNamesListenAndANameInsteadOfAnAddressIsRefused)
{
    int status = -1;
    std::string help = RunCommand(std::string(QUORLOCAL_PATH) + " --help", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("--listen ADDRESS"), std::string::npos) << help;
    EXPECT_NE(help.find("over TLS only"), std::string::npos) << help;
    EXPECT_NE(help.find("--irc-tls-port N"), std::string::npos) << help;
    EXPECT_NE(help.find("--web-tls-port N"), std::string::npos) << help;
    for (const char* bad : {"--listen example.org", "--listen 10.0.0", "--listen"})
    {
        std::string out = RunCommand(std::string(QUORLOCAL_PATH) + " " + bad, status);
        EXPECT_EQ(status, 2) << bad;
        EXPECT_NE(out.find("--listen takes a numeric IPv4 or IPv6 address"), std::string::npos) << out;
    }
    // An address this machine does not have: refused before any service starts.
    char pattern[] = "/tmp/quor-local-listen-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string out = RunCommand("XDG_STATE_HOME=" + folder + " QUOR_PROGRAM_DIR=" + folder + " " +
                                     QUORLOCAL_PATH + " --services-only --listen 192.0.2.1",
                                 status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("quorlocal: cannot listen on 192.0.2.1: Cannot assign requested address"),
              std::string::npos)
        << out;
    fs::remove_all(folder);
}
