// Two linked ngircd servers and two host processes: the one list bot lists the rooms of both, a player on
// the second server plays a round in a room hosted from the first, and killing a host turns its room DEAD.
#include "ChildProcess.h"
#include "GameClient/Game/LogonResponse.h"
#include "HostWords.h"
#include "NgircdConfig.h"
#include "ZireZirPeer.h"
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Binds a loopback socket to port 0 so the kernel picks a free port, and reads it back with
// getsockname. The result is 0 if either call fails.
uint16_t FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    // The socket is closed so that ngircd can bind the port itself.
    close(fd);
    return port;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pumps the peers until one of peer's private or channel texts satisfies match (bounded).
template <typename Match>
std::string WaitFor(std::vector<ZireZirPeer*> peers, ZireZirPeer& peer, Match match, int watchdogMs = 20000)
{
    // Every peer in peers is pumped on each pass, not only the one being watched, so the other
    // connection keeps being read. It returns the first matching PRIVMSG text, or an empty string
    // once watchdogMs pass. Callers test for that empty string.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
    while (std::chrono::steady_clock::now() < end)
    {
        for (ZireZirPeer* p : peers)
            p->Pump();
        for (const auto& l : peer.Lines())
            if (l.command == "PRIVMSG" && match(l.text))
                return l.text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

// rfind with start position 0 can only match at index 0, so this is a prefix test.
bool Starts(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
} // namespace

TEST(LinkedHosts, OneListForTwoHostsAndDeadOnKill)
{
    char pattern[] = "/tmp/quor-linked-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    // Two ports are asked for separately. The assertion rejects a failed lookup (0) and two equal
    // ports.
    uint16_t portA = FreePort(), portB = FreePort();
    ASSERT_TRUE(portA && portB && portA != portB);
    // The key lives in a file of its own, readable by its owner only.
    std::string keyFile = (folder / "hosts.key").string();
    std::ofstream(keyFile) << "k3yForHostsOnly\n";
    fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);

    NgircdConfig a, b;
    a.serverName = "a.quor.test";
    b.serverName = "b.quor.test";
    a.port = portA;
    b.port = portB;
    for (NgircdConfig* c : {&a, &b})
    {
        c->folder = (folder / c->serverName).string();
        fs::create_directories(c->folder);
        // Both servers define #quorhosts with the same key, so the hosts on either server can join
        // it.
        c->channels = {{"#quorhosts", "", "tns", "k3yForHostsOnly"}};
    }
    // Only a's link entry names a port (portB). The password pair is mirrored, so each side's
    // first password is the other side's second.
    a.links = {{"b.quor.test", "127.0.0.1", portB, "linkAB", "linkBA"}};
    b.links = {{"a.quor.test", "127.0.0.1", 0, "linkBA", "linkAB"}};
    ASSERT_TRUE(a.Write((folder / "a.conf").string()));
    ASSERT_TRUE(b.Write((folder / "b.conf").string()));
    // Server B is started before A, and there is a 300 ms pause before any host starts.
    pid_t serverB = StartChildProcess({"/usr/sbin/ngircd", "-n", "-f", (folder / "b.conf").string()},
                                      (folder / "b.log").string());
    pid_t serverA = StartChildProcess({"/usr/sbin/ngircd", "-n", "-f", (folder / "a.conf").string()},
                                      (folder / "a.log").string());
    ASSERT_GT(serverA, 0);
    ASSERT_GT(serverB, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Host one runs on server A and runs the list bot, with fast timing and seed 3 so its rounds
    // come quickly. Host two runs on server B with no list bot, so its room can reach the list
    // only through the linked hosts channel.
    pid_t hostOne =
        StartChildProcess({ZIREZIR_PATH, "--irc-port", std::to_string(portA), "--room",
                           "Room One,roomone,ZZOne,clean,1", "--list-channel", "quorlist", "--list-bot",
                           "QuorList", "--hosts-channel", "quorhosts", "--hosts-key-file", keyFile,
                           "--timing", "fast", "--seed", "3", "--log", (folder / "one.log").string()},
                          (folder / "one.out").string());
    pid_t hostTwo =
        StartChildProcess({ZIREZIR_PATH, "--irc-port", std::to_string(portB), "--room",
                           "Room Two,roomtwo,ZZTwo,adult,0", "--no-list", "--hosts-channel", "quorhosts",
                           "--hosts-key-file", keyFile, "--log", (folder / "two.log").string()},
                          (folder / "two.out").string());
    ASSERT_GT(hostOne, 0);
    ASSERT_GT(hostTwo, 0);

    // A chooser on the first server: the list comes to hold both rooms once the servers have linked.
    ZireZirPeer chooser("ip401"), player("ip402");
    ASSERT_TRUE(chooser.Connect(portA));
    ASSERT_TRUE(player.Connect(portB));
    std::vector<ZireZirPeer*> peers{&chooser, &player};
    // Up to 40 attempts. Each attempt first waits 100 ms at a time until host one's log shows the
    // list bot in #quorlist. It then joins, logs on and waits up to 20 s for Room Two. If a join
    // fails, the loop stops.
    bool listed = false;
    for (int attempt = 0; attempt < 40 && !listed; ++attempt)
    {
        std::string log = ReadFile(folder / "one.log");
        if (log.find("#quorlist: joined") == std::string::npos)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!chooser.Join("quorlist"))
            break;
        std::string challenge =
            WaitFor(peers, chooser, [](const std::string& t) { return Starts(t, "logon_now"); });
        long code = 0;
        ASSERT_TRUE(HostWords(challenge).Number(1, code)) << challenge;
        chooser.Say("QuorList", "logon \"Zed\" \"pw\" " +
                                    std::to_string(LogonResponse::Compute(static_cast<uint32_t>(code))) +
                                    " 1 0 25 25 7 9");
        // The list counts as linked only when Room Two's entry carries "Wait for players".
        listed = !WaitFor(peers, chooser, [](const std::string& t) {
                      return Starts(t, "list_item bot") && t.find("\"Room Two\"") != std::string::npos &&
                             t.find("\"Wait for players\"") != std::string::npos;
                  }).empty();
    }
    ASSERT_TRUE(listed) << ReadFile(folder / "one.log") << ReadFile(folder / "two.log");
    // The same chooser's list must also hold the local Room One.
    EXPECT_FALSE(WaitFor(peers, chooser, [](const std::string& t) {
                     return Starts(t, "list_item bot") && t.find("\"Room One\"") != std::string::npos;
                 }).empty());

    // A player on the second server plays a round in the room hosted from the first.
    ASSERT_TRUE(player.Join("roomone"));
    // The player is connected to server B, so its logon to ZZOne on server A crosses the link in
    // both directions.
    std::string challenge =
        WaitFor(peers, player, [](const std::string& t) { return Starts(t, "logon_now"); });
    long code = 0;
    ASSERT_TRUE(HostWords(challenge).Number(1, code)) << challenge;
    player.Say("ZZOne", "logon \"Pat\" \"pw\" " +
                            std::to_string(LogonResponse::Compute(static_cast<uint32_t>(code))) +
                            " 1 0 25 25 7 9");
    ASSERT_FALSE(
        WaitFor(peers, player, [](const std::string& t) { return Starts(t, "logon_accepted"); }).empty());
    player.Say("ZZOne", "start_play");
    // A longer watchdog of 30 s covers the start phase before the first composition round.
    std::string round = WaitFor(
        peers, player, [](const std::string& t) { return Starts(t, "start_comp_round"); }, 30000);
    ASSERT_FALSE(round.empty());
    std::string answer;
    // The acronym is the fifth word of start_comp_round. Each letter gets "oo" and the words are
    // joined by spaces. For example, "ABC" gives "Aoo Boo Coo", which fits the acronym.
    const std::string acronym = HostWords(round).Word(4);
    for (char c : acronym)
        answer += std::string(answer.empty() ? "" : " ") + c + "oo";
    player.Say("ZZOne", "response answer 1000 ip402 1 \"" + answer + "\"");
    // The answer may be listed at index 0 or 1. The wait is 40 s, long enough for composition and
    // the move to the answer list.
    EXPECT_FALSE(WaitFor(
                     peers, player,
                     [&](const std::string& t) {
                         return t == "list_item answer 0 ip402 \"" + answer + "\"" ||
                                t == "list_item answer 1 ip402 \"" + answer + "\"";
                     },
                     40000)
                     .empty());

    // Killing the second host: its room turns DEAD in the list at once.
    kill(hostTwo, SIGKILL);
    // SIGKILL gives host two no chance to leave cleanly, and waitpid reaps it. Its entry must
    // still turn to DEAD with "0 0 0". The logs and stdout captures of both hosts are then checked
    // for the key text.
    waitpid(hostTwo, nullptr, 0);
    EXPECT_FALSE(WaitFor(peers, chooser, [](const std::string& t) {
                     return Starts(t, "list_item bot") && t.find("\"Room Two\"") != std::string::npos &&
                            t.find("\"DEAD\" 0 0 0") != std::string::npos;
                 }).empty());
    // The key was never written to a log.
    for (const char* log : {"one.log", "two.log", "one.out", "two.out"})
        EXPECT_EQ(ReadFile(folder / log).find("k3yForHostsOnly"), std::string::npos) << log;

    chooser.Close();
    player.Close();
    // Host two is not stopped again here because it was already killed and reaped above.
    StopChildProcess(hostOne);
    StopChildProcess(serverA);
    StopChildProcess(serverB);
    fs::remove_all(folder);
}
