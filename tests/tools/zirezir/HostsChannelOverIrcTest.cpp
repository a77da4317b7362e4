// The hosts channel on a real ngircd: the bot that makes it keys it and keeps outsiders from speaking in
// it, and a room announced from outside never reaches the game list.
#include "ChildProcess.h"
#include "GameClient/Game/LogonResponse.h"
#include "HostWords.h"
#include "Ngircd.h"
#include "RoomAnnouncement.h"
#include "ZireZirPeer.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// Reads the whole file into a string. A file that does not exist yet reads as empty, so the
// readiness loop below simply tries again.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pumps peer until it has received a line with command (and, when given, a text containing fragment).
bool WaitLine(ZireZirPeer& peer, const std::string& command, const std::string& fragment = "",
              int watchdogMs = 5000)
{
    // The deadline is taken from the steady clock. Each pass pumps the peer once and then searches
    // every line in Lines(). An empty fragment is found at position 0 of any text, so any line
    // with the command matches.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
    while (std::chrono::steady_clock::now() < end)
    {
        peer.Pump();
        for (const auto& l : peer.Lines())
            if (l.command == command && l.text.find(fragment) != std::string::npos)
                return true;
        // Ten milliseconds between passes, so the default 5000 ms allows about 500 passes before
        // it gives up and returns false.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(HostsChannelOverIrc, KeyedMembersOnlyAndOutsideAnnouncementsListNothing)
{
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/quor-hosts-XXXXXX";
    std::string folder = mkdtemp(pattern);
    Ngircd irc;
    ASSERT_TRUE(irc.Start()) << irc.Error();
    std::string key = folder + "/hosts.key", log = folder + "/zirezir.log";
    std::ofstream(key) << "k3yForHostsOnly\n";
    // The key file is readable and writable by its owner only, and the host is given its path
    // rather than the key itself.
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    pid_t host =
        StartChildProcess({ZIREZIR_PATH, "--irc-port", std::to_string(irc.Port()), "--room",
                           "Near Room,near,ZZNear,clean,0", "--list-channel", "quorlist", "--list-bot",
                           "QuorList", "--hosts-channel", "quorhosts", "--hosts-key-file", key, "--log", log},
                          folder + "/zirezir.out");
    ASSERT_GT(host, 0);
    bool ready = false;
    // Up to 400 reads 25 ms apart, about ten seconds in all. The host is ready only when both its
    // list bot and its room bot appear as joined to #quorhosts in its log.
    for (int step = 0; step < 400 && !ready; ++step)
    {
        std::string text = ReadFile(log);
        ready = text.find("#quorhosts: QuorList joined") != std::string::npos &&
                text.find("#quorhosts: ZZNear joined") != std::string::npos;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(ready) << ReadFile(log);

    ZireZirPeer outsider("ip501");
    ASSERT_TRUE(outsider.Connect(irc.Port()));
    // +k: no way in without the key (475); +n: no word in from outside (404).
    outsider.Raw("JOIN #quorhosts");
    EXPECT_TRUE(WaitLine(outsider, "475")) << ReadFile(log);
    // The room the outsider tries to announce. It must never show up in a chooser's list.
    GameList::Room fake;
    fake.name = "Fake Room";
    fake.server = "10.6.6.6";
    fake.port = 6667;
    fake.channel = "fake";
    fake.botNick = "ZZFake";
    fake.status = "Wait for players";
    // RoomAnnouncement::Lines gives the lines a host would post for this room. The outsider sends
    // them to the channel it could not join.
    for (const std::string& line : RoomAnnouncement::Lines(fake))
        outsider.Say("#quorhosts", line);
    EXPECT_TRUE(WaitLine(outsider, "404")) << ReadFile(log);

    // A chooser's list holds the host's own room only.
    ZireZirPeer chooser("ip502");
    ASSERT_TRUE(chooser.Connect(irc.Port()));
    ASSERT_TRUE(chooser.Join("quorlist"));
    ASSERT_TRUE(WaitLine(chooser, "PRIVMSG", "logon_now "));
    // The challenge is the number after "logon_now". If no such line is found, code stays 0.
    long code = 0;
    for (const auto& l : chooser.Lines())
        if (l.text.rfind("logon_now ", 0) == 0)
            HostWords(l.text).Number(1, code);
    // The response is computed from the challenge with LogonResponse::Compute, as a client would
    // do.
    chooser.Say("QuorList", "logon \"Zed\" \"pw\" " +
                                std::to_string(LogonResponse::Compute(static_cast<uint32_t>(code))) +
                                " 1 0 25 25 7 9");
    // The list is complete once "end_list bot" arrives. Only its header and item lines are
    // collected for the checks.
    ASSERT_TRUE(WaitLine(chooser, "PRIVMSG", "end_list bot"));
    std::string items;
    for (const auto& l : chooser.Lines())
        if (l.text.rfind("list_item bot", 0) == 0 || l.text.rfind("start_list bot", 0) == 0)
            items += l.text + "\n";
    // The header gives 1 together with the host's own room. The fake announcement is absent.
    EXPECT_NE(items.find("start_list bot 1"), std::string::npos) << items;
    EXPECT_NE(items.find("\"Near Room\""), std::string::npos) << items;
    EXPECT_EQ(items.find("Fake Room"), std::string::npos) << items;
    // The key text must not appear anywhere in the host's log.
    EXPECT_EQ(ReadFile(log).find("k3yForHostsOnly"), std::string::npos);

    chooser.Close();
    outsider.Close();
    StopChildProcess(host);
    irc.Stop();
    fs::remove_all(folder);
}
