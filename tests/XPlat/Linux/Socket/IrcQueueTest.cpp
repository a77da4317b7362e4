// The IRC line queue against a scripted loopback peer: connection, line assembly, PING, sending, failures.
#include "SocketTestKit.h"
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xIRCQueue.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace
{
// Members are built in declaration order, trace first and queue last, and torn down in reverse. So
// the queue is destroyed while the trace still captures.
class IrcQueue : public ::testing::Test
{
protected:
    // Every test calls Startup before any Connect.
    void SetUp() override { m_queue.Startup(); }

    void ConnectToPeer()
    {
        // A numeric address skips the lookup and moves straight to eConnecting.
        m_queue.Connect("127.0.0.1", m_peer.Port());
        EXPECT_EQ(m_queue.GetState(), xIRCQueue::eConnecting);
        ASSERT_TRUE(m_peer.Accept());
        ASSERT_TRUE(PumpUntil([&] { return m_queue.IsConnected(); }));
    }

    // Lines the queue yields until want of them came (or the watchdog ran out).
    std::vector<std::string> Lines(size_t want, int watchdogMs = 3000)
    {
        // Each pump drains every complete line on hand, so the result may hold more than want.
        // When the watchdog runs out, it holds whatever came.
        std::vector<std::string> lines;
        PumpUntil(
            [&] {
                // 600 bytes is room for the longest line these tests accept (512 characters) plus
                // its terminator.
                char out[600];
                while (m_queue.GetMessage(out, sizeof out))
                    lines.push_back(out);
                return lines.size() >= want;
            },
            watchdogMs);
        return lines;
    }

    // TraceCapture collects the queue's trace text, which the tests search with Contains.
    TraceCapture m_trace;
    LoopbackPeer m_peer;
    xIRCQueue m_queue;
};
} // namespace

TEST_F(IrcQueue, NumericAddressConnectsWithoutLookup)
{
    ConnectToPeer();
    EXPECT_FALSE(m_trace.Contains("xIRCQueue: DNS lookup."));
    EXPECT_TRUE(m_trace.Contains("xIRCQueue: Connect succeeded."));
}

TEST_F(IrcQueue, NameIsLookedUpFirst)
{
    m_queue.Connect("localhost", m_peer.Port());
    // A name goes through eResolving before any connect starts.
    EXPECT_EQ(m_queue.GetState(), xIRCQueue::eResolving);
    ASSERT_TRUE(m_peer.Accept());
    ASSERT_TRUE(PumpUntil([&] { return m_queue.IsConnected(); }));
    EXPECT_TRUE(m_trace.Contains("xIRCQueue: DNS lookup succeeded."));
}

namespace
{
struct AssemblyCase
{
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
};
} // namespace

