// The IRC client's logon never leaves the machine in clear: over TLS to a port the dispatch file marks,
// with the server's key pinned at first use; refused to a plain non-loopback server before connecting,
// refused to a marked port that speaks plain, refused to a server presenting another key.
#include "GameClient/Config/SecureTransport.h"
#include "IrcTestKit.h"
#include "Ngircd.h"
#include "PrivateConfigHome.h"
#include "TlsIdentity.h"
#include "TlsPeer.h"
#include "TraceCapture.h"
#include "XPlat/X/xIRCQueue.h"
#include "XPlat/X/xPinStore.h"
#include <gtest/gtest.h>

namespace
{
class IrcSecure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_client.Init(TestSettings("me"));
        Event start(ET_Startup);
        m_parent.SendTo(&m_client, start);
    }
    void TearDown() override { SecureTransport::SetPorts({}, {}); }

    void LogOn(const char* host, uint16_t port)
    {
        Event logOn(ET_IRCLogOnServer);
        logOn.SetParam(0, host);
        logOn.SetParam(1, port);
        m_parent.PostTo(&m_client, logOn);
    }

    // The code the client raised (0 when none came in time).
    int16_t Failure()
    {
        int16_t code = 0;
        RunUntil(
            m_parent, [] { return false; }, &code, 3000);
        return code;
    }

    // The pins this test records stay in a registry of its own.
    PrivateConfigHome m_home;
    TraceCapture m_trace;
    RecordingParent m_parent;
    IRCClient m_client{&m_parent};
};
} // namespace

TEST_F(IrcSecure, PlainLogonToANonLoopbackServerIsRefusedBeforeConnecting)
{
    // A documentation address: nothing is ever sent there, the refusal comes first.
    LogOn("192.0.2.7", 6667);
    EXPECT_EQ(Failure(), IRCClient::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("Refused to send your logon in clear to 192.0.2.7:6667"));
    EXPECT_TRUE(m_trace.Contains("Message box \"No secure connection\""));
    EXPECT_FALSE(m_trace.Contains("xIRCQueue::Connect()"));
}

TEST_F(IrcSecure, LogsOnOverTlsAndPinsTheKeyAtFirstUse)
{
    TlsPeer peer;
    SecureTransport::SetPorts({peer.Port()}, {});
    LogOn("127.0.0.1", peer.Port());
    ASSERT_TRUE(RunUntil(m_parent, [&] { return peer.Received().find("USER ") != std::string::npos; }));
    EXPECT_EQ(peer.Received().rfind("NICK me\n", 0), 0u) << peer.Received();
    EXPECT_EQ(xPinStore::Recorded("127.0.0.1:" + std::to_string(peer.Port())), peer.Pin());
    EXPECT_TRUE(m_trace.Contains("First connection to TLS server 127.0.0.1:"));
}

TEST_F(IrcSecure, AServerPresentingAnotherKeyIsRefusedAndGetsNothing)
{
    TlsPeer earlier;
    TlsPeer peer;
    std::string name = "127.0.0.1:" + std::to_string(peer.Port());
    ASSERT_TRUE(xPinStore::Record(name, earlier.Pin()));
    SecureTransport::SetPorts({peer.Port()}, {});
    LogOn("127.0.0.1", peer.Port());
    EXPECT_EQ(Failure(), xIRCQueue::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("Message box \"Untrusted server\": The server " + name +
                                 " presents a different key than before."));
    EXPECT_TRUE(m_trace.Contains("ERROR: The TLS server " + name + " presents key " + peer.Pin()));
    EXPECT_TRUE(RunUntil(m_parent, [&] { return peer.HandshakeDone(); }));
    EXPECT_EQ(peer.Received(), "");
    EXPECT_EQ(xPinStore::Recorded(name), earlier.Pin());
}

TEST_F(IrcSecure, APortMarkedTlsThatSpeaksPlainIsRefused)
{
    ScriptedServer server;
    SecureTransport::SetPorts({server.Port()}, {});
    LogOn("127.0.0.1", server.Port());
    ASSERT_TRUE(server.Accept(m_parent));
    server.Send(":srv NOTICE AUTH :*** Looking up your hostname\r\n");
    EXPECT_EQ(Failure(), xIRCQueue::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: TLS handshake with 127.0.0.1:"));
    server.Drain();
    EXPECT_EQ(server.Got().find("NICK"), std::string::npos) << server.Got();
    EXPECT_EQ(xPinStore::Recorded("127.0.0.1:" + std::to_string(server.Port())), "");
}

TEST_F(IrcSecure, JoinsARealServerOverTlsAndRefusesItUnderAnotherKey)
{
    TlsIdentity identity;
    Ngircd server;
    server.SetTls(&identity);
    ASSERT_TRUE(server.Start()) << server.Error();
    SecureTransport::SetPorts({server.TlsPort()}, {});
    Event join(ET_IRCJoinChannel);
    join.SetParam(0, "127.0.0.1");
    join.SetParam(1, server.TlsPort());
    join.SetParam(2, "room");
    m_parent.PostTo(&m_client, join);
    int16_t code = 0;
    ASSERT_TRUE(RunUntil(
        m_parent, [&] { return m_parent.Count(ET_IRCJoinChannelDone) == 1; }, &code))
        << code << "\n"
        << server.Log();
    std::string name = "127.0.0.1:" + std::to_string(server.TlsPort());
    EXPECT_EQ(xPinStore::Recorded(name), identity.Pin());

    // The same server with a new key: refused, with the box.
    TlsIdentity other;
    ASSERT_TRUE(xPinStore::Record(name, other.Pin()));
    IRCClient second{&m_parent};
    second.Init(TestSettings("you"));
    Event start(ET_Startup);
    m_parent.SendTo(&second, start);
    Event logOn(ET_IRCLogOnServer);
    logOn.SetParam(0, "127.0.0.1");
    logOn.SetParam(1, server.TlsPort());
    m_parent.PostTo(&second, logOn);
    EXPECT_EQ(Failure(), xIRCQueue::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("Message box \"Untrusted server\": The server " + name +
                                 " presents a different key than before."));
}
