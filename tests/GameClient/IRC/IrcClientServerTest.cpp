// The IRC client with a real IRC server (ngircd on a free loopback port): two players log on, join,
// talk publicly and privately, leave and quit; a taken nickname; the server's PING.
#include "IrcTestKit.h"
#include "Ngircd.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Two sessions under one root, so one loop step runs both clients.
struct Player
{
    // The client is built with &parent; parent is declared before client, so parent is already
    // constructed when the client receives it.
    Player(EventHandler* root, const char* nickname) : parent(root), client(&parent)
    {
        client.Init(TestSettings(nickname));
    }
    // The returned C string is copied into a std::string before the local buffer goes out of
    // scope.
    std::string Nick()
    {
        char nick[64];
        return client.GetNickname(nick, sizeof nick);
    }
    int Count(uint16_t kind) const
    {
        int n = 0;
        for (const Received& r : parent.events)
            n += r.type == ET_IRCMessage && r.kind == kind;
        return n;
    }
    // Scans newest first, so the most recent event of the kind wins; returns nullptr when there is
    // none, and callers dereference it only after RunUntil has seen a matching count.
    const Received* Last(uint16_t kind) const
    {
        for (auto it = parent.events.rbegin(); it != parent.events.rend(); ++it)
            if (it->type == ET_IRCMessage && it->kind == kind)
                return &*it;
        return nullptr;
    }
    RecordingParent parent;
    IRCClient client;
};

class IrcWithServer : public ::testing::Test
{
protected:
    // One server process serves the whole suite. A failed start is kept in sStarted, so each test
    // then fails in SetUp with the server's error.
    static void SetUpTestSuite()
    {
        sServer = std::make_unique<Ngircd>();
        sStarted = sServer->Start();
    }
    static void TearDownTestSuite() { sServer.reset(); }
    void SetUp() override { ASSERT_TRUE(sStarted) << sServer->Error(); }
    // HasFailure covers the current test only, so the trace is printed only for failing tests.
    void TearDown() override
    {
        // The client's own account of what went wrong.
        if (HasFailure())
            for (const std::string& line : m_trace.Texts())
                std::printf("%s\n", line.c_str());
    }

    // With a channel, params 0 to 2 are the loopback host, the suite server's port and the channel
    // name; without one the event carries no params.
    void Request(Player& p, uint32_t type, const char* channel = nullptr)
    {
        Event e(type);
        if (channel)
        {
            e.SetParam(0, "127.0.0.1");
            e.SetParam(1, sServer->Port());
            e.SetParam(2, channel);
        }
        p.parent.PostTo(&p.client, e);
    }

    // Compares against the count taken before the request, so a player who has already joined
    // still waits for a new JoinChannelDone; any raised code makes the result false.
    bool Joined(Player& p, const char* channel)
    {
        Request(p, ET_Startup);
        int before = p.parent.Count(ET_IRCJoinChannelDone);
        Request(p, ET_IRCJoinChannel, channel);
        return RunUntil(
                   m_root, [&] { return p.parent.Count(ET_IRCJoinChannelDone) > before; }, &m_code) &&
               m_code == 0;
    }

    static std::unique_ptr<Ngircd> sServer;
    static bool sStarted;
    TraceCapture m_trace;
    EventHandler m_root{nullptr};
    int16_t m_code = 0;
};
std::unique_ptr<Ngircd> IrcWithServer::sServer;
bool IrcWithServer::sStarted = false;
} // namespace

