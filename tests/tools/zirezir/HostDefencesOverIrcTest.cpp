// The host against hostile clients on a real ngircd: a password check's late answer for a member who left
// reaches nobody else, and the hosts channel is keyed and closed to outsiders, whose announcements never
// reach the game list.
#include "ChildProcess.h"
#include "GameClient/Game/LogonResponse.h"
#include "HostWords.h"
#include "HttpPeer.h"
#include "Ngircd.h"
#include "RoomAnnouncement.h"
#include "ZireZirPeer.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// The text of the first private message to peer (under whatever nickname it holds now) from its from-th
// line on that starts with prefix, or "".
std::string Private(const ZireZirPeer& peer, const std::string& prefix, size_t from = 0)
{
    const std::vector<ZireZirPeer::Line>& lines = peer.Lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].command == "PRIVMSG" && lines[i].target.rfind('#', 0) != 0 &&
            lines[i].text.rfind(prefix, 0) == 0)
            return lines[i].text;
    return "";
}

bool HasLine(const ZireZirPeer& peer, const std::string& command)
{
    for (const auto& l : peer.Lines())
        if (l.command == command)
            return true;
    return false;
}

// The client's logon line for the challenge in a logon_now text.
std::string LogonLine(const std::string& challenge, const std::string& user)
{
    long code = 0;
    HostWords(challenge).Number(1, code);
    return "logon \"" + user + "\" \"pw\" " +
           std::to_string(LogonResponse::Compute(static_cast<uint32_t>(code))) + " 1 0 25 25 7 9";
}

