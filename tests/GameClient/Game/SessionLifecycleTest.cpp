// The session's state machine without a network: refusals in the wrong state, time-outs by state, the
// ZireZir being kicked, the master/slave rules and the usage log records.
#include "FakeClock.h"
#include "GameClient/Game/PhraseCheck.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "LoopStep.h"
#include "RoomSessionDriver.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// A session with no network: RoomSessionDriver drives a master under a SessionRoot. clock and
// trace are declared before session, so they are built before it and destroyed after it.
class Lifecycle : public ::testing::Test
{
protected:
    FakeClock clock;
    TraceCapture trace;
    SessionRoot root;
    std::unique_ptr<RoomSessionDriver> session = std::make_unique<RoomSessionDriver>(&root);

    // Marks the event as coming from the root, the master's parent, before posting it to the
    // master.
    void Post(uint32_t type)
    {
        Event e(type);
        e.SetSource(&root);
        session->Master()->Post(e);
    }
};
} // namespace

// Each case brings a fresh session into one state; wait - 1 ms passes quietly, and 2 ms more, wait
// + 1 in all, raises code 25 with the case's error. For joining that is 29999 ms, then 30001 ms.
TEST_F(Lifecycle, TimeOutsByState)
{
    struct
    {
        const char* name;
        std::function<bool(RoomSessionDriver&)> reach;
        uint32_t wait;
        const char* error;
    } cases[] = {
        {"starting",
         [](RoomSessionDriver& s) {
             s.Master()->Post(Event(ET_Startup));
             return s.Pass() == 0;
         },
         70000, "ERROR: Quor Game Service timed out while starting up."},
        {"joining",
         [](RoomSessionDriver& s) {
             s.JoinRoom();
             return QuorGameService::GetState() == 5;
         },
         30000, "ERROR: Quor Game Service timed out while waiting to log onto the game room."},
        {"logon sent",
         [](RoomSessionDriver& s) {
             s.JoinRoom();
             s.Message("logon_now 5 hi");
             return s.Pass() == 0 && QuorGameService::GetState() == 6;
         },
         70000, "ERROR: Quor Game Service timed out while logging onto the game room."},
        {"logging off",
         [](RoomSessionDriver& s) {
             s.Play();
             s.Master()->Post(Event(ET_LogOffOfGameRoom));
             return s.Pass() == 0 && QuorGameService::GetState() == 8;
         },
         70000, "ERROR: Quor Game Service timed out while logging off of the game room."},
        {"leaving",
         [](RoomSessionDriver& s) {
             s.LogOn();
             s.Master()->Post(Event(ET_LogOffOfGameRoom));
             return s.Pass() == 0 && QuorGameService::GetState() == 9;
         },
         70000, "ERROR: Quor Game Service timed out while leaving the IRC channel."},
        {"shutting down",
         [](RoomSessionDriver& s) {
             s.Start();
             s.Master()->Post(Event(ET_Shutdown));
             return s.Pass() == 0 && QuorGameService::GetState() == 0;
         },
         70000, "ERROR: Quor Game Service timed out while shutting down."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new driver and a cleared trace for each case, so one case's state and messages cannot
        // leak into the next.
        session.reset();
        session = std::make_unique<RoomSessionDriver>(&root);
        trace.Clear();
        ASSERT_TRUE(c.reach(*session));
        clock.Advance(c.wait - 1);
        EXPECT_EQ(session->Pass(), 0);
        clock.Advance(2);
        EXPECT_EQ(session->Pass(), 25);
        EXPECT_TRUE(trace.Contains(c.error));
    }
    // The joining state itself (no join answer yet) has its own text.
    session.reset();
    session = std::make_unique<RoomSessionDriver>(&root);
    ASSERT_TRUE(session->Start());
    // The join request is sent after startup, and nothing answers it, so the session stays in the
    // state before the join answer.
    Event logon(ET_LogOntoGameRoom);
    uint8_t room[454] = {};
    logon.SetParam(0, room, 454);
    session->Master()->Post(logon);
    session->Pass();
    // 70001 ms is one past the 70000 ms limit used for this state.
    clock.Advance(70001);
    EXPECT_EQ(session->Pass(), 25);
    EXPECT_TRUE(trace.Contains("ERROR: Quor Game Service timed out while joining the IRC channel."));
}

// Each action should end in the given code and, where a text is given, leave it in the trace. A
// nullptr text checks only the code.
TEST_F(Lifecycle, EventsInTheWrongStateAreFatal)
{
    struct
    {
        const char* name;
        std::function<void(RoomSessionDriver&)> act;
        int16_t code;
        const char* error;
    } cases[] = {
        {"start playing before logon",
         [](RoomSessionDriver& s) {
             s.Start();
             s.Master()->Post(Event(ET_StartPlaying));
         },
         25, "ERROR: QuorGameService can't start playing game yet."},
        {"log off while not logged on",
         [](RoomSessionDriver& s) {
             s.Start();
             s.Master()->Post(Event(ET_LogOffOfGameRoom));
         },
         25, "ERROR: QuorGameService can't log off of game room now."},
        {"room before start", [](RoomSessionDriver& s) { s.Master()->Post(Event(ET_LogOntoGameRoom)); }, 25,
         "ERROR: QuorGameService can't log onto game room now."},
        {"start twice",
         [](RoomSessionDriver& s) {
             s.Start();
             s.Master()->Post(Event(ET_Startup));
         },
         25, "ERROR: QuorGameService can't startup now."},
        {"start answer twice",
         [](RoomSessionDriver& s) {
             s.Start();
             s.FromIRC(ET_StartupDone);
         },
         25, "ERROR: QuorGameService unexpectedly got an ET_StartupDone event."},
        {"join answer unasked",
         [](RoomSessionDriver& s) {
             s.Start();
             s.FromIRC(ET_IRCJoinChannelDone);
         },
         25, "ERROR: QuorGameService unexpectedly got a Join Channel Done event from the IRC Client."},
        {"logon accepted unasked",
         [](RoomSessionDriver& s) {
             s.JoinRoom();
             s.Message("logon_accepted 1 x");
         },
         25, "ERROR: QuorGameService unexpectedly got a Logon Accepted event from the server."},
        {"leave answer unasked",
         [](RoomSessionDriver& s) {
             s.LogOn();
             s.FromIRC(ET_IRCLeaveChannelDone);
         },
         25, "ERROR: QuorGameService unexpectedly got an IRC Leave Channel Done event."},
        {"unknown response kind",
         [](RoomSessionDriver& s) {
             s.Play();
             Event e(ET_QuorResponse);
             e.SetParam(0, int32_t{9});
             s.Master()->Post(e);
         },
         25, "ERROR: Unknown quor response type."},
        {"unknown bot command",
         [](RoomSessionDriver& s) {
             s.Play();
             Event e(ET_BotCommand);
             e.SetParam(0, int32_t{5});
             s.Master()->Post(e);
         },
         0, "ERROR: Unknown bot command."},
        {"ZireZir kicked",
         [](RoomSessionDriver& s) {
             s.Play();
             Event e(ET_IRCMessage);
             e.SetParam(0, "op");
             e.SetParam(1, uint16_t{7});
             e.SetParam(2, "zirezir");
             e.SetParam(3, "offline");
             e.SetParam(4, ":bye now");
             s.FromIRC(e);
         },
         25, "ERROR: The ZireZir has unexpectedly been Kicked. (:bye now)"},
        {"another player kicked",
         [](RoomSessionDriver& s) {
             s.Play();
             Event e(ET_IRCMessage);
             e.SetParam(0, "op");
             e.SetParam(1, uint16_t{7});
             e.SetParam(2, "bob");
             e.SetParam(3, "offline");
             e.SetParam(4, ":bye");
             s.FromIRC(e);
         },
         0, nullptr},
        {"another player parts",
         [](RoomSessionDriver& s) {
             s.Play();
             Event e(ET_IRCMessage);
             e.SetParam(0, "bob");
             e.SetParam(1, uint16_t{6});
             e.SetParam(2, "offline");
             s.FromIRC(e);
         },
         0, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        session.reset();
        session = std::make_unique<RoomSessionDriver>(&root);
        trace.Clear();
        // A code raised while the action runs is caught here; if none is raised, one Pass handles
        // what the action posted and its code is used instead.
        int16_t code = xProtected([&] { c.act(*session); });
        if (code == 0)
            code = session->Pass();
        EXPECT_EQ(code, c.code);
        if (c.error)
        {
            EXPECT_TRUE(trace.Contains(c.error));
        }
    }
}

// Both startup and shutdown answer the root only after the IRC client has answered the master.
TEST_F(Lifecycle, StartAndShutdownAnswerTheParentAfterTheIRCClient)
{
    ASSERT_TRUE(session->Start());
    EXPECT_EQ(root.Count(ET_StartupDone), 1);
    Post(ET_Shutdown);
    // The master has begun shutting down, but the root gets no answer until the IRC client's
    // ShutdownDone arrives.
    session->Pass();
    EXPECT_EQ(QuorGameService::GetState(), 0);
    EXPECT_EQ(root.Count(ET_ShutdownDone), 0);
    // A join answer while shutting down is ignored.
    session->FromIRC(ET_IRCJoinChannelDone);
    EXPECT_EQ(session->Pass(), 0);
    EXPECT_TRUE(
        trace.Contains("QuorGameService: Ignoring \"Join IRC Channel Done\" event while shutting down."));
    session->FromIRC(ET_ShutdownDone);
    EXPECT_EQ(session->Pass(), 0);
    EXPECT_EQ(QuorGameService::GetState(), 1);
    EXPECT_EQ(root.Count(ET_ShutdownDone), 1);
}

TEST_F(Lifecycle, LogOffWhilePlayingWaitsForTheRemoval)
{
    ASSERT_TRUE(session->Play("start_game"));
    // Lines sent before the logoff are discarded so only later ones matter.
    session->TakeSentLines();
    Post(ET_LogOffOfGameRoom);
    session->Pass();
    EXPECT_EQ(QuorGameService::GetState(), 8);
    // Another player's removal, or the own nickname in another letter case, is not the answer.
    session->Message("player remove bob");
    session->Message(std::string("player remove ") + "IP" + (session->Nickname() + 2));
    session->Pass();
    EXPECT_EQ(QuorGameService::GetState(), 8);
    session->Message(std::string("player remove ") + session->Nickname());
    session->Pass();
    // The own removal moves the session on, and the player database is emptied.
    EXPECT_EQ(QuorGameService::GetState(), 9);
    EXPECT_EQ(PlayerDBService::GetPlayerCount(), 0);
    session->FromIRC(ET_IRCLeaveChannelDone);
    session->Pass();
    EXPECT_EQ(QuorGameService::GetState(), 3);
    EXPECT_EQ(root.Count(ET_LogOffOfGameRoomDone), 1);
    EXPECT_FALSE(QuorGameService::GetSessionState().playing);
    EXPECT_FALSE(QuorGameService::GetSessionState().loggedOn);
}

TEST_F(Lifecycle, MasterAndSlaveRules)
{
    // A bare handler, so slaves can be created under a parent other than the master's.
    struct Holder : EventHandler
    {
        Holder(EventHandler* p) : EventHandler(p) {}
    } owner(&root);
    // Each rule below also counts as an assertion failure, checked at the end against this count.
    long before = xAssertFailureCount();
    {
        QuorGameService second(&root, true);
        EXPECT_TRUE(trace.Contains("ERROR: QuorGameService master already instantiated."));
    }
    // The class pointer went with the second master; put the first one back.
    session.reset();
    {
        QuorGameService orphan(&owner, false);
        EXPECT_TRUE(trace.Contains("ERROR: QuorGameService master not instantiated."));
    }
    session = std::make_unique<RoomSessionDriver>(&root);
    // The player database holds one slave; nineteen more fit.
    std::vector<std::unique_ptr<QuorGameService>> slaves;
    // Twenty slaves in all, counting the one the player database holds, are accepted without the
    // too-many error; the next one below is refused.
    for (int i = 0; i < 19; ++i)
        slaves.push_back(std::make_unique<QuorGameService>(&owner, false));
    EXPECT_FALSE(trace.Contains("too many"));
    auto extra = std::make_unique<QuorGameService>(&owner, false);
    EXPECT_TRUE(trace.Contains("ERROR: QuorGameService::AddSlave() added too many slaves."));
    // The second startup and a shutdown before any startup are each reported.
    owner.SendTo(slaves[0].get(), ET_Startup);
    owner.SendTo(slaves[0].get(), ET_Startup);
    EXPECT_TRUE(trace.Contains("***** Attention ******: Quor Game Service slave started up more than once."));
    owner.SendTo(slaves[1].get(), ET_Shutdown);
    EXPECT_TRUE(trace.Contains("***** Attention ******: Quor Game Service slave shutdown before startup."));
    EXPECT_GT(xAssertFailureCount(), before);
    slaves.clear();
    extra.reset();
}

TEST_F(Lifecycle, UsageLogRecords)
{
    ASSERT_TRUE(session->Play("start_game"));
    // Sent lines come back prefixed by their target, here the ZireZir.
    const std::string bot = "ZireZir: command log_string \"QRM,";
    // Switched off: nothing is sent.
    session->TakeSentLines();
    QuorGameService::LogAdPlayed("ad1", 15400);
    QuorGameService::LogFaceoffResult(2, 7);
    EXPECT_TRUE(session->TakeSentLines().empty());

    // Log records are only sent once this is on.
    session->Data().validateLogon = true;
    struct
    {
        std::function<void()> act;
        std::vector<std::string> sent;
    } cases[] = {
        {[] { QuorGameService::LogAdPlayed("ad1", 15400); }, {bot + "2,2,77,42,500,ad1,15\""}},
        {[] { QuorGameService::LogAdPlayed("ad2", -5); }, {bot + "2,2,77,42,500,ad2,0\""}},
        {[] { QuorGameService::LogFaceoffResult(1, 7); }, {bot + "8,1,77,42,500,1\""}},
        {[] { QuorGameService::LogFaceoffResult(3, 7); },
         {bot + "8,1,77,42,500,3\"", bot + "9,1,77,42,500,7\""}},
        {[] { QuorGameService::LogFaceoffResult(6, 7); }, {bot + "8,1,77,42,500,6\""}},
        {[] { QuorGameService::LogSessionEnd(); }, {bot + "11,1,77,42,500\""}},
    };
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_EQ(session->TakeSentLines(), c.sent);
    }
    EXPECT_TRUE(trace.Contains("ERROR: Unknown faceoff state."));

    // A composition round, its first answer, and a new game.
    session->Message("start_comp_round 60000 50000 1 ABC Cat");
    session->Pass();
    for (const char* text : {"apple banana cherry", "again"})
    {
        Event answer(ET_QuorResponse);
        answer.SetParam(0, int32_t{1});
        answer.SetParam(1, uint32_t{500});
        answer.SetParam(2, uint16_t{1});
        answer.SetParam(3, text);
        session->Master()->Post(answer);
    }
    session->Message("start_game 1000 501 0");
    session->Pass();
    std::string own = session->Nickname();
    // Each answer is preceded by its own log record, and a new game sends two records before
    // anything else.
    EXPECT_EQ(session->TakeSentLines(),
              (std::vector<std::string>{bot + "5,1,77,42,500\"",
                                        "ZireZir: response answer 500 " + own + " 1 \"apple banana cherry\"",
                                        bot + "6,1,77,42,500\"",
                                        "ZireZir: response answer 500 " + own + " 1 \"again\"",
                                        bot + "10,1,77,42,500,1\"", bot + "4,1,77,42,501,9,1\""}));
}

TEST_F(Lifecycle, LanguageCheckOnlyInCleanRooms)
{
    // A filter that objects to "darn".
    struct Filter : PhraseCheck
    {
        void FindObjectionableWord(const char* text, char* out, size_t size) override
        {
            // Writes "darn" when the text contains it and an empty string otherwise, always within
            // size.
            std::snprintf(out, size, "%s", std::strstr(text, "darn") ? "darn" : "");
        }
    } filter;
    // The buffer starts filled, so the checks show that CheckLanguage clears it.
    char word[16] = "junk";
    // JoinRoom(1) enters a clean room; JoinRoom(0) below enters one that is not.
    ASSERT_TRUE(session->JoinRoom(1));
    EXPECT_EQ(QuorGameService::IsCleanRoom(), 1);
    // Without a filter every phrase passes.
    EXPECT_EQ(QuorGameService::CheckLanguage("darn it", word, sizeof word), 1);
    EXPECT_STREQ(word, "");
    QuorGameService::SetPhraseCheck(&filter);
    QuorGameService::CheckLanguage("darn it", word, sizeof word);
    EXPECT_STREQ(word, "darn");
    QuorGameService::CheckLanguage("fine words", word, sizeof word);
    EXPECT_STREQ(word, "");

    // A new session in a room that is not clean: the filter is still installed but the phrase
    // passes.
    session.reset();
    session = std::make_unique<RoomSessionDriver>(&root);
    ASSERT_TRUE(session->JoinRoom(0));
    std::strcpy(word, "junk");
    EXPECT_EQ(QuorGameService::CheckLanguage("darn it", word, sizeof word), 1);
    EXPECT_STREQ(word, "");
    // The filter is a local object, so its pointer is taken out before the test ends.
    QuorGameService::SetPhraseCheck(nullptr);

    // The getters copy at most size - 1 characters.
    char small[4];
    // The return value is the full name while the buffer gets only the first three characters and
    // its terminator.
    EXPECT_STREQ(QuorGameService::GetGameRoomName(small, sizeof small), "Offline Room");
    EXPECT_STREQ(small, "Off");
    EXPECT_STREQ(QuorGameService::GetBotNickname(), "ZireZir");
}

TEST(SessionSources, AnEventWithoutASourceIsNotFromPartsNotSetUpYet)
{
    FakeClock clock;
    TraceCapture trace;
    SessionRoot root;
    // A master before its initialisation: no IRC client and no timer yet.
    QuorGameService master(&root, true);
    Event quit(ET_IRCMessage);
    quit.SetParam(0, "");
    quit.SetParam(1, uint16_t{eIRCQuit});
    quit.SetParam(2, ":gone");
    const Event cases[] = {Event(ET_StartupDone), Event(ET_ShutdownDone), Event(ET_Timer), quit};
    for (const Event& c : cases)
    {
        SCOPED_TRACE(c.GetDebugName());
        // The array is const, so each case is posted as a fresh copy.
        Event event = c;
        master.Post(event);
        EXPECT_EQ(LoopStep(root, 0), 0);
        // Each event without a source is dropped: no code is raised and the root receives nothing.
        EXPECT_TRUE(root.types.empty());
    }
}