TEST_F(IrcWithServer, TwoPlayersMeetTalkAndPart)
{
    // An empty nickname makes the client generate one starting with ip; b's fixed name lets a
    // check who sent the join.
    Player a(&m_root, "");
    Player b(&m_root, "player2");
    ASSERT_EQ(a.Nick().rfind("ip", 0), 0u);
    ASSERT_TRUE(Joined(a, "room")) << m_code << sServer->Log();
    EXPECT_LT(a.parent.IndexOf(ET_IRCLogOnServerDone), a.parent.IndexOf(ET_IRCJoinChannelDone));
    ASSERT_TRUE(Joined(b, "room")) << m_code;
    // a's record of b's JOIN gives b's nickname as sender and the channel name without its #.
    ASSERT_TRUE(RunUntil(m_root, [&] { return a.Count(eIRCJoin) >= 1; }));
    EXPECT_EQ(a.Last(eIRCJoin)->sender, "player2");
    EXPECT_EQ(a.Last(eIRCJoin)->text, "room");

    Event say(ET_IRCSendPublicMessage);
    say.SetParam(0, "hello room");
    a.parent.PostTo(&a.client, say);
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return b.Count(eIRCPublicMessage) == 1; }, &m_code));
    // The public message reaches b under a's generated nickname.
    EXPECT_EQ(b.Last(eIRCPublicMessage)->sender, a.Nick());
    EXPECT_EQ(b.Last(eIRCPublicMessage)->text, "hello room");

    Event whisper(ET_IRCSendPrivateMessage);
    whisper.SetParam(0, a.Nick().c_str());
    whisper.SetParam(1, "just for you");
    b.parent.PostTo(&b.client, whisper);
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return a.Count(eIRCPrivateMessage) == 1; }, &m_code));
    EXPECT_EQ(a.Last(eIRCPrivateMessage)->sender, "player2");
    EXPECT_EQ(a.Last(eIRCPrivateMessage)->text, "just for you");

    // b's leave shows up at a as a part that names the room, and b gets its own LeaveChannelDone
    // separately.
    Request(b, ET_IRCLeaveChannel);
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return a.Count(eIRCPart) == 1; }, &m_code));
    EXPECT_EQ(a.Last(eIRCPart)->text, "room");
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return b.parent.Count(ET_IRCLeaveChannelDone) == 1; }, &m_code));

    // b is logged on, a in the channel: both shut down through their remaining phases.
    Request(b, ET_Shutdown);
    Request(a, ET_Shutdown);
    // Both shutdowns are requested before running, so one RunUntil over the shared root steps them
    // both; it ends only when each parent has recorded its ShutdownDone.
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return a.parent.Count(ET_ShutdownDone) == 1 && b.parent.Count(ET_ShutdownDone) == 1; },
        &m_code));
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(a.client.GetState(), IRCClient::eShutDown);
    EXPECT_EQ(b.client.GetState(), IRCClient::eShutDown);
}

TEST_F(IrcWithServer, JoiningAnotherChannelLeavesTheFirst)
{
    Player a(&m_root, "hopper");
    ASSERT_TRUE(Joined(a, "room")) << m_code;
    // A join while already in room has to part room first, so one LeaveChannelDone and a PART
    // #room appear alongside JOIN #lobby.
    Request(a, ET_IRCJoinChannel, "lobby");
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return a.parent.Count(ET_IRCJoinChannelDone) == 2; }, &m_code));
    EXPECT_EQ(m_code, 0);
    EXPECT_EQ(a.parent.Count(ET_IRCLeaveChannelDone), 1);
    EXPECT_TRUE(m_trace.Contains("--> Send IRC Message: \"PART #room\""));
    EXPECT_TRUE(m_trace.Contains("--> Send IRC Message: \"JOIN #lobby\""));
}

TEST_F(IrcWithServer, TakenNicknameEndsTheSecondSession)
{
    Player a(&m_root, "twin");
    ASSERT_TRUE(Joined(a, "room")) << m_code;
    // b is created after a has joined, so the server already holds the nickname twin when b logs
    // on.
    Player b(&m_root, "twin");
    Request(b, ET_Startup);
    // The channel argument only fills the host, port and channel params; the request itself is a
    // log-on, not a join.
    Request(b, ET_IRCLogOnServer, "room");
    // With no success condition, only a raised code or the watchdog ends the run; the 433 reply
    // has to end b's session while a stays in the channel.
    ASSERT_TRUE(RunUntil(
        m_root, [] { return false; }, &m_code));
    EXPECT_EQ(m_code, IRCClient::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("Attention: IRCClient received an Error Reply #433"));
    EXPECT_EQ(a.client.GetState(), IRCClient::eInChannel);
}

