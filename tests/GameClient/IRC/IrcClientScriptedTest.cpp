// The IRC client against a scripted server that sends exact bytes: the phases, hostile and bulky input,
// failures and time-outs.
#include "FakeClock.h"
#include "IrcTestKit.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <gtest/gtest.h>

namespace
{
// Each test gets one trace capture, scripted server, recording parent and client. Members are
// destroyed in reverse order, so the client goes before the parent it points at.
class IrcScripted : public ::testing::Test
{
protected:
    // Only configures the client with the nickname me; no startup event is sent here.
    void SetUp() override { m_client.Init(TestSettings("me")); }

    // Counts only ET_IRCMessage events of the given kind, adding each bool as 0 or 1; for example,
    // three public messages and one join give 3 for eIRCPublicMessage.
    int CountMessages(uint16_t kind) const
    {
        int n = 0;
        for (const Received& r : m_parent.events)
            n += r.type == ET_IRCMessage && r.kind == kind;
        return n;
    }

    void Request(uint32_t type)
    {
        Event e(type);
        m_parent.PostTo(&m_client, e);
    }

    TraceCapture m_trace;
    ScriptedServer m_server;
    RecordingParent m_parent;
    IRCClient m_client{&m_parent};
};
} // namespace

TEST_F(IrcScripted, JoinWhileNotLoggedOnLogsOnFirstThenJoins)
{
    // The exact bytes the server received show that NICK and USER went out before JOIN.
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    ASSERT_TRUE(RunUntil(m_parent, [&] { return m_parent.Count(ET_IRCJoinChannelDone) == 1; }));
    EXPECT_EQ(m_server.Got(), "NICK me\nUSER player * * TestPlayer\nJOIN #room\n");
    // Positions in the parent's record order the phases, so LogOnServerDone must come before
    // JoinChannelDone.
    int logOn = m_parent.IndexOf(ET_IRCLogOnServerDone);
    int join = m_parent.IndexOf(ET_IRCJoinChannelDone);
    EXPECT_GE(m_parent.IndexOf(ET_StartupDone), 0);
    ASSERT_GE(logOn, 0);
    EXPECT_LT(logOn, join);
}

TEST_F(IrcScripted, ChannelMessageReachesTheParentWithoutItsColon)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // On the wire the text follows " :"; the event must carry it without that colon, with the
    // sender cut at '!'.
    m_server.Send(":bob!b@h PRIVMSG #room :hello room\r\n");
    ASSERT_TRUE(RunUntil(m_parent, [&] { return CountMessages(eIRCPublicMessage) == 1; }));
    const Received& r = m_parent.events.back();
    EXPECT_EQ(r.sender, "bob");
    EXPECT_EQ(r.text, "hello room");
}

TEST_F(IrcScripted, BrokenAndForeignLinesAreTracedAndDropped)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // Sampled here so the test can show that none of the lines below tripped an assertion.
    long assertions = xAssertFailureCount();
    // Blank, cut-short, empty-text, lone \x01, MODE, TOPIC and INVITE lines come before one valid
    // PRIVMSG; only that last line may become a public message, and the client has to stay in the
    // channel.
    m_server.Send(
        "   \r\n:a PRIVMSG #c\r\n:a PRIVMSG #c :\r\n:a PRIVMSG #c :\x01\r\n:srv MODE #room +o bob\r\n"
        ":bob!b@h TOPIC #room :t\r\n:bob!b@h INVITE me #x\r\n:bob!b@h PRIVMSG #room :last\r\n");
    ASSERT_TRUE(RunUntil(m_parent, [&] { return CountMessages(eIRCPublicMessage) == 1; }));
    EXPECT_EQ(m_parent.events.back().text, "last");
    EXPECT_EQ(xAssertFailureCount(), assertions);
    EXPECT_TRUE(m_trace.Contains("ERROR: xIRCQueue::DigestRcvdMessage() couldn't digest message."));
    EXPECT_EQ(m_client.GetState(), IRCClient::eInChannel);
}