TEST_F(IrcQueue, CutsTheStreamIntoNonEmptyLines)
{
    // Exactly 512 characters is still accepted as one line; the 600-character line in the next
    // test fails.
    const std::string max(512, 'm');
    // LF, CR LF and a lone CR each end a line, and empty lines are dropped. So "x\n\n\r\ny\r"
    // yields just x and y.
    const AssemblyCase cases[] = {
        {"line ends of every kind", {"x\n\n\r\ny\r"}, {"x", "y"}},
        {"CR LF", {":s 001 a :hi\r\n:s 002 a :yo\r\n"}, {":s 001 a :hi", ":s 002 a :yo"}},
        {"split over receives",
         {":serv", "er PRIV", "MSG #c :he", "llo\r", "\n"},
         {":server PRIVMSG #c :hello"}},
        {"512 characters", {max + "\n"}, {max}},
    };
    ConnectToPeer();
    // All cases share one connection, so a case that left part of a line behind would spill into
    // the next case's result.
    for (const AssemblyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const std::string& chunk : c.chunks)
        {
            // Each chunk is followed by up to 100 ms of pumping. A chunk that ends mid-line yields
            // nothing; the line comes out with the chunk that completes it.
            ASSERT_TRUE(m_peer.SendAll(chunk));
            // Each piece arrives on its own.
            std::vector<std::string> some = Lines(1, 100);
            got.insert(got.end(), some.begin(), some.end());
        }
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(IrcQueue, LongerLineIsAFailureNotAnOverrun)
{
    ConnectToPeer();
    ASSERT_TRUE(m_peer.SendAll(std::string(600, 'z') + "\n"));
    // xProtected returns the failure code raised inside it, or 0 when nothing was raised.
    int16_t code = xProtected([&] { Lines(1, 300); });
    EXPECT_EQ(code, xIRCQueue::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: xIRCQueue inbound message buffer overflow."));
}

TEST_F(IrcQueue, PingIsAnsweredWithItsTokenAndLfAlone)
{
    ConnectToPeer();
    // Waiting for two lines gives the queue time to answer the PING before the peer reads.
    ASSERT_TRUE(m_peer.SendAll("PING :a\r\n:s 251 me :There are 2 users\r\n"));
    Lines(2);
    // The reply keeps the token after the colon and ends in LF alone: 8 bytes.
    EXPECT_EQ(m_peer.Receive(8), "PONG :a\n");
    EXPECT_TRUE(m_trace.Contains("--> Send IRC Message: \"PONG :a\""));
}

TEST_F(IrcQueue, FormattedLinesAreCutAt511CharactersPlusLf)
{
    ConnectToPeer();
    // The 700-character argument pushes the line past the limit. It is cut to 511 characters plus
    // LF, 512 bytes in total, with no CR.
    m_queue.SendFormatted("PRIVMSG #c :%s", std::string(700, 'q').c_str());
    std::string got = m_peer.Receive(512);
    ASSERT_EQ(got.size(), 512u);
    EXPECT_EQ(got.back(), '\n');
    EXPECT_EQ(got.find('\r'), std::string::npos);
}

TEST_F(IrcQueue, BytesTheSocketCannotTakeYetGoOutLaterInOrder)
{
    ConnectToPeer();
    std::string expect;
    // Send until the socket refuses part of it (the peer is not reading), then a little more.
    int extra = 100;
    // Each line is 477 bytes: 26 characters of prefix and number, 450 k's and the LF. The loop
    // ends 100 lines after the queue first holds bytes back, or after 40000 lines.
    for (int i = 0; i < 40000 && extra > 0; ++i)
    {
        char line[512];
        std::snprintf(line, sizeof line, "PRIVMSG #room :line %05d %s\n", i, std::string(450, 'k').c_str());
        m_queue.Send(line);
        expect += line;
        // A nonzero OutboundSize means the socket refused part of what was sent, and the rest
        // waits in the queue.
        if (m_queue.OutboundSize() > 0)
            --extra;
    }
    ASSERT_GT(m_queue.OutboundSize(), 0u) << "the socket should have refused part of it";
    // As the peer drains the connection, the queue must send what it held, in order. The check
    // ends with nothing left outbound.
    std::string got = m_peer.Receive(expect.size(), 10000);
    EXPECT_EQ(got.size(), expect.size());
    EXPECT_TRUE(got == expect);
    EXPECT_EQ(m_queue.OutboundSize(), 0u);
}

TEST_F(IrcQueue, CloseWhileConnectedReturnsToIdleAndKeepsWhatArrived)
{
    ConnectToPeer();
    ASSERT_TRUE(m_peer.SendAll(":s NOTICE me :bye\r\n"));
    // The close follows the data at once, so the queue sees the disconnect while that line may
    // still be unread.
    m_peer.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return m_queue.GetState() == xIRCQueue::eIdle; }));
    EXPECT_FALSE(m_queue.IsConnected());
    EXPECT_TRUE(m_trace.Contains("xIRCQueue: Disconnected."));
    // Lines that arrived before the close are still handed out after the queue returns to eIdle.
    EXPECT_EQ(Lines(1), std::vector<std::string>{":s NOTICE me :bye"});
}

TEST_F(IrcQueue, ConnectStartsClean)
{
    ConnectToPeer();
    // Half a line, then the server goes away.
    ASSERT_TRUE(m_peer.SendAll(":old PRIVMSG #c :half"));
    // Waits until the half line sits in the queue's inbound buffer.
    ASSERT_TRUE(PumpUntil([&] { return m_queue.InboundSize() > 0; }));
    // Without a line end nothing comes out; this only pumps for 50 ms.
    Lines(1, 50);
    m_peer.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return m_queue.GetState() == xIRCQueue::eIdle; }));
    m_queue.Send("QUIT\n");
    ConnectToPeer();
    // Connect discarded the QUIT queued while idle and the old half line: nothing is outbound, and
    // only the new server's line arrives.
    EXPECT_EQ(m_queue.OutboundSize(), 0u);
    ASSERT_TRUE(m_peer.SendAll(":new 001 me :hi\n"));
    EXPECT_EQ(Lines(1), std::vector<std::string>{":new 001 me :hi"});
}

