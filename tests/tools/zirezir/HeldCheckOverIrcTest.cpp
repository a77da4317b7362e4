// A password check in flight when its member leaves, on a real ngircd with an account server that answers
// late: the answer for the old join is not applied to whoever holds the nickname next.
#include "ChildProcess.h"
#include "GameClient/Game/LogonResponse.h"
#include "HostWords.h"
#include "HttpPeer.h"
#include "Ngircd.h"
#include "ZireZirPeer.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace
{
namespace fs = std::filesystem;

// Returns the whole file, or an empty string if it cannot be opened; this lets the log be polled
// before it exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Steps the account server and pumps the peers until done() holds (bounded).
bool Until(HttpPeer& web, const std::vector<ZireZirPeer*>& peers, const std::function<bool()>& done,
           int watchdogMs = 8000)
{
    // In each cycle of about 5 ms, the account server takes one step and every peer is pumped
    // before done is checked; the result is false if the watchdog runs out first.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(watchdogMs);
    while (std::chrono::steady_clock::now() < end)
    {
        web.Step();
        for (ZireZirPeer* p : peers)
            p->Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The first private text to peer (under whatever nickname it holds) from its from-th line on that starts with
// prefix, or "".
std::string Private(const ZireZirPeer& peer, const std::string& prefix, size_t from = 0)
{
    // A line counts as private when it is a PRIVMSG whose target does not start with '#'.
    const std::vector<ZireZirPeer::Line>& lines = peer.Lines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].command == "PRIVMSG" && lines[i].target.rfind('#', 0) != 0 &&
            lines[i].text.rfind(prefix, 0) == 0)
            return lines[i].text;
    return "";
}

std::string LogonLine(const std::string& challenge, const std::string& user)
{
    long code = 0;
    // The challenge number is word 1 of the logon_now line; the reply includes its computed
    // response.
    HostWords(challenge).Number(1, code);
    return "logon \"" + user + "\" \"pw\" " +
           std::to_string(LogonResponse::Compute(static_cast<uint32_t>(code))) + " 1 0 25 25 7 9";
}
} // namespace

TEST(HeldCheckOverIrc, AnAnswerForALeftJoinIsNotAppliedToTheNextHolderOfTheNickname)
{
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/quor-held-XXXXXX";
    std::string folder = mkdtemp(pattern);
    Ngircd irc;
    ASSERT_TRUE(irc.Start()) << irc.Error();
    HttpPeer web;
    std::string log = folder + "/zirezir.log";
    // Starts the host on this ngircd and account server with one room and no game list; it writes
    // its log to the folder and its output to zirezir.out.
    pid_t host = StartChildProcess({ZIREZIR_PATH, "--irc-port", std::to_string(irc.Port()), "--web-port",
                                    std::to_string(web.Port()), "--room", "Test Room,room1,ZZ1,clean,0",
                                    "--no-list", "--log", log},
                                   folder + "/zirezir.out");
    ASSERT_GT(host, 0);
    bool ready = false;
    // Polls the log up to 400 times at 25 ms intervals, about ten seconds, until the room's join
    // is logged.
    for (int step = 0; step < 400 && !ready; ++step)
    {
        ready = ReadFile(log).find("#room1: joined") != std::string::npos;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_TRUE(ready) << ReadFile(log);

    // The first join's check is answered "accepted" once the second is under way; the second's "wrong
    // password" comes later still.
    auto late = [](const std::string& result, int ms) {
        HttpAnswer a{HttpPeer::Ok(result)};
        // The answer is held back by a pause of ms after its first piece, and the connection is
        // closed after it.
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
        // Answers are queued per case in request order, and the request count is noted first, so
        // later checks count only this case's requests.
        web.Add(late("Result=0", 2000));
        web.Add(late("Result=6", 4000));
        const size_t requests = web.Requests().size();
        ZireZirPeer first(c.first);
        ASSERT_TRUE(first.Connect(irc.Port()));
        std::unique_ptr<ZireZirPeer> other = c.second ? std::make_unique<ZireZirPeer>(c.second) : nullptr;
        std::vector<ZireZirPeer*> peers{&first};
        if (other)
        {
            ASSERT_TRUE(other->Connect(irc.Port()));
            peers.push_back(other.get());
        }

        ASSERT_TRUE(first.Join("room1"));
        ASSERT_TRUE(Until(web, peers, [&] { return !Private(first, "logon_now").empty(); })) << c.how;
        first.Say("ZZ1", LogonLine(Private(first, "logon_now"), "Own"));
        // Waiting for exactly one new request ensures that the first join's check is in flight
        // before the member leaves.
        ASSERT_TRUE(Until(web, peers, [&] { return web.Requests().size() == requests + 1; })) << c.how;

        ZireZirPeer* next = &first;
        // seen marks where the second join's lines begin; a fresh second peer starts from 0.
        size_t seen = first.Lines().size();
        if (!other)
        {
            first.Raw("PART #room1");
            ASSERT_TRUE(first.Join("room1"));
        }
        else
        {
            // The first connection renames itself to its nickname plus "x", and the test waits
            // until the rename is echoed, so the old nickname is free before the other peer takes
            // it.
            first.Raw(std::string("NICK ") + c.first + "x");
            ASSERT_TRUE(Until(web, peers, [&] {
                for (const auto& l : first.Lines())
                    if (l.command == "NICK")
                        return true;
                return false;
            })) << c.how;
            other->Raw(std::string("NICK ") + c.first);
            other->Raw("JOIN #room1");
            next = other.get();
            seen = 0;
        }
        ASSERT_TRUE(Until(web, peers, [&] { return !Private(*next, "logon_now", seen).empty(); })) << c.how;
        next->Say("ZZ1", LogonLine(Private(*next, "logon_now", seen), "alice"));
        ASSERT_TRUE(Until(web, peers,
                          [&] {
                              return !Private(*next, "logon_accepted", seen).empty() ||
                                     !Private(*next, "command leave_game_room", seen).empty();
                          }))
            << c.how << "\n"
            << ReadFile(log);
        EXPECT_EQ(Private(*next, "logon_accepted", seen), "") << c.how;
        // Only the second check's own "wrong password" result applies, which removes the new
        // holder.
        EXPECT_EQ(Private(*next, "command leave_game_room", seen), "command leave_game_room \"Bad logon.\"")
            << c.how;
        // Exactly two checks are made per case, one for each join.
        EXPECT_EQ(web.Requests().size(), requests + 2) << c.how;
    }
    // Stops the host before ngircd and removes the temporary folder with its log.
    StopChildProcess(host);
    irc.Stop();
    fs::remove_all(folder);
}
