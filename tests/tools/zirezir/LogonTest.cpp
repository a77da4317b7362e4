// The logon handshake of a game room: the challenge, the checks and what an accepted player receives.
#include "HostTable.h"
#include "LogonChallenge.h"
#include "RoomGame.h"
#include <gtest/gtest.h>

namespace
{
// Each call gives fresh settings: a fixed seed so the room's random choices repeat between runs,
// and two ads so the download list has more than one item.
RoomGame::Settings Room()
{
    RoomGame::Settings s;
    s.roomName = "Test Room";
    s.channel = "room1";
    s.botNick = "ZZ1";
    s.ads = {{"ad1.qad", "First Ad", 5000}, {"ad2.qad", "Second Ad", 7000}};
    s.seed = 7;
    return s;
}
} // namespace

// Draws 2000 codes from a generator seeded with 3, so a failing code comes back on every run; each
// code must keep its top bit clear and must not repeat its low 16 bits in its high 16.
TEST(HostLogon, ChallengeCodesHaveUnequalHalvesAndStayBelowTwoToThe31)
{
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i)
    {
        uint32_t code = LogonChallenge::NewCode(random);
        EXPECT_LT(code, 0x80000000u);
        // The high half is code >> 16 and the low half is code & 0xFFFF; 0x00050005 would fail
        // here, while 0x00050006 would pass.
        EXPECT_NE(code >> 16, code & 0xFFFFu);
    }
}

TEST(HostLogon, AcceptedPlayerGetsSponsorAdAndDownloadList)
{
    RoomGame room(Room());
    HostTable t(room);
    t.LogOn("ip101", "Amy");
    // The first line is the logon_now challenge, whose code is random, so the expected list copies
    // it and only its prefix is checked below; the download list that follows counts two ads and
    // numbers them from 0.
    EXPECT_EQ(t.To("ip101"),
              (std::vector<std::string>{t.To("ip101")[0], "logon_accepted 1.0.0 \"Welcome, Amy\"",
                                        "sponsor_ad ad1.qad \"First Ad\" 5000", "start_list download_ad 2",
                                        "list_item download_ad 0 ad1.qad \"First Ad\" 5000",
                                        "list_item download_ad 1 ad2.qad \"Second Ad\" 7000",
                                        "end_list download_ad"}));
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(t.To("ip101")[0].rfind("logon_now ", 0), 0u);
}

TEST(HostLogon, RejectionsTable)
{
    struct Case
    {
        const char* what;
        std::string user;
        int delta; // added to the right response
        const char* expected;
    } cases[] = {
        {"bad response", "Bob", 1, "command leave_game_room \"Bad logon.\""},
        {"same user twice", "amy", 0, "command leave_game_room \"User amy is already logged on.\""},
        {"empty name", "", 0, "command leave_game_room \"Bad logon.\""},
        {"name with a control character",
         "Bo\x01"
         "b",
         0, "command leave_game_room \"Bad logon.\""},
        {"name too long", std::string(40, 'n'), 0, "command leave_game_room \"Bad logon.\""},
    };
    // Every case gets its own room with Amy already logged on, which gives the duplicate case
    // (sent as lowercase "amy") a name to collide with and lets each case expect exactly one
    // logged-on player.
    for (const Case& c : cases)
    {
        RoomGame room(Room());
        HostTable t(room);
        t.LogOn("ip101", "Amy");
        uint32_t code = t.Join("ip102");
        // The line answers the code this join received, plus delta; a delta of 1 makes the
        // response wrong.
        t.Say("ip102", HostTable::LogonLine(c.user, code, c.delta));
        ASSERT_FALSE(t.To("ip102").empty()) << c.what;
        EXPECT_EQ(t.To("ip102").back(), c.expected) << c.what;
        // Only Amy counts: a refused logon adds no player.
        EXPECT_EQ(room.LoggedOnCount(), 1u) << c.what;
        // A second logon on the same challenge is not read.
        size_t before = t.lines.size();
        t.Say("ip102", HostTable::LogonLine("Other", code));
        // Comparing the total line count shows that nothing was sent to anyone, not just to ip102.
        EXPECT_EQ(t.lines.size(), before) << c.what;
    }
}

TEST(HostLogon, FifteenthPlayerFindsTheRoomFull)
{
    RoomGame room(Room());
    HostTable t(room);
    // Nicks ip200 to ip213 and names P0 to P13 are all distinct, so only the room's limit can
    // refuse the next player.
    for (int i = 0; i < 14; ++i)
        t.LogOn("ip" + std::to_string(200 + i), "P" + std::to_string(i));
    EXPECT_EQ(room.LoggedOnCount(), 14u);
    t.LogOn("ip300", "Late");
    EXPECT_EQ(t.To("ip300").back(), "command leave_game_room \"Sorry, this game room is full.\"");
    // The refused fifteenth player is not counted, so the room stays at 14.
    EXPECT_EQ(room.LoggedOnCount(), 14u);
}

