// The IRC line queue over TLS against a real loopback TLS server: lines both ways, a refused key that
// gets nothing, and a plain server where TLS was asked for.
#include "SocketTestKit.h"
#include "TlsPeer.h"
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xIRCQueue.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// sTrustedPin is the one pin TrustOnly accepts. sSeenPeer records the peer string the queue
// passed, and stays empty if the callback never ran.
std::string sTrustedPin;
std::string sSeenPeer;

// The key callback given to SetTls returns 0 to accept or eXSockTlsKeyRefused to refuse. The peer
// string takes the form "host:port", as checked below.
int16_t TrustOnly(const char* peer, const char* pin)
{
    // Recording the peer lets a test check what the queue passed, or that the callback was never
    // called.
    sSeenPeer = peer;
    return sTrustedPin == pin ? 0 : eXSockTlsKeyRefused;
}

class IrcQueueTls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sSeenPeer.clear();
        m_queue.Startup();
        // Each test sets TLS after Startup and before Connect.
        m_queue.SetTls(&TrustOnly);
    }
    // A failure left pending must not reach the next test.
    void TearDown() override
    {
        // PendingError is read through the class, not an instance, so a failure left stored would
        // surface in a later test. xProtected absorbs the raise here.
        xProtected([&] { m_queue.RaisePendingError(); });
    }

    std::vector<std::string> Lines(size_t want)
    {
        std::vector<std::string> lines;
        PumpUntil([&] {
            char out[600];
            while (m_queue.GetMessage(out, sizeof out))
                lines.push_back(out);
            return lines.size() >= want;
        });
        return lines;
    }

    TraceCapture m_trace;
    xIRCQueue m_queue;
};
} // namespace

TEST_F(IrcQueueTls, ExchangesLinesWithATrustedServer)
{
    TlsPeer peer(":loopback NOTICE * :first\r\n:loopback NOTICE * :second\r\n");
    // Trusting exactly this peer's pin makes the connection succeed.
    sTrustedPin = peer.Pin();
    m_queue.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(PumpUntil([&] { return m_queue.IsConnected(); }));
    EXPECT_EQ(sSeenPeer, "127.0.0.1:" + std::to_string(peer.Port()));
    std::vector<std::string> lines = Lines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("first"), std::string::npos);
    EXPECT_NE(lines[1].find("second"), std::string::npos);

    m_queue.Send("NICK tester\r\n");
    m_queue.Send("USER tester 0 * :Tester\r\n");
    // 38 is the length of both lines together: 13 bytes of NICK and 25 of USER.
    ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() >= 38; }));
    EXPECT_EQ(peer.Received(), "NICK tester\r\nUSER tester 0 * :Tester\r\n");

    // A burst much larger than one record arrives whole and in order.
    std::string burst;
    // Each line is 95 to 97 bytes (31-character prefix, 1 to 3 digits, a space, 60 x's, CR LF).
    // That is about 38 KB in total, more than one TLS record holds.
    for (int i = 0; i < 400; ++i)
        burst += ":loopback PRIVMSG tester :line " + std::to_string(i) + " " + std::string(60, 'x') + "\r\n";
    peer.Send(burst);
    lines = Lines(400);
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_NE(lines[399].find("line 399 "), std::string::npos);
    EXPECT_EQ(xIRCQueue::PendingError(), 0);
}

TEST_F(IrcQueueTls, AnotherKeyIsRefusedAndGetsNothing)
{
    TlsPeer peer(":loopback NOTICE * :hello\r\n");
    sTrustedPin = "sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    m_queue.Connect("127.0.0.1", peer.Port());
    // The refusal surfaces as a stored pending error, and the connection never becomes connected.
    ASSERT_TRUE(PumpUntil([&] { return xIRCQueue::PendingError() != 0; }));
    EXPECT_FALSE(m_queue.IsConnected());
    // Waiting for the peer's handshake to finish lets the later checks see everything that did or
    // did not reach the peer.
    EXPECT_TRUE(PumpUntil([&] { return peer.HandshakeDone(); }));
    EXPECT_TRUE(m_trace.Contains("xSock error #30021"));
    EXPECT_EQ(xProtected([&] { m_queue.RaisePendingError(); }), xIRCQueue::cFailureCode);
    // Whatever the owner sends now stays on this side.
    xProtected([&] { m_queue.Send("PASS secret\r\n"); });
    // The PASS line, sent after the refusal, must not reach the peer; the empty Received confirms
    // this once the peer has finished.
    m_queue.Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return peer.Finished(); }));
    EXPECT_EQ(peer.Received(), "");
    char out[600];
    // The greeting the refused peer sent is never handed to the owner.
    EXPECT_FALSE(m_queue.GetMessage(out, sizeof out));
}

TEST_F(IrcQueueTls, APlainServerWhereTlsWasAskedIsRefused)
{
    LoopbackPeer peer;
    sTrustedPin = "sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    m_queue.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(peer.Accept());
    // The plain server answers with a text line where TLS was asked for. The connection is refused
    // before any key exists, so TrustOnly never runs and sSeenPeer stays empty.
    peer.SendAll(":loopback NOTICE AUTH :*** Looking up your hostname\r\n");
    ASSERT_TRUE(PumpUntil([&] { return xIRCQueue::PendingError() != 0; }));
    EXPECT_FALSE(m_queue.IsConnected());
    EXPECT_TRUE(m_trace.Contains("xSock error #30020"));
    EXPECT_TRUE(sSeenPeer.empty());
    char out[600];
    EXPECT_FALSE(m_queue.GetMessage(out, sizeof out));
}

TEST_F(IrcQueueTls, MuchMoreThanTheSocketTakesAtOnceGoesOutWholeAndInOrder)
{
    TlsPeer peer;
    sTrustedPin = peer.Pin();
    m_queue.Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(PumpUntil([&] { return m_queue.IsConnected(); }));
    std::string expected;
    // 20000 lines of 64 to 68 bytes, about 1.3 MB, far more than the socket takes at once. Up to
    // 20 s are allowed for delivery.
    for (int i = 0; i < 20000; ++i)
    {
        std::string line = "PRIVMSG #room :line " + std::to_string(i) + " " + std::string(40, 'y') + "\r\n";
        m_queue.Send(line.c_str());
        expected += line;
    }
    ASSERT_TRUE(PumpUntil([&] { return peer.Received().size() >= expected.size(); }, 20000));
    EXPECT_TRUE(peer.Received() == expected) << "the bytes differ";
    EXPECT_EQ(m_queue.OutboundSize(), 0u);
    EXPECT_EQ(xIRCQueue::PendingError(), 0);
}