class HostDefences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-defences-XXXXXX";
        m_folder = mkdtemp(pattern);
        m_log = m_folder + "/zirezir.log";
        ASSERT_TRUE(m_irc.Start()) << m_irc.Error();
    }
    void TearDown() override
    {
        if (m_host > 0)
            StopChildProcess(m_host);
        m_irc.Stop();
        fs::remove_all(m_folder);
    }
    std::string Log() const
    {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Starts the host on the server with options and waits (bounded) until its log holds every ready line.
    bool StartHost(std::vector<std::string> options, const std::vector<std::string>& ready)
    {
        std::vector<std::string> arguments{ZIREZIR_PATH, "--irc-port", std::to_string(m_irc.Port()), "--log",
                                           m_log};
        arguments.insert(arguments.end(), options.begin(), options.end());
        m_host = StartChildProcess(arguments, m_folder + "/zirezir.out");
        for (int step = 0; step < 400 && m_host > 0; ++step)
        {
            std::string log = Log();
            bool all = true;
            for (const std::string& line : ready)
                all = all && log.find(line) != std::string::npos;
            if (all)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    // Steps the account server (when there is one) and pumps the peers until done() holds (bounded).
    static bool Until(HttpPeer* web, const std::vector<ZireZirPeer*>& peers,
                      const std::function<bool()>& done, int watchdogMs = 8000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
        while (std::chrono::steady_clock::now() < end)
        {
            if (web)
                web->Step();
            for (ZireZirPeer* p : peers)
                p->Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    Ngircd m_irc;
    std::string m_folder, m_log;
    pid_t m_host = -1;
};
} // namespace

TEST_F(HostDefences, AnAnswerForALeftJoinIsNotAppliedToTheNextHolderOfTheNickname)
{
    HttpPeer web;
    ASSERT_TRUE(StartHost(
        {"--web-port", std::to_string(web.Port()), "--room", "Test Room,room1,ZZ1,clean,0", "--no-list"},
        {"#room1: joined"}))
        << Log();
    // The first join's check is answered "accepted" once the second is under way; the second's "wrong
    // password" comes later still.
    auto late = [](const std::string& result, int ms) {
        HttpAnswer a{HttpPeer::Ok(result)};
        a.firstPiece = 1;
        a.pauseAfterFirstMs = ms;
        a.closeAfter = true;
        return a;
    };
    struct Case
    {
        const char* how;
        const char* first;
        const char* second; // nullptr: the first connection joins again itself
    } cases[] = {{"PART and join again", "ip101", nullptr},
                 {"NICK, and another takes the name", "ip201", "ip202"}};
    for (const Case& c : cases)
    {
        web.Add(late("Result=0", 2000));
        web.Add(late("Result=6", 4000));
        const size_t requests = web.Requests().size();
        ZireZirPeer first(c.first);
        ASSERT_TRUE(first.Connect(m_irc.Port()));
        std::unique_ptr<ZireZirPeer> other = c.second ? std::make_unique<ZireZirPeer>(c.second) : nullptr;
        std::vector<ZireZirPeer*> peers{&first};
        if (other)
        {
            ASSERT_TRUE(other->Connect(m_irc.Port()));
            peers.push_back(other.get());
        }

        ASSERT_TRUE(first.Join("room1"));
        ASSERT_TRUE(Until(&web, peers, [&] { return !Private(first, "logon_now").empty(); })) << c.how;
        first.Say("ZZ1", LogonLine(Private(first, "logon_now"), "Own"));
        ASSERT_TRUE(Until(&web, peers, [&] { return web.Requests().size() == requests + 1; })) << c.how;
        // The check names the player's host, so the account server counts failures per name and player.
        EXPECT_NE(web.Requests().back().find("&Player="), std::string::npos) << web.Requests().back();
        EXPECT_EQ(web.Requests().back().find("&Player=&"), std::string::npos) << web.Requests().back();

        ZireZirPeer* next = &first;
        size_t seen = first.Lines().size();
        if (!other)
        {
            first.Raw("PART #room1");
            ASSERT_TRUE(first.Join("room1"));
        }
        else
        {
            first.Raw(std::string("NICK ") + c.first + "x");
            ASSERT_TRUE(Until(&web, peers, [&] { return HasLine(first, "NICK"); })) << c.how;
            other->Raw(std::string("NICK ") + c.first);
            other->Raw("JOIN #room1");
            next = other.get();
            seen = 0;
        }
        ASSERT_TRUE(Until(&web, peers, [&] { return !Private(*next, "logon_now", seen).empty(); })) << c.how;
        next->Say("ZZ1", LogonLine(Private(*next, "logon_now", seen), "alice"));
        ASSERT_TRUE(Until(&web, peers,
                          [&] {
                              return !Private(*next, "logon_accepted", seen).empty() ||
                                     !Private(*next, "command leave_game_room", seen).empty();
                          }))
            << c.how << "\n"
            << Log();
        EXPECT_EQ(Private(*next, "logon_accepted", seen), "") << c.how;
        EXPECT_EQ(Private(*next, "command leave_game_room", seen), "command leave_game_room \"Bad logon.\"")
            << c.how;
        EXPECT_EQ(web.Requests().size(), requests + 2) << c.how;
    }
}

TEST_F(HostDefences, HostsChannelIsKeyedMembersOnlyAndOutsideAnnouncementsListNothing)
{
    std::string key = m_folder + "/hosts.key";
    std::ofstream(key) << "k3yForHostsOnly\n";
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(StartHost({"--room", "Near Room,near,ZZNear,clean,0", "--list-channel", "quorlist",
                           "--list-bot", "QuorList", "--hosts-channel", "quorhosts", "--hosts-key-file", key},
                          {"#quorhosts: QuorList joined", "#quorhosts: ZZNear joined"}))
        << Log();

    ZireZirPeer outsider("ip501");
    ASSERT_TRUE(outsider.Connect(m_irc.Port()));
    // +k: no way in without the key (475); +n: no word in from outside (404).
    outsider.Raw("JOIN #quorhosts");
    EXPECT_TRUE(Until(nullptr, {&outsider}, [&] { return HasLine(outsider, "475"); })) << Log();
    GameList::Room fake;
    fake.name = "Fake Room";
    fake.server = "10.6.6.6";
    fake.port = 6667;
    fake.channel = "fake";
    fake.botNick = "ZZFake";
    fake.status = "Wait for players";
    for (const std::string& line : RoomAnnouncement::Lines(fake))
        outsider.Say("#quorhosts", line);
    EXPECT_TRUE(Until(nullptr, {&outsider}, [&] { return HasLine(outsider, "404"); })) << Log();

    // A chooser's list holds the host's own room only.
    ZireZirPeer chooser("ip502");
    ASSERT_TRUE(chooser.Connect(m_irc.Port()));
    ASSERT_TRUE(chooser.Join("quorlist"));
    ASSERT_TRUE(Until(nullptr, {&chooser}, [&] { return !Private(chooser, "logon_now").empty(); }));
    chooser.Say("QuorList", LogonLine(Private(chooser, "logon_now"), "Zed"));
    ASSERT_TRUE(Until(nullptr, {&chooser}, [&] { return !Private(chooser, "end_list bot").empty(); }));
    std::string items;
    for (const auto& l : chooser.Lines())
        if (l.text.rfind("list_item bot", 0) == 0 || l.text.rfind("start_list bot", 0) == 0)
            items += l.text + "\n";
    EXPECT_NE(items.find("start_list bot 1"), std::string::npos) << items;
    EXPECT_NE(items.find("\"Near Room\""), std::string::npos) << items;
    EXPECT_EQ(items.find("Fake Room"), std::string::npos) << items;
    EXPECT_EQ(Log().find("k3yForHostsOnly"), std::string::npos);
}