TEST(HostLogon, PasswordCheckDecidesAndTimesOut)
{
    RoomGame room(Room());
    std::vector<std::string> asked;
    // The hook only records who was asked and leaves every check pending until the test calls
    // PasswordResult; HostTable logs on with the password "secret".
    room.checkPassword = [&](const HostChannel::Member& m, const std::string& password) {
        asked.push_back(m.nick + "/" + m.user + "/" + password);
    };
    HostTable t(room);
    t.LogOn("ip101", "Amy");
    t.LogOn("ip102", "Bob");
    t.LogOn("ip103", "Cat");
    // One check per logon, in logon order, each named by nick, user and password.
    EXPECT_EQ(asked, (std::vector<std::string>{"ip101/Amy/secret", "ip102/Bob/secret", "ip103/Cat/secret"}));
    // A result of 0 accepts and 6 refuses; Take then collects the lines those results queued.
    room.PasswordResult(t.Token("ip101"), 0, t.now);
    room.PasswordResult(t.Token("ip102"), 6, t.now);
    t.Take();
    EXPECT_EQ(t.To("ip101")[1], "logon_accepted 1.0.0 \"Welcome, Amy\"");
    EXPECT_EQ(t.To("ip102").back(), "command leave_game_room \"Bad logon.\"");
    // No answer within 10 s: try again later; a late answer changes nothing.
    const std::string later =
        "command leave_game_room \"The account server did not answer. Please try again later.\"";
    // One millisecond before the watchdog fires, ip103 still holds only its challenge line; the
    // next millisecond brings the time-out.
    t.Advance(HostChannel::cPasswordWatchdogMs - 1);
    EXPECT_EQ(t.To("ip103").size(), 1u);
    t.Advance(1);
    EXPECT_EQ(t.To("ip103").back(), later);
    // ip103 has already timed out, so this accepting answer leaves the time-out as its last line.
    room.PasswordResult(t.Token("ip103"), 0, t.now);
    t.Take();
    EXPECT_EQ(t.To("ip103").back(), later);

    // A second connection naming a logged-on player with a wrong password leaves the first in the room.
    t.LogOn("ip104", "Amy");
    EXPECT_EQ(t.To("ip104").back(), "command leave_game_room \"User Amy is already logged on.\"");
    // The refused second connection must not displace the first: ip101 stays logged on.
    ASSERT_NE(room.Find("ip101"), nullptr);
    EXPECT_EQ(room.Find("ip101")->stage, HostChannel::eLoggedOn);
}

TEST(HostLogon, FiveFailuresInAMinuteRefuseWithoutACheck)
{
    RoomGame room(Room());
    int checks = 0;
    room.checkPassword = [&](const HostChannel::Member&, const std::string&) { ++checks; };
    HostTable t(room);
    for (int i = 0; i < 5; ++i)
    {
        // Five refusals for Amy from ip400 to ip404, one second apart, fall at 0 to 4000 ms after
        // the first, and the clock ends 5000 ms past it.
        std::string nick = "ip" + std::to_string(400 + i);
        t.LogOn(nick, "Amy");
        room.PasswordResult(t.Token(nick), 6, t.now);
        t.Advance(1000);
    }
    EXPECT_EQ(checks, 5);
    // AMY counts as the same name as Amy: the check count stays 5 and this logon is refused
    // without asking.
    t.LogOn("ip500", "AMY");
    EXPECT_EQ(checks, 5);
    EXPECT_EQ(t.To("ip500").back(), "command leave_game_room \"Bad logon.\"");
    // A minute after the first failure the name may try again.
    t.Advance(HostChannel::cFailureWindowMs);
    // Now is the window plus 5000 ms past the first failure and the window plus 1000 ms past the
    // last, so all five have expired and the check is asked again.
    t.LogOn("ip501", "Amy");
    EXPECT_EQ(checks, 6);
}

