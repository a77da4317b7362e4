// The Linux socket half over real loopback sockets: notifications, their re-enabling rules, errors.
#include "FakeClock.h"
#include "SocketTestKit.h"
#include "XPlat/X/xSockPlatform.h"
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace
{
// cMsg is given to AsyncSelect, and each notice carries it back.
constexpr uint32_t cMsg = 1024 + 7;
// Selects all four events, so the tests can check which notices come and which are held back.
constexpr uint16_t cAll = eXSockEventRead | eXSockEventWrite | eXSockEventConnect | eXSockEventClose;

xSockAddrIn Loopback(uint16_t port)
{
    xSockAddrIn a{};
    a.family = cXSockFamilyInet;
    a.port = htons(port);
    a.addr[0] = 127;
    a.addr[3] = 1;
    return a;
}

class PlatformSocket : public ::testing::Test
{
protected:
    // Each test starts the platform layer and cleans it up again in TearDown.
    void SetUp() override { ASSERT_EQ(xPlatSockStartup(0x0101, &m_info), 0); }
    void TearDown() override { xPlatSockCleanup(); }

    // A connected socket selected for every event, with its connect and first write notice delivered.
    xPlatSocket Connected(LoopbackPeer& peer)
    {
        xPlatSocket s = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, cXSockProtoTCP);
        EXPECT_NE(s, cXPlatInvalidSocket);
        EXPECT_EQ(xPlatSockAsyncSelect(s, m_window.Window(), cMsg, cAll), 0);
        xSockAddrIn a = Loopback(peer.Port());
        // The connect is non-blocking: it returns -1 with would-block, and the result comes later
        // as a connect notice.
        EXPECT_EQ(xPlatSockConnect(s, &a, sizeof a), -1);
        EXPECT_EQ(xPlatSockLastError(), cXSockErrWouldBlock);
        EXPECT_TRUE(peer.Accept());
        // The write notice for this socket follows the connect notice, so once it arrives both are
        // in the list.
        EXPECT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventWrite, s) >= 0; }));
        return s;
    }

    xSockStartupInfo m_info{};
    NoticeWindow m_window;
};
} // namespace

TEST_F(PlatformSocket, ConnectThenWriteThenReadThenCloseOnlyAfterDataIsRead)
{
    LoopbackPeer peer;
    xPlatSocket s = Connected(peer);
    // n is a reference to the live notice list, so it shows notices that arrive later and empties
    // when the list is cleared.
    auto& n = m_window.Notices();
    ASSERT_GE(n.size(), 2u);
    EXPECT_EQ(n[0].event, eXSockEventConnect);
    EXPECT_EQ(n[0].error, 0);
    EXPECT_EQ(n[0].message, cMsg);
    EXPECT_EQ(n[0].object, s);
    EXPECT_EQ(n[1].event, eXSockEventWrite);

    // Data then an immediate close: one read notice, and no close while data waits unread.
    ASSERT_TRUE(peer.SendAll("hello"));
    // Data then an immediate close: the close notice must wait until the data has been read.
    peer.CloseConnection();
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventRead) >= 0; }));
    // The extra 100 ms gives any repeated read notice or early close notice time to show up.
    PumpFor(100);
    int reads = 0;
    for (const Notice& x : n)
        reads += x.event == eXSockEventRead;
    EXPECT_EQ(reads, 1);
    EXPECT_LT(m_window.Find(eXSockEventClose), 0);

    char buf[16];
    EXPECT_EQ(xPlatSockRecv(s, buf, sizeof buf, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // Reading the last bytes lets the held-back close notice through, with error 0.
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventClose) >= 0; }));
    EXPECT_EQ(n[m_window.Find(eXSockEventClose)].error, 0);
    EXPECT_EQ(xPlatSockClose(s), 0);
}

TEST_F(PlatformSocket, ReadIsReenabledByTheNextReceiveOnly)
{
    LoopbackPeer peer;
    xPlatSocket s = Connected(peer);
    ASSERT_TRUE(peer.SendAll("abcdef"));
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventRead) >= 0; }));
    // Clearing makes Find see only notices that come after this point.
    m_window.Notices().clear();
    // A receive that leaves data behind brings the next read notice.
    char buf[4];
    // Taking 2 of 6 bytes leaves 4 waiting, and that receive brings a new read notice.
    EXPECT_EQ(xPlatSockRecv(s, buf, 2, 0), 2);
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventRead) >= 0; }));
    m_window.Notices().clear();
    // With 4 bytes still unread but no receive since the last notice, 50 ms pass without any
    // notice.
    PumpFor(50);
    EXPECT_TRUE(m_window.Notices().empty());
    EXPECT_EQ(xPlatSockRecv(s, buf, 4, 0), 4);
    // After all 6 bytes are read, a receive returns -1 with would-block.
    EXPECT_EQ(xPlatSockRecv(s, buf, 4, 0), -1);
    EXPECT_EQ(xPlatSockLastError(), cXSockErrWouldBlock);
    xPlatSockClose(s);
}