TEST_F(IrcScripted, OverlongLineEndsWithTheQueueFailure)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // The run has no success condition, so only a raised code or the 3 s watchdog can end it; the
    // 600-character line must end the session with code 15.
    m_server.Send(":bob!b@h PRIVMSG #room :" + std::string(600, 'x') + "\r\n");
    int16_t code = 0;
    ASSERT_TRUE(RunUntil(
        m_parent, [] { return false; }, &code, 3000));
    EXPECT_EQ(code, 15);
}

TEST_F(IrcScripted, ThousandMessagesInOneBurstAllArriveInOrderOverSeveralPasses)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // All 1000 lines go out in one Send, so they arrive faster than a single pass can drain them.
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += ":bob!b@h PRIVMSG #room :message " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(m_server.Send(burst));
    int16_t code = 0;
    int passes = 0;
    ASSERT_TRUE(RunUntil(
        m_parent, [&] { return ++passes && CountMessages(eIRCPublicMessage) == 1000; }, &code, 20000));
    EXPECT_EQ(code, 0) << "no queue overflow";
    EXPECT_GT(passes, 1000 / IRCClient::cMaxLinesPerPass);
    // Each public message must carry the next index, so a lost or reordered message fails at the
    // first gap.
    int expect = 0;
    for (const Received& r : m_parent.events)
    {
        if (r.type == ET_IRCMessage && r.kind == eIRCPublicMessage)
        {
            EXPECT_EQ(r.text, "message " + std::to_string(expect));
            ++expect;
        }
    }
}

TEST_F(IrcScripted, LineSplitAcrossManyReceivesIsOneMessage)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    std::string line = ":bob!b@h PRIVMSG #room :pieces make a line\r\n";
    // Sending one byte at a time with a loop step after each forces the client to rebuild the line
    // from many partial receives.
    for (char c : line)
    {
        m_server.Send(std::string(1, c));
        LoopStep(m_parent, 1);
    }
    ASSERT_TRUE(RunUntil(m_parent, [&] { return CountMessages(eIRCPublicMessage) == 1; }));
    EXPECT_EQ(m_parent.events.back().text, "pieces make a line");
}

TEST_F(IrcScripted, CloseInTheMiddleOfALineIsAnUnexpectedDisconnect)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // The close arrives while a partial line is pending; the test expects the failure code and the
    // disconnect trace, not a message.
    m_server.Send(":bob!b@h PRIVMSG #room :half a li");
    m_server.Close();
    int16_t code = 0;
    ASSERT_TRUE(RunUntil(
        m_parent, [] { return false; }, &code, 3000));
    EXPECT_EQ(code, IRCClient::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: IRCClient was unexpectedly disconnected from server."));
}

namespace
{
struct FailureCase
{
    const char* name;
    std::string bytes;
    const char* trace;
};
} // namespace

TEST_F(IrcScripted, ServerLinesThatEndTheSession)
{
    // Each case is a server line that ends a joined session: an error reply, a kick of me, or me's
    // own PART or QUIT.
    const FailureCase cases[] = {
        {"error reply", ":srv 482 me #room :You're not channel operator\r\n",
         "Attention: IRCClient received an Error Reply #482:"},
        {"kicked", ":op!o@h KICK #room me :bye\r\n", "ERROR: IRCClient has unexpectedly been Kicked. (:bye)"},
        {"own part", ":me!u@h PART #room\r\n", "ERROR: IRCClient has unexpectedly Parted."},
        {"own quit", ":me!u@h QUIT :gone\r\n", "ERROR: IRCClient has unexpectedly Quit. (:gone)"},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case builds its own parent, client and server so that one ended session cannot
        // carry into the next. The fixture's trace capture keeps every case's lines, though, so
        // Contains can also match text left by an earlier case.
        RecordingParent parent;
        IRCClient client(&parent);
        client.Init(TestSettings("me"));
        ScriptedServer server;
        ASSERT_TRUE(JoinScripted(parent, client, server));
        server.Send(c.bytes);
        int16_t code = 0;
        ASSERT_TRUE(RunUntil(
            parent, [] { return false; }, &code, 3000));
        EXPECT_EQ(code, IRCClient::cFailureCode);
        EXPECT_TRUE(m_trace.Contains(c.trace));
    }
}