TEST(HostLogon, AnAnswerIsForTheJoinThatAskedNotForTheNickname)
{
    // The first connection leaves while its check runs (PART, QUIT, KICK or a NICK change all leave the
    // room); a second connection takes the nickname, joins and logs on as another user.
    struct Case
    {
        const char* how;
        bool anotherJoinsBetween;
    } cases[] = {{"leaves and the name joins again", false},
                 {"renames away and another connection takes the name", true}};
    for (const Case& c : cases)
    {
        RoomGame room(Room());
        std::vector<uint64_t> tokens;
        // Each check's token is kept so the test can answer a particular join rather than a
        // nickname.
        room.checkPassword = [&](const HostChannel::Member& m, const std::string&) {
            tokens.push_back(m.token);
        };
        HostTable t(room);
        t.LogOn("N", "Own");
        ASSERT_EQ(tokens.size(), 1u) << c.how;
        // Leaving while the check runs drops it: the token is no longer pending.
        room.Leave("N", t.now);
        EXPECT_FALSE(room.CheckPending(tokens[0])) << c.how;
        if (c.anotherJoinsBetween)
        {
            // In the second case another connection passes through the room before N comes back.
            t.Join("M");
            room.Leave("M", t.now);
        }
        t.LogOn("N", "alice");
        ASSERT_EQ(tokens.size(), 2u) << c.how;
        // The first join's answer accepts, but it arrives after that join left; it must not log on
        // alice, who now holds the nickname N.
        room.PasswordResult(tokens[0], 0, t.now);
        t.Take();
        for (const std::string& line : t.To("N"))
            EXPECT_EQ(line.rfind("logon_accepted", 0), std::string::npos) << c.how << ": " << line;
        // alice is still waiting on her own check.
        EXPECT_EQ(room.Find("N")->stage, HostChannel::eChecking) << c.how;
        // alice's own answer still decides.
        room.PasswordResult(tokens[1], 6, t.now);
        t.Take();
        EXPECT_EQ(t.To("N").back(), "command leave_game_room \"Bad logon.\"") << c.how;
    }
}

TEST(HostLogon, FailuresCountPerNameAndHostAndOnlyRealRefusals)
{
    RoomGame room(Room());
    int checks = 0;
    room.checkPassword = [&](const HostChannel::Member&, const std::string&) { ++checks; };
    HostTable t(room);
    // cFailureLimit refusals for alice, all from guesser.lan.
    for (int i = 0; i < HostChannel::cFailureLimit; ++i)
    {
        std::string nick = "ip" + std::to_string(600 + i);
        t.LogOn(nick, "alice", "guesser.lan");
        room.PasswordResult(t.Token(nick), 6, t.now);
    }
    // The next try from guesser.lan is refused without a check, so checks stays at the limit.
    t.LogOn("ip610", "alice", "guesser.lan");
    EXPECT_EQ(checks, HostChannel::cFailureLimit);
    // The guesser's failures do not refuse alice from her own machine.
    t.LogOn("ip611", "alice", "alice.lan");
    EXPECT_EQ(checks, HostChannel::cFailureLimit + 1);
    room.PasswordResult(t.Token("ip611"), 0, t.now);
    t.Take();
    ASSERT_GE(t.To("ip611").size(), 2u);
    EXPECT_EQ(t.To("ip611")[1], "logon_accepted 1.0.0 \"Welcome, alice\"");

    // No answer, by the watchdog or from the request, records nothing.
    const std::string later =
        "command leave_game_room \"The account server did not answer. Please try again later.\"";
    struct Case
    {
        const char* how;
        bool watchdog;
    } cases[] = {{"time-out", true}, {"no answer", false}};
    for (const Case& c : cases)
    {
        RoomGame quiet(Room());
        int asked = 0;
        quiet.checkPassword = [&](const HostChannel::Member&, const std::string&) { ++asked; };
        HostTable q(quiet);
        // One more logon than the limit, each left unanswered; if no-answers counted as failures,
        // the last logon would be refused without a check and asked would stop at the limit.
        for (int i = 0; i <= HostChannel::cFailureLimit; ++i)
        {
            std::string nick = "ip" + std::to_string(700 + i);
            q.LogOn(nick, "bob", "bob.lan");
            if (c.watchdog)
                q.Advance(HostChannel::cPasswordWatchdogMs);
            else
                quiet.PasswordResult(q.Token(nick), -1, q.now);
            q.Take();
            EXPECT_EQ(q.To(nick).back(), later) << c.how;
        }
        EXPECT_EQ(asked, HostChannel::cFailureLimit + 1) << c.how;
        EXPECT_EQ(quiet.FailureRecords(), 0u) << c.how;
    }

    // Old failures are pruned once a window has passed.
    EXPECT_EQ(room.FailureRecords(), 1u);
    t.Advance(HostChannel::cFailureWindowMs);
    t.LogOn("ip620", "carl", "carl.lan");
    room.PasswordResult(t.Token("ip620"), 6, t.now);
    // carl's new refusal is recorded and alice's expired record is pruned, so the count stays at
    // 1.
    EXPECT_EQ(room.FailureRecords(), 1u);
}