TEST_F(IrcQueue, RefusedConnectIsRaisedAtTheNextPendingErrorCheck)
{
    // Nothing listens on this port, so the connect is refused.
    m_queue.Connect("127.0.0.1", UnusedLoopbackPort());
    // The refusal is not raised inside the event loop. It is stored, and PendingError reports it
    // until the owner raises it.
    ASSERT_TRUE(PumpUntil([] { return xIRCQueue::PendingError() != 0; }));
    EXPECT_TRUE(m_trace.Contains("ERROR: xIRCQueue::XSockNotifyProc() The attempt to connect was forcefully "
                                 "rejected. (xSock error #10061)"));
    EXPECT_EQ(xProtected([&] { m_queue.RaisePendingError(); }), xIRCQueue::cFailureCode);
    // Raising clears the stored error, so a second RaisePendingError raises nothing and xProtected
    // returns 0.
    EXPECT_EQ(xIRCQueue::PendingError(), 0);
    EXPECT_EQ(xProtected([&] { m_queue.RaisePendingError(); }), 0);
}

TEST_F(IrcQueue, SendingWithoutAConnectionFails)
{
    // Send without a connection raises the failure code.
    EXPECT_EQ(xProtected([&] { m_queue.Send("NICK x\n"); }), xIRCQueue::cFailureCode);
    EXPECT_TRUE(m_trace.Contains("ERROR: xIRCQueue failed during xSockSend (xSock error #30004)."));
}

TEST_F(IrcQueue, ServerFasterThanTheOwnerWaitsInItsSocket)
{
    // 64 MB of short numbered lines, written by a thread as fast as the socket takes them, while the owner
    // takes 32 lines a pass as the IRC client does.
    constexpr size_t cLineCount = (64u << 20) / 64;
    // cLineCount is (64 << 20) / 64 = 1048576 lines. Each is 62 bytes: a 19-character prefix, 8
    // digits, a space, 32 dots and CR LF.
    constexpr size_t cPerPass = 32;
    ConnectToPeer();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::string chunk;
        char line[80];
        for (size_t i = 0; i < cLineCount && !stop; ++i)
        {
            // snprintf returns the line's length, which is appended without the terminator.
            int n = std::snprintf(line, sizeof line, ":server NOTICE me :%08zu %s\r\n", i,
                                  "................................");
            chunk.append(line, static_cast<size_t>(n));
            // Lines are batched until about 64 KiB; the last line sends whatever batch remains.
            if (chunk.size() < 65536 && i + 1 < cLineCount)
                continue;
            size_t done = 0;
            while (done < chunk.size() && !stop)
            {
                // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE
                // that would end the test process.
                ssize_t sent =
                    send(m_peer.Connection(), chunk.data() + done, chunk.size() - done, MSG_NOSIGNAL);
                if (sent > 0)
                    done += static_cast<size_t>(sent);
                else if (errno == EAGAIN)
                {
                    // On EAGAIN the socket is full: wait up to 50 ms for room, then retry. Any
                    // other error ends the writer.
                    pollfd p{m_peer.Connection(), POLLOUT, 0};
                    poll(&p, 1, 50);
                }
                else
                    return;
            }
            chunk.clear();
        }
    });
    size_t taken = 0;
    size_t largest = 0;
    bool inOrder = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int16_t code = xProtected([&] {
        // Stops early once the queue is plainly unbounded.
        while (taken < cLineCount && largest <= (4u << 20) && std::chrono::steady_clock::now() < deadline)
        {
            // The loop stops when every line is taken, when the inbound buffer passes 4 MiB
            // (4194304 bytes), or after 90 s.
            PumpWaiting();
            // Size is measured both before and after taking lines, so the peak after a read is
            // seen.
            largest = std::max(largest, m_queue.InboundSize());
            char out[600];
            for (size_t i = 0; i < cPerPass && m_queue.GetMessage(out, sizeof out); ++i)
            {
                inOrder = inOrder && std::strtoul(out + 19, nullptr, 10) == taken;
                ++taken;
            }
            largest = std::max(largest, m_queue.InboundSize());
            // Clearing the trace on each pass keeps the capture from growing over a million lines.
            m_trace.Clear();
        }
    });
    // The writer checks stop between sends and polls, so setting it first lets join return.
    stop = true;
    writer.join();
    // The inbound buffer stays within cMaxInbound plus cScratchSize: once full, the queue leaves
    // the rest waiting in the socket.
    EXPECT_LE(largest, xIRCQueue::cMaxInbound + xIRCQueue::cScratchSize);
    // Nothing is lost while reading waits: every line came, in order.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(taken, cLineCount);
    EXPECT_TRUE(inOrder);
}