TEST_F(IrcScripted, OtherPlayersKickAndQuitReachTheParent)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // Kick, quit and part aimed at others have to be passed on. The test waits for the part, the
    // last line sent, and then expects the kick and the quit already recorded.
    m_server.Send(":op!o@h KICK #room bob :spam\r\n:carl!c@h QUIT :Quit: later\r\n:dan!d@h PART #room\r\n");
    ASSERT_TRUE(RunUntil(m_parent, [&] { return CountMessages(eIRCPart) == 1; }));
    EXPECT_EQ(CountMessages(eIRCKick), 1);
    EXPECT_EQ(CountMessages(eIRCQuit), 1);
}

namespace
{
// The phase the client is left waiting in when the clock jumps forward.
enum class Phase
{
    LogOn,
    Join,
    Leave,
    LogOff,
};
struct TimeoutCase
{
    Phase phase;
    const char* trace;
};
} // namespace

// A plain test rather than a fixture test: each case builds its own FakeClock, trace, parent and
// server.
TEST(IrcTimeouts, EveryPhaseEndsAfterSixtySecondsWithoutAnswer)
{
    const TimeoutCase cases[] = {
        {Phase::LogOn, "ERROR: IRCClient timed out while logging onto a server."},
        {Phase::Join, "ERROR: IRCClient timed out while joining a channel."},
        {Phase::Leave, "ERROR: IRCClient timed out while leaving a channel."},
        {Phase::LogOff, "ERROR: IRCClient timed out while logging off of a server."},
    };
    for (const TimeoutCase& c : cases)
    {
        SCOPED_TRACE(c.trace);
        TraceCapture trace;
        FakeClock clock;
        RecordingParent parent;
        IRCClient client(&parent);
        client.Init(TestSettings("me"));
        ScriptedServer server;
        Event start(ET_Startup);
        parent.SendTo(&client, start);
        Event logOn(ET_IRCLogOnServer);
        logOn.SetParam(0, "127.0.0.1");
        logOn.SetParam(1, server.Port());
        parent.SendTo(&client, logOn);
        ASSERT_TRUE(server.Accept(parent));
        // Seeing USER shows the logon reached the server; with no reply, the client stays in the
        // logon phase.
        ASSERT_TRUE(server.WaitFor(parent, "USER "));
        if (c.phase != Phase::LogOn)
        {
            // The 255 reply is what this test sends to finish logon, and the client has to reach
            // eLoggedOn.
            server.Send(":srv 255 me :ok\r\n");
            ASSERT_TRUE(RunUntil(parent, [&] { return client.GetState() == IRCClient::eLoggedOn; }));
            if (c.phase == Phase::LogOff)
            {
                Event off(ET_IRCLogOffServer);
                parent.SendTo(&client, off);
            }
            else
            {
                Event join(ET_IRCJoinChannel);
                join.SetParam(0, "127.0.0.1");
                join.SetParam(1, server.Port());
                join.SetParam(2, "room");
                parent.SendTo(&client, join);
                if (c.phase == Phase::Leave)
                {
                    // Confirming the JOIN puts the client in the channel so that a leave request
                    // can then be left pending.
                    server.Send(":me!u@h JOIN :#room\r\n");
                    ASSERT_TRUE(RunUntil(parent, [&] { return client.GetState() == IRCClient::eInChannel; }));
                    Event leave(ET_IRCLeaveChannel);
                    parent.SendTo(&client, leave);
                }
            }
        }
        // Every phase has to leave a request outstanding before time moves.
        ASSERT_TRUE(client.IsBusy());
        // After 59 s of silence the phase must not end yet, so all five loop steps return 0;
        // another 1001 ms brings the total to 60.001 s, and the steps that follow must raise the
        // failure code.
        clock.Advance(59000);
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(LoopStep(parent), 0);
        clock.Advance(1001);
        int16_t code = 0;
        ASSERT_TRUE(RunUntil(
            parent, [] { return false; }, &code, 2000));
        EXPECT_EQ(code, IRCClient::cFailureCode);
        EXPECT_TRUE(trace.Contains(c.trace));
    }
}