TEST_F(PlatformSocket, SendThatBlocksOrTakesPartReenablesWrite)
{
    LoopbackPeer peer;
    xPlatSocket s = Connected(peer);
    // A 4096-byte send buffer makes a 1 MiB send take only part of the data.
    int small = 4096;
    EXPECT_EQ(xPlatSockSetSockOpt(s, cXSockLevelSocket, cXSockOptSendBuffer, &small, sizeof small), 0);
    std::string big(1 << 20, 'x');
    // A send that takes only part of the data brings a write notice once there is room again; without it
    // the sender would wait for ever.
    m_window.Notices().clear();
    int n = xPlatSockSend(s, big.data(), static_cast<int>(big.size()), 0);
    ASSERT_GT(n, 0);
    ASSERT_LT(static_cast<size_t>(n), big.size());
    // The peer reads the n bytes taken, making room, after which the write notice must come.
    EXPECT_GE(peer.Receive(static_cast<size_t>(n)).size(), static_cast<size_t>(n));
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventWrite) >= 0; }));

    // Fill the connection until a send is refused with would-block and no write notice follows (the
    // system may still move bytes on, making room for a while).
    size_t sent = 0;
    // Each round sends until would-block, then waits 30 ms. If a write notice still arrives, the
    // system moved bytes on and the round repeats, up to 200 times.
    bool stalled = false;
    for (int round = 0; round < 200 && !stalled; ++round)
    {
        do
        {
            n = xPlatSockSend(s, big.data(), static_cast<int>(big.size()), 0);
            sent += n > 0 ? static_cast<size_t>(n) : 0;
        } while (n > 0);
        EXPECT_EQ(xPlatSockLastError(), cXSockErrWouldBlock);
        m_window.Notices().clear();
        PumpFor(30);
        stalled = m_window.Find(eXSockEventWrite) < 0;
    }
    ASSERT_TRUE(stalled);
    EXPECT_GE(peer.Receive(sent).size(), sent);
    // Once the peer has read everything sent, room appears, and the blocked send must have
    // re-enabled the write notice.
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventWrite) >= 0; }));
    xPlatSockClose(s);
}

TEST_F(PlatformSocket, RefusedConnectArrivesAsConnectNotice)
{
    // Protocol 0 is accepted as well as cXSockProtoTCP.
    xPlatSocket s = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, 0);
    ASSERT_EQ(xPlatSockAsyncSelect(s, m_window.Window(), cMsg, cAll), 0);
    xSockAddrIn a = Loopback(UnusedLoopbackPort());
    EXPECT_EQ(xPlatSockConnect(s, &a, sizeof a), -1);
    EXPECT_EQ(xPlatSockLastError(), cXSockErrWouldBlock);
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventConnect) >= 0; }));
    // The refusal arrives as a connect notice carrying cXSockErrRefused.
    EXPECT_EQ(m_window.Notices()[0].error, cXSockErrRefused);
    PumpFor(30);
    // It is the only notice: no write or close notice follows within 30 ms.
    EXPECT_EQ(m_window.Notices().size(), 1u);
    xPlatSockClose(s);
}

TEST_F(PlatformSocket, ConnectStillPendingAfter21SecondsTimesOut)
{
    // The connect timeout is measured on the clock that clock.Advance moves, so no real 21 s pass.
    FakeClock clock;
    // A listener that never accepts and has a full backlog leaves further connects pending.
    LoopbackPeer peer(0);
    // Up to 8 sockets connect in turn. The first whose connect notice does not come within 300 ms
    // is the one left pending.
    std::vector<xPlatSocket> socks;
    xPlatSocket pending = cXPlatInvalidSocket;
    for (int i = 0; i < 8 && pending == cXPlatInvalidSocket; ++i)
    {
        xPlatSocket s = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, 0);
        socks.push_back(s);
        xPlatSockAsyncSelect(s, m_window.Window(), cMsg, eXSockEventConnect);
        xSockAddrIn a = Loopback(peer.Port());
        xPlatSockConnect(s, &a, sizeof a);
        if (!PumpUntil([&] { return m_window.Find(eXSockEventConnect, s) >= 0; }, 300))
            pending = s;
    }
    ASSERT_NE(pending, cXPlatInvalidSocket) << "every connect finished";
    // 20000 ms is short of the timeout, so no notice comes. Another 1001 ms makes 21001 ms, past
    // 21 s, and the connect notice arrives with cXSockErrTimedOut.
    clock.Advance(20000);
    PumpFor(20);
    EXPECT_LT(m_window.Find(eXSockEventConnect, pending), 0);
    clock.Advance(1001);
    ASSERT_TRUE(PumpUntil([&] { return m_window.Find(eXSockEventConnect, pending) >= 0; }));
    EXPECT_EQ(m_window.Notices()[m_window.Find(eXSockEventConnect, pending)].error, cXSockErrTimedOut);
    for (xPlatSocket s : socks)
        xPlatSockClose(s);
}