TEST_F(IrcWithServer, TwoGeneratedNicknamesOnOneMachineBothReachTheChannel)
{
    // Both clients name the same machine address; the second finds it taken and takes a random one.
    Player a(&m_root, "");
    Player b(&m_root, "");
    // Both generated names are equal before connecting, which is what forces the second client to
    // pick another.
    ASSERT_EQ(a.Nick(), b.Nick());
    const std::string generated = a.Nick();
    ASSERT_TRUE(Joined(a, "twins")) << m_code << sServer->Log();
    ASSERT_TRUE(Joined(b, "twins")) << m_code << sServer->Log();
    // After joining, b's nickname differs from the generated one but keeps the ip prefix.
    EXPECT_NE(b.Nick(), generated);
    EXPECT_NE(a.Nick(), b.Nick());
    EXPECT_EQ(b.Nick().rfind("ip", 0), 0u);
    EXPECT_TRUE(
        m_trace.Contains("Attention: IRCClient: Nickname " + generated + " is taken; trying " + b.Nick()));
    // The server knows the second client by its new nickname.
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return a.Count(eIRCJoin) >= 1; }, &m_code));
    EXPECT_EQ(a.Last(eIRCJoin)->sender, b.Nick());

    Request(a, ET_Shutdown);
    Request(b, ET_Shutdown);
    ASSERT_TRUE(RunUntil(
        m_root, [&] { return a.parent.Count(ET_ShutdownDone) == 1 && b.parent.Count(ET_ShutdownDone) == 1; },
        &m_code));
    EXPECT_EQ(m_code, 0);
}

// Uses its own server rather than the suite's, because the ping timeout has to be set before
// Start.
TEST(IrcWithPingingServer, ServerPingIsAnsweredAndTheSessionStays)
{
    Ngircd server;
    // The server's shortest silence before it PINGs.
    server.SetPingTimeout(5);
    ASSERT_TRUE(server.Start()) << server.Error();
    TraceCapture trace;
    EventHandler root(nullptr);
    Player a(&root, "pinged");
    Event start(ET_Startup);
    a.parent.SendTo(&a.client, start);
    Event logOn(ET_IRCLogOnServer);
    logOn.SetParam(0, "127.0.0.1");
    logOn.SetParam(1, server.Port());
    a.parent.PostTo(&a.client, logOn);
    int16_t code = 0;
    ASSERT_TRUE(RunUntil(
        root, [&] { return a.client.GetState() == IRCClient::eLoggedOn; }, &code));
    // Allows up to 10 s for the server's PING and the client's PONG, which the trace shows as
    // sent.
    ASSERT_TRUE(RunUntil(
        root, [&] { return trace.Contains("--> Send IRC Message: \"PONG :"); }, &code, 10000))
        << server.Log();
    EXPECT_EQ(code, 0);
    // The server is content with the answer: the session stays for a while longer.
    RunUntil(
        root, [] { return false; }, &code, 1000);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(a.client.GetState(), IRCClient::eLoggedOn);
}

TEST_F(IrcWithServer, GeneratedConfigurationPassesTheServersOwnCheck)
{
    // ConfigTest returns the server's own check of the configuration; the finds require two
    // settings to be present and no "too low" or "Unknown" text anywhere.
    std::string check = sServer->ConfigTest();
    EXPECT_NE(check.find("MaxNickLength = 16"), std::string::npos) << check;
    EXPECT_NE(check.find("MotdPhrase = "), std::string::npos) << check;
    EXPECT_EQ(check.find("too low"), std::string::npos) << check;
    EXPECT_EQ(check.find("Unknown"), std::string::npos) << check;
}