namespace
{
struct WrongStateCase
{
    uint32_t type;
    const char* trace;
    int16_t code;
};
} // namespace

TEST_F(IrcScripted, RequestsInTheWrongStateAreRefused)
{
    // Straight after startup the client is in eStarted. Leave, log off and a second startup raise
    // 24, while the two message sends are only traced and raise nothing; in every case the state
    // stays eStarted.
    const WrongStateCase cases[] = {
        {ET_IRCLeaveChannel, "ERROR: IRCClient cannot leave a channel now.", 24},
        {ET_IRCLogOffServer, "ERROR: IRCClient cannot log off of a server now.", 24},
        {ET_Startup, "ERROR: IRCClient cannot startup now.", 24},
        {ET_IRCSendPublicMessage, "ERROR: IRCClient cannot send a public message now.", 0},
        {ET_IRCSendPrivateMessage, "ERROR: IRCClient cannot send a private message now.", 0},
    };
    Event start(ET_Startup);
    m_parent.SendTo(&m_client, start);
    for (const WrongStateCase& c : cases)
    {
        SCOPED_TRACE(c.trace);
        Event e(c.type);
        // The code xProtected returns is compared with the case's code, which is 0 for the sends
        // that are only traced.
        EXPECT_EQ(xProtected([&] { m_parent.SendTo(&m_client, e); }), c.code);
        EXPECT_TRUE(m_trace.Contains(c.trace));
        EXPECT_EQ(m_client.GetState(), IRCClient::eStarted);
    }
}

TEST_F(IrcScripted, ShutdownInTheChannelLeavesLogsOffThenReportsDone)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    // Shutdown from inside the channel has to go back through both phases; the test confirms the
    // PART before it waits for QUIT.
    Request(ET_Shutdown);
    ASSERT_TRUE(m_server.WaitFor(m_parent, "PART #room\n"));
    m_server.Send(":me!u@h PART #room :me\r\n");
    ASSERT_TRUE(m_server.WaitFor(m_parent, "QUIT\n"));
    // The server's ERROR line and close stand in for the answer to QUIT, and the shutdown must
    // finish with no code raised.
    m_server.Send("ERROR :Closing connection\r\n");
    m_server.Close();
    int16_t code = 0;
    ASSERT_TRUE(RunUntil(
        m_parent, [&] { return m_parent.Count(ET_ShutdownDone) == 1; }, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m_client.GetState(), IRCClient::eShutDown);
    EXPECT_LT(m_parent.IndexOf(ET_IRCLeaveChannelDone), m_parent.IndexOf(ET_IRCLogOffServerDone));
    EXPECT_TRUE(m_trace.Contains("IRCClient: Shutdown done."));
}

TEST_F(IrcScripted, ListRequestFromTheParentSendsList)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    Event list(ET_IRCMessage);
    // Param 1 carries the message kind; a list-request kind sent from the parent has to become a
    // LIST line to the server.
    list.SetParam(1, uint16_t{eIRCListRequest});
    m_parent.PostTo(&m_client, list);
    ASSERT_TRUE(m_server.WaitFor(m_parent, "LIST\n"));
}

TEST_F(IrcScripted, PingIsAnsweredAndGivesNoEvent)
{
    ASSERT_TRUE(JoinScripted(m_parent, m_client, m_server));
    size_t before = m_parent.events.size();
    // The PING and an ordinary 251 reply arrive together. The PONG goes back to the server and
    // only the reply becomes an event, so the record grows by exactly one.
    m_server.Send("PING :a\r\n:srv 251 me :There are 2 users\r\n");
    ASSERT_TRUE(m_server.WaitFor(m_parent, "PONG :a\n"));
    ASSERT_TRUE(RunUntil(m_parent, [&] { return CountMessages(eIRCReply) >= 1; }));
    EXPECT_EQ(m_parent.events.size(), before + 1);
}