TEST_F(PlatformSocket, ReusedDescriptorGetsANewValueAndOldValueIsDead)
{
    xPlatSocket a = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, 0);
    ASSERT_EQ(xPlatSockClose(a), 0);
    xPlatSocket b = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, 0);
    // The low 32 bits match, showing the same descriptor, but the full values differ. So the
    // closed value no longer names the new socket.
    EXPECT_EQ(a & 0xFFFFFFFFu, b & 0xFFFFFFFFu) << "the descriptor is reused";
    EXPECT_NE(a, b);
    char c;
    // The stale value is rejected as not a socket, and closing it again fails.
    EXPECT_EQ(xPlatSockRecv(a, &c, 1, 0), -1);
    EXPECT_EQ(xPlatSockLastError(), cXSockErrNotSocket);
    EXPECT_EQ(xPlatSockClose(a), -1);
    EXPECT_EQ(xPlatSockClose(b), 0);
}

TEST_F(PlatformSocket, SendOnUnconnectedSocketIsNotConnected)
{
    xPlatSocket s = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, 0);
    EXPECT_EQ(xPlatSockSend(s, "x", 1, 0), -1);
    EXPECT_EQ(xPlatSockLastError(), cXSockErrNotConnected);
    int one = 1;
    EXPECT_EQ(xPlatSockSetSockOpt(s, cXSockLevelSocket, cXSockOptDontLinger, &one, sizeof one), 0);
    // An option number the layer does not know fails with cXSockErrNoProtocolOption.
    EXPECT_EQ(xPlatSockSetSockOpt(s, cXSockLevelSocket, 0x7777, &one, sizeof one), -1);
    EXPECT_EQ(xPlatSockLastError(), cXSockErrNoProtocolOption);
    xPlatSockClose(s);
}

namespace
{
// bufferLength is the room given to the lookup; error is the error expected in its notice.
struct LookupCase
{
    const char* name;
    int bufferLength;
    uint16_t error;
};
} // namespace

TEST_F(PlatformSocket, LookupOfNumericAndLocalNamesNeedsNoNameServer)
{
    // A 16-byte buffer is too small for the result, so the lookup reports cXSockErrNoBuffers.
    const LookupCase cases[] = {
        {"127.0.0.1", 1024, 0},
        {"localhost", 1024, 0},
        {"LocalHost", 1024, 0},
        {"localhost", 16, cXSockErrNoBuffers},
    };
    for (const LookupCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The alignment lets the buffer be read as an xHostEnt afterwards.
        alignas(xHostEnt) char buffer[1024];
        m_window.Notices().clear();
        // The task value returned is the object carried by the lookup's notice.
        xPlatTask t = xPlatSockAsyncGetHostByName(m_window.Window(), cMsg, c.name, buffer, c.bufferLength);
        ASSERT_NE(t, 0u);
        ASSERT_TRUE(PumpUntil([&] { return !m_window.Notices().empty(); }));
        const Notice& n = m_window.Notices()[0];
        EXPECT_EQ(n.object, t);
        EXPECT_EQ(n.error, c.error);
        EXPECT_GT(n.event, 0) << "the event half carries the bytes the result needs";
        if (c.error == 0)
        {
            const xHostEnt* he = reinterpret_cast<const xHostEnt*>(buffer);
            EXPECT_EQ(he->addrType, cXSockFamilyInet);
            EXPECT_EQ(he->length, 4);
            ASSERT_NE(he->addrList[0], nullptr);
            EXPECT_EQ(std::memcmp(he->addrList[0], "\x7f\0\0\x01", 4), 0);
            EXPECT_EQ(he->addrList[1], nullptr);
        }
    }
}

TEST_F(PlatformSocket, CancelledLookupPostsNothing)
{
    alignas(xHostEnt) char buffer[1024];
    // A name from the hosts file goes through the resolver (answered from its files, never the network).
    char host[64] = "";
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even if
    // gethostname truncates it.
    gethostname(host, sizeof host - 1);
    xPlatTask t = xPlatSockAsyncGetHostByName(m_window.Window(), cMsg, host, buffer, sizeof buffer);
    ASSERT_NE(t, 0u);
    // Cancelling can lose the race with the answer. A return of 0 means no notice is posted;
    // otherwise the one notice already posted stands.
    int rc = xPlatSockCancelAsyncRequest(t);
    PumpFor(50);
    if (rc == 0)
        EXPECT_TRUE(m_window.Notices().empty());
    else
        EXPECT_EQ(m_window.Notices().size(), 1u) << "already answered: the one notice stands";
    // A task can be cancelled only once, and a value that names no task is also refused.
    EXPECT_EQ(xPlatSockCancelAsyncRequest(t), -1);
    EXPECT_EQ(xPlatSockCancelAsyncRequest(0x8000000000123456ull), -1);
}
