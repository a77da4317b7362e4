// The host as a process on a real ngircd, with quorweb checking passwords, and scripted clients: logon,
// logoff and PART, the game list with an update when a player joins, finding a player, a log without
// passwords, answers to what the bot does not understand, the usage log and the status file.
#include "ChildProcess.h"
#include "GameClient/Game/LogonResponse.h"
#include "HostStatus.h"
#include "HostWords.h"
#include "Ngircd.h"
#include "QuorWebProcess.h"
#include "ZireZirPeer.h"
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// Steady-clock milliseconds, used only for time-outs, so a change of the wall clock cannot shorten
// or stretch a wait.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Fixture: ngircd and the quorweb account server run in a temporary folder, and four accounts are
// registered. The host then starts with room bot ZZ1 in #room1, the list bot in #quorlist, fast
// timing and seed 5. Tests get clients from Peer and wait with WaitPrivate or WaitChannel, which
// pump every client on each round.
class HostOverIrc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-zirezir-XXXXXX";
        m_folder = mkdtemp(pattern);
        ASSERT_TRUE(m_irc.Start()) << m_irc.Error();
        // Held by pointer so TearDown can end it before the IRC server stops.
        m_web = std::make_unique<QuorWebProcess>(QUORWEB_PATH, m_folder + "/accounts");
        ASSERT_TRUE(m_web->Start()) << m_web->Error();
        // Each registration must answer "Result=0", or the logons below would fail for the wrong
        // reason.
        for (const char* name : {"Amy", "Bob", "Cat", "Dan"})
            ASSERT_EQ(m_web->Post("/accounts/register", std::string("Name=") + name + "&Password=" +
                                                            Password(name) + "&Email=" + name + "@quor.test"),
                      "Result=0")
                << name;
        m_log = m_folder + "/zirezir.log";
        m_host = StartChildProcess({ZIREZIR_PATH,
                                    "--irc-port",
                                    std::to_string(m_irc.Port()),
                                    "--web-port",
                                    std::to_string(m_web->Port()),
                                    "--validate-path",
                                    "/accounts/validate",
                                    "--room",
                                    "Test Room,room1,ZZ1,clean,0",
                                    "--list-channel",
                                    "quorlist",
                                    "--list-bot",
                                    "QuorList",
                                    "--timing",
                                    "fast",
                                    "--seed",
                                    "5",
                                    "--log",
                                    m_log,
                                    "--status-file",
                                    m_folder + "/status.txt"},
                                   m_folder + "/zirezir.out");
        ASSERT_GT(m_host, 0);
        // The host is ready once its bots are in their channels.
        bool ready = false;
        // 400 steps of 25 ms bound the wait to about 10 s; readiness is judged only from the
        // host's own log.
        for (int step = 0; step < 400 && !ready; ++step)
        {
            std::string log = Log();
            ready = log.find("#room1: joined") != std::string::npos &&
                    log.find("#quorlist: joined") != std::string::npos;
            if (!ready)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ASSERT_TRUE(ready) << Log();
    }
    void TearDown() override
    {
        // Clients are closed first, then the host, the account server and the IRC server, in that
        // order.
        m_peers.clear();
        if (m_host > 0)
            StopChildProcess(m_host);
        m_web.reset();
        m_irc.Stop();
        fs::remove_all(m_folder);
    }
    // "Amy" gives "pwAmy42"; the log checks search for these exact strings.
    static std::string Password(const std::string& name) { return "pw" + name + "42"; }
    std::string Log() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Each client is owned by m_peers through unique_ptr, so the returned reference stays valid as
    // the vector grows. A failed connect is only an EXPECT, so the test goes on.
    ZireZirPeer& Peer(const std::string& nick)
    {
        m_peers.push_back(std::make_unique<ZireZirPeer>(nick));
        ZireZirPeer& peer = *m_peers.back();
        EXPECT_TRUE(peer.Connect(m_irc.Port()));
        return peer;
    }
    // Pumps every peer until one of peer's private texts starts with prefix; returns it (empty on time-out).
    std::string WaitPrivate(ZireZirPeer& peer, const std::string& prefix, size_t skip = 0,
                            int watchdogMs = 8000)
    {
        long end = NowMs() + watchdogMs;
        while (NowMs() < end)
        {
            for (auto& p : m_peers)
                p->Pump();
            std::vector<std::string> texts = peer.PrivateTexts();
            // seen counts the matching texts, so skip picks a later one. With skip 1 and texts
            // "player add ip104…" then "player add ip105…", the second is returned.
            for (size_t i = 0, seen = 0; i < texts.size(); ++i)
                if (texts[i].rfind(prefix, 0) == 0 && seen++ >= skip)
                    return texts[i];
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    std::string WaitChannel(ZireZirPeer& peer, const std::string& prefix, int watchdogMs = 8000)
    {
        long end = NowMs() + watchdogMs;
        while (NowMs() < end)
        {
            for (auto& p : m_peers)
                p->Pump();
            // Texts are never consumed, so this returns the first matching channel text ever
            // received.
            for (const std::string& text : peer.ChannelTexts())
                if (text.rfind(prefix, 0) == 0)
                    return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    // Joins channel and answers the challenge; returns the bot's answer to the logon.
    std::string LogOn(ZireZirPeer& peer, const std::string& channel, const std::string& bot,
                      const std::string& user, const std::string& password)
    {
        EXPECT_TRUE(peer.Join(channel));
        std::string challenge = WaitPrivate(peer, "logon_now ");
        long code = 0;
        // The word at index 1 of the challenge is the number the logon response is computed from.
        EXPECT_TRUE(HostWords(challenge).Number(1, code)) << challenge;
        peer.Say(bot, "logon \"" + user + "\" \"" + password + "\" " +
                          std::to_string(LogonResponse::Compute(static_cast<uint32_t>(code))) +
                          " 1 0 25 25 7 9");
        // The answer is either an acceptance or a rejection.
        std::string answer = WaitPrivate(peer, "", 1);
        return answer;
    }

    Ngircd m_irc;
    std::unique_ptr<QuorWebProcess> m_web;
    std::string m_folder;
    std::string m_log;
    pid_t m_host = -1;
    std::vector<std::unique_ptr<ZireZirPeer>> m_peers;
};
} // namespace

TEST_F(HostOverIrc, LogonLogoffAndPart)
{
    ZireZirPeer& amy = Peer("ip101");
    EXPECT_EQ(LogOn(amy, "room1", "ZZ1", "Amy", Password("Amy")), "logon_accepted 1.0.0 \"Welcome, Amy\"");
    amy.Say("ZZ1", "start_play");
    EXPECT_EQ(WaitPrivate(amy, "current_state").rfind("current_state prestart_game 0 0 ", 0), 0u);

    // The right response with a wrong password; then a logged-on player's name from a second connection.
    ZireZirPeer& wrong = Peer("ip102");
    // The right response but a wrong password.
    EXPECT_EQ(LogOn(wrong, "room1", "ZZ1", "Bob", "not-it"), "command leave_game_room \"Bad logon.\"");
    ZireZirPeer& twin = Peer("ip103");
    // With Amy already logged on, the reply names the duplicate logon rather than the wrong
    // password.
    EXPECT_EQ(LogOn(twin, "room1", "ZZ1", "Amy", "not-it"),
              "command leave_game_room \"User Amy is already logged on.\"");

    ZireZirPeer& cat = Peer("ip104");
    EXPECT_EQ(LogOn(cat, "room1", "ZZ1", "Cat", Password("Cat")), "logon_accepted 1.0.0 \"Welcome, Cat\"");
    cat.Say("ZZ1", "start_play");
    // Players are named to others by their nickname, here ip104.
    EXPECT_EQ(WaitPrivate(amy, "player add"), "player add ip104 0 \"Cat\"");
    // Only the prefix is compared; the rest of the line is not checked.
    EXPECT_EQ(WaitChannel(cat, "start_game").rfind("start_game 6000 1 3", 0), 0u);

    // Cat logs off: one line in the channel reaches both.
    cat.Say("ZZ1", "logoff ip104 \"I got tired\"");
    // The one leaving and the one staying see the same channel line, and the reason given in
    // logoff is not echoed.
    EXPECT_EQ(WaitChannel(amy, "player remove"), "player remove ip104 \"logged off\"");
    EXPECT_EQ(WaitChannel(cat, "player remove"), "player remove ip104 \"logged off\"");

    // Dan plays, then leaves the channel without a logoff: Amy hears.
    ZireZirPeer& dan = Peer("ip105");
    EXPECT_EQ(LogOn(dan, "room1", "ZZ1", "Dan", Password("Dan")), "logon_accepted 1.0.0 \"Welcome, Dan\"");
    dan.Say("ZZ1", "start_play");
    // Skip 1, since Amy's first "player add" was Cat's.
    EXPECT_EQ(WaitPrivate(amy, "player add", 1), "player add ip105 0 \"Dan\"");
    dan.Raw("PART #room1");
    std::string removed;
    // 800 rounds of 10 ms. A PART without a logoff must still produce a removal, with the reason
    // "left the room".
    for (int step = 0; step < 800 && removed.empty(); ++step)
    {
        for (auto& p : m_peers)
            p->Pump();
        for (const std::string& text : amy.ChannelTexts())
            if (text == "player remove ip105 \"left the room\"")
                removed = text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(removed.empty());

    // The log has every line, never a password.
    std::string log = Log();
    // The logon line is kept, with its password masked.
    EXPECT_NE(log.find("logon \"Amy\" \"****\""), std::string::npos);
    for (const char* name : {"Amy", "Cat", "Dan"})
        EXPECT_EQ(log.find(Password(name)), std::string::npos) << name;
    // The wrong password tried by two clients must be absent too.
    EXPECT_EQ(log.find("not-it"), std::string::npos);
}

// item is the fixed part of the room's list entry, with the IRC port filled in. The count after
// the status goes from 0 to 1 once Amy logs on, and the list bot sends the changed entry again.
TEST_F(HostOverIrc, GameListUpdatesAndFindsPlayers)
{
    ZireZirPeer& chooser = Peer("ip201");
    EXPECT_EQ(LogOn(chooser, "quorlist", "QuorList", "Bob", Password("Bob")),
              "logon_accepted 1.0.0 \"Welcome, Bob\"");
    EXPECT_EQ(WaitPrivate(chooser, "start_list bot"), "start_list bot 1");
    const std::string item = "list_item bot 0 \"Test Room\" \"\" 127.0.0.1 " + std::to_string(m_irc.Port()) +
                             " \"\" room1 \"\" ZZ1 1 ";
    EXPECT_EQ(WaitPrivate(chooser, "list_item bot"), item + "\"Wait for players\" 0 0 0");
    EXPECT_EQ(WaitPrivate(chooser, "end_list bot"), "end_list bot");

    ZireZirPeer& amy = Peer("ip202");
    EXPECT_EQ(LogOn(amy, "room1", "ZZ1", "Amy", Password("Amy")), "logon_accepted 1.0.0 \"Welcome, Amy\"");
    EXPECT_EQ(WaitPrivate(chooser, "list_item bot", 1), item + "\"Wait for players\" 1 0 0");

    chooser.Say("QuorList", "command find_player \"amy\"");
    // "player_" matches both player_found and player_not_found, so a wrong answer shows up instead
    // of a time-out. The name is matched without regard to case and echoed as asked. substr(16)
    // cuts "list_item bot 0 ", which is exactly 16 characters.
    EXPECT_EQ(WaitPrivate(chooser, "player_"),
              "player_found \"amy\" " + item.substr(16) + "\"Wait for players\" 1 0 0");
    chooser.Say("QuorList", "command find_player \"Nobody\"");
    EXPECT_EQ(WaitPrivate(chooser, "player_not_found"), "player_not_found \"Nobody\"");
    // Someone still choosing a room: the flag says so.
    ZireZirPeer& other = Peer("ip203");
    EXPECT_EQ(LogOn(other, "quorlist", "QuorList", "Cat", Password("Cat")),
              "logon_accepted 1.0.0 \"Welcome, Cat\"");
    chooser.Say("QuorList", "command find_player \"Cat\"");
    // Skip 1, since the first player_found was Amy's. The last field is 1 for a player still in
    // the list channel.
    EXPECT_EQ(WaitPrivate(chooser, "player_found", 1),
              "player_found \"Cat\" " + item.substr(16) + "\"Wait for players\" 1 0 1");
}

TEST_F(HostOverIrc, BotsComeBackAfterTheServerRestarts)
{
    ZireZirPeer& amy = Peer("ip301");
    EXPECT_EQ(LogOn(amy, "room1", "ZZ1", "Amy", Password("Amy")), "logon_accepted 1.0.0 \"Welcome, Amy\"");
    amy.Say("ZZ1", "start_play");
    EXPECT_FALSE(WaitPrivate(amy, "current_state").empty());
    ZireZirPeer& early = Peer("ip302");
    EXPECT_EQ(LogOn(early, "quorlist", "QuorList", "Bob", Password("Bob")),
              "logon_accepted 1.0.0 \"Welcome, Bob\"");
    // Every client is closed before the restart, so none is still connected afterwards.
    m_peers.clear();
    // Only log text written after this point counts as the host's reaction.
    const size_t before = Log().size();
    ASSERT_TRUE(m_irc.Restart()) << m_irc.Error();
    // Within 10 s each bot has reported its loss and joined again, and the list shows the room waiting.
    auto lostThenJoined = [](const std::string& log, size_t from, const std::string& channel) {
        // A loss is an "ERROR: #chan: " line after before, and it must be followed by "#chan:
        // joined".
        size_t lost = log.find("ERROR: " + channel + ": ", from);
        return lost != std::string::npos && log.find(channel + ": joined", lost) != std::string::npos;
    };
    bool back = false;
    // 1000 rounds of 10 ms bound the wait to about 10 s.
    for (int step = 0; step < 1000 && !back; ++step)
    {
        std::string log = Log();
        back = lostThenJoined(log, before, "#room1") && lostThenJoined(log, before, "#quorlist");
        if (!back)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(back) << Log();
    // The same nicknames start afresh.
    ZireZirPeer& chooser = Peer("ip302");
    EXPECT_EQ(LogOn(chooser, "quorlist", "QuorList", "Bob", Password("Bob")),
              "logon_accepted 1.0.0 \"Welcome, Bob\"");
    // The room shows no players, because Amy's session ended with the restart.
    EXPECT_EQ(WaitPrivate(chooser, "list_item bot"), "list_item bot 0 \"Test Room\" \"\" 127.0.0.1 " +
                                                         std::to_string(m_irc.Port()) +
                                                         " \"\" room1 \"\" ZZ1 1 \"Wait for players\" 0 0 0");
    // Nobody from before the restart is still addressed.
    EXPECT_EQ(Log().find("401 No such nick", before), std::string::npos) << Log();
}

TEST_F(HostOverIrc, PrivateMessagesFromOutsideTheChannelsAreCountedNotLogged)
{
    ZireZirPeer& stranger = Peer("ip401");
    const size_t before = Log().size();
    // 2000 lines of 300 'z' each alternate between ZZ1 and QuorList, 1000 to each, from a client
    // in neither channel.
    const int count = 2000;
    const std::string text = "chat \"" + std::string(300, 'z') + "\"";
    for (int i = 0; i < count; ++i)
    {
        stranger.Say(i % 2 ? "ZZ1" : "QuorList", text);
        // Reading now and then keeps the client's incoming side drained during the flood.
        if (i % 100 == 0)
            stranger.Pump();
    }
    // The bot hears the stranger's JOIN after every line it sent before.
    ASSERT_TRUE(stranger.Join("room1"));
    ASSERT_FALSE(WaitPrivate(stranger, "logon_now ").empty());
    std::string log = Log();
    // Under 2000 bytes for 2000 messages means they were not logged one per line.
    EXPECT_LT(log.size() - before, 2000u) << log.substr(before, 2000);
    EXPECT_EQ(log.find(std::string(300, 'z')), std::string::npos);
    // The count is told once a minute, and when the host stops.
    StopChildProcess(m_host);
    // -1 keeps TearDown from stopping the host again.
    m_host = -1;
    EXPECT_NE(Log().find("zirezir: " + std::to_string(count) + " private messages from non-members"),
              std::string::npos)
        << Log().substr(before);
}

TEST_F(HostOverIrc, AnswersKeepsUsageRecordsAndWritesItsStatus)
{
    ZireZirPeer& amy = Peer("ip501");
    EXPECT_EQ(LogOn(amy, "room1", "ZZ1", "Amy", Password("Amy")), "logon_accepted 1.0.0 \"Welcome, Amy\"");
    amy.Say("ZZ1", "start_play");
    EXPECT_FALSE(WaitPrivate(amy, "current_state").empty());
    amy.Say("ZZ1", "chat \"/dance\"");
    // An unknown chat command is answered with its name; only the start of the answer is fixed.
    EXPECT_EQ(WaitPrivate(amy, "chat ").rfind("chat \"Sorry, I don't know the command /dance. ", 0), 0u);
    // The \x01 in this record must not reach the usage log, as the expected line below shows.
    amy.Say("ZZ1", "command log_string \"QRM,4,1,\x01''x'', y\"");
    amy.Say("ZZ1", "command log_string \"QRM,5,1,2\"");

    // The records are in the usage log beside the host's log, one line each; the status file names the
    // room, its phase and Amy (with no address), rewritten within a few seconds.
    std::string usage, text;
    HostStatus status;
    bool seen = false;
    for (int step = 0; step < 800 && !seen; ++step)
    {
        for (auto& p : m_peers)
            p->Pump();
        std::ifstream in(m_folder + "/zirezir-usage.csv");
        std::stringstream lines;
        lines << in.rdbuf();
        usage = lines.str();
        std::string error;
        std::ifstream file(m_folder + "/status.txt");
        std::stringstream read;
        read << file.rdbuf();
        text = read.str();
        // Exactly two newlines means the file holds the two records and no other line. The status
        // file must also parse and hold one room with one player.
        seen = std::count(usage.begin(), usage.end(), '\n') == 2 && HostStatus::Parse(text, status, error) &&
               status.rooms.size() == 1 && status.rooms[0].players.size() == 1;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(seen) << usage << text;
    EXPECT_NE(usage.find(",\"#room1\",\"Amy\",\"QRM,4,1,''x'', y\"\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find(",\"#room1\",\"Amy\",\"QRM,5,1,2\"\n"), std::string::npos) << usage;
    EXPECT_EQ(status.server, "127.0.0.1:" + std::to_string(m_irc.Port()));
    EXPECT_TRUE(status.running);
    EXPECT_EQ(status.rooms[0].name, "Test Room");
    EXPECT_EQ(status.rooms[0].channel, "#room1");
    EXPECT_EQ(status.rooms[0].status, "Wait for players");
    EXPECT_EQ(status.rooms[0].phase, "waiting");
    EXPECT_EQ(status.rooms[0].players[0].user, "Amy");
    EXPECT_EQ(text.find("127.1."), std::string::npos) << "no connection's address";
    EXPECT_EQ(text.find(Password("Amy")), std::string::npos);
    struct stat info
    {
    };
    ASSERT_EQ(stat((m_folder + "/status.txt").c_str(), &info), 0);
    // Only the owner may read or write the status file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A stopping host says so.
    StopChildProcess(m_host);
    m_host = -1;
    std::ifstream file(m_folder + "/status.txt");
    std::stringstream read;
    read << file.rdbuf();
    std::string error;
    ASSERT_TRUE(HostStatus::Parse(read.str(), status, error)) << error;
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.rooms[0].status, "DEAD");
}
