// The socket layer's handle table, notify dispatch and URL splitting, over real loopback sockets.
#include "SocketTestKit.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/X/xSock.h"
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// One call of the notify procedure, with its arguments as passed.
struct Call
{
    uint32_t userValue;
    uint16_t event;
    void* userData;
    uint16_t error;
};
// The procedure is a plain function pointer with no context, so calls go to this global. SetUp
// clears it for each test.
std::vector<Call> sCalls;

void Record(uint32_t userValue, uint16_t event, void* userData, uint16_t error)
{
    sCalls.push_back({userValue, event, userData, error});
}

// A userValue of 0 matches any call. The result is the index of the first match, or -1.
int FindCall(uint16_t event, uint32_t userValue = 0)
{
    for (size_t i = 0; i < sCalls.size(); ++i)
        if (sCalls[i].event == event && (userValue == 0 || sCalls[i].userValue == userValue))
            return static_cast<int>(i);
    return -1;
}

xSockAddrIn Loopback(uint16_t port)
{
    xSockAddrIn a{};
    a.family = cXSockFamilyInet;
    a.port = htons(port);
    a.addr[0] = 127;
    a.addr[3] = 1;
    return a;
}

class SockLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sCalls.clear();
        // Startup returns the nesting depth: 1 for the first call.
        ASSERT_EQ(xSockStartup(nullptr, 0x0101, &m_info, 12), 1);
    }
    // The final cleanup returns 0, the depth left.
    void TearDown() override { EXPECT_EQ(xSockCleanup(), 0); }
    xSockStartupInfo m_info{};
};
} // namespace

TEST_F(SockLayer, StartupAndCleanupNestAndOnlyTheOuterPairWorks)
{
    // A nested startup returns 2, and the matching cleanup returns 1.
    EXPECT_EQ(xSockStartup(nullptr, 0x0101, &m_info, 12), 2);
    xSockHandle h = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(xSockCleanup(), 1);
    // The inner cleanup tore nothing down: the socket is still there.
    EXPECT_EQ(xSockClose(h), 0);
}

TEST_F(SockLayer, EveryCallWithAHandleThatNamesNothingReportsBadHandle)
{
    // 77 is a handle never handed out.
    const xSockHandle bad = 77;
    char buf[4];
    int one = 1;
    xSockAddrIn a = Loopback(1);
    // The calls run as the array is initialised, in order. Send and recv return 0 rather than the
    // error; their error is read back through xSockGetError below.
    struct Case
    {
        const char* name;
        int result;
        int expected;
    } cases[] = {
        {"close", xSockClose(bad), eXSockBadHandle},
        {"connect", xSockConnect(bad, &a, sizeof a), eXSockBadHandle},
        {"select", xSockSelect(bad, &Record, 51, 1, nullptr), eXSockBadHandle},
        {"send", xSockSend(bad, "x", 1, 0, nullptr, 0), 0},
        {"recv", xSockRecv(bad, buf, 4, 0, nullptr, nullptr), 0},
        {"setsockopt", xSockSetSockOpt(bad, cXSockLevelSocket, cXSockOptDontLinger, &one, 4),
         eXSockBadHandle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(xSockSend(bad, "x", 1, 0, nullptr, 0), 0);
    EXPECT_EQ(xSockGetError(), eXSockBadHandle);
    // Lookup cancellation rejects -1 and 77 with eXSockBadAsyncHandle and also sets it as the last
    // error.
    EXPECT_EQ(xSockCancelAsyncRequest(-1), eXSockBadAsyncHandle);
    EXPECT_EQ(xSockGetError(), eXSockBadAsyncHandle);
    EXPECT_EQ(xSockCancelAsyncRequest(bad), eXSockBadAsyncHandle);
    // A socket handle is not a lookup handle.
    xSockHandle h = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    // A live socket handle is rejected too.
    EXPECT_EQ(xSockCancelAsyncRequest(h), eXSockBadAsyncHandle);
    xSockClose(h);
}

TEST_F(SockLayer, StreamSocketTalksThroughItsNotifyProcedure)
{
    LoopbackPeer peer;
    xSockHandle h = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    int marker = 0;
    // The userValue 1 and &marker come back unchanged in every call.
    ASSERT_EQ(xSockSelect(h, &Record, 51, 1, &marker), 0);
    xSockAddrIn a = Loopback(peer.Port());
    // The connect returns the would-block code directly and also sets it as the last error.
    EXPECT_EQ(xSockConnect(h, &a, sizeof a), cXSockErrWouldBlock);
    EXPECT_EQ(xSockGetError(), cXSockErrWouldBlock);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpUntil([] { return FindCall(eXSockEventConnect) >= 0; }));
    EXPECT_EQ(sCalls[0].userValue, 1u);
    EXPECT_EQ(sCalls[0].userData, &marker);
    EXPECT_EQ(sCalls[0].error, 0);
    // TCP uses the connected forms: the address arguments are ignored.
    xSockAddrIn nowhere = Loopback(9);
    // On a stream socket the send goes to the connected peer, not to port 9.
    EXPECT_EQ(xSockSend(h, "ping", 4, 0, &nowhere, sizeof nowhere), 4);
    EXPECT_EQ(peer.Receive(4), "ping");
    ASSERT_TRUE(peer.SendAll("pong"));
    ASSERT_TRUE(PumpUntil([] { return FindCall(eXSockEventRead) >= 0; }));
    char buf[8];
    // All 4 bytes are received, and the last error reads 0 after the success.
    EXPECT_EQ(xSockRecv(h, buf, sizeof buf, 0, nullptr, nullptr), 4);
    EXPECT_EQ(xSockGetError(), 0);
    peer.CloseConnection();
    ASSERT_TRUE(PumpUntil([] { return FindCall(eXSockEventClose) >= 0; }));
    EXPECT_EQ(xSockClose(h), 0);
}

TEST_F(SockLayer, DatagramSocketRecordsUdpAndUsesTheAddressedForms)
{
    // A raw non-blocking UDP receiver. sin_port is 0 from value-initialisation, so bind picks a
    // free port, which getsockname reads back.
    int rx = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(rx, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(rx, reinterpret_cast<sockaddr*>(&sa), &len);
    xSockHandle h = xSockCreate(cXSockFamilyInet, cXSockTypeDatagram, 0, 0);
    ASSERT_GT(h, 0);
    xSockAddrIn to = Loopback(ntohs(sa.sin_port));
    EXPECT_EQ(xSockSend(h, "dgram", 5, 0, &to, sizeof to), 5);
    char buf[16] = {};
    // The receiver is non-blocking, so recv is retried until the 5-byte datagram arrives.
    ASSERT_TRUE(PumpUntil([&] { return recv(rx, buf, sizeof buf, 0) == 5; }));
    EXPECT_STREQ(buf, "dgram");
    close(rx);
    xSockClose(h);
}

TEST_F(SockLayer, RefusedConnectReachesTheProcedureWithItsError)
{
    xSockHandle h = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    // userValue 3, no user data. Only the call's content is checked.
    xSockSelect(h, &Record, 51, 3, nullptr);
    xSockAddrIn a = Loopback(UnusedLoopbackPort());
    EXPECT_EQ(xSockConnect(h, &a, sizeof a), cXSockErrWouldBlock);
    ASSERT_TRUE(PumpUntil([] { return !sCalls.empty(); }));
    EXPECT_EQ(sCalls[0].event, eXSockEventConnect);
    // The refusal reaches the procedure as a connect event carrying cXSockErrRefused.
    EXPECT_EQ(sCalls[0].error, cXSockErrRefused);
    xSockClose(h);
}

TEST_F(SockLayer, NotificationQueuedForAClosedSocketCallsNothingEvenWhenHandleAndDescriptorAreReused)
{
    LoopbackPeer peer;
    xSockHandle first = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    xSockSelect(first, &Record, 51, 1, nullptr);
    xSockAddrIn a = Loopback(peer.Port());
    xSockConnect(first, &a, sizeof a);
    ASSERT_TRUE(peer.Accept());
    // The write call shows the connection is up.
    ASSERT_TRUE(PumpUntil([] { return FindCall(eXSockEventWrite) >= 0; }));
    ASSERT_TRUE(peer.SendAll("data"));
    // Collect the read notification into the message queue without delivering it.
    for (int i = 0; i < 100; ++i)
        xPollRun(5);
    // The read notification collected above must be discarded along with the socket.
    ASSERT_EQ(xSockClose(first), 0);
    xSockHandle second = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    // The new socket gets the same handle, so a stale notification could be mistaken for it.
    EXPECT_EQ(second, first) << "the handle is handed out again";
    // Selected with userValue 2, so any call in sCalls after the clear would come from the stale
    // notification.
    xSockSelect(second, &Record, 51, 2, nullptr);
    sCalls.clear();
    PumpFor(30);
    EXPECT_LT(FindCall(eXSockEventRead), 0);
    EXPECT_TRUE(sCalls.empty());
    xSockClose(second);
}

TEST_F(SockLayer, HostLookupCallsBackOnceAndFreesItsHandle)
{
    TraceCapture trace;
    alignas(xHostEnt) char buffer[1024];
    int marker = 0;
    // The lookup takes a handle from the same table as sockets, and its result is written into
    // buffer.
    xSockHandle h = xSockGetHostByName("localhost", buffer, sizeof buffer, &Record, 1, &marker);
    ASSERT_GT(h, 0);
    EXPECT_TRUE(trace.Contains("xSockGetHostByName()"));
    ASSERT_TRUE(PumpUntil([] { return !sCalls.empty(); }));
    EXPECT_EQ(sCalls[0].error, 0);
    EXPECT_EQ(sCalls[0].userData, &marker);
    const xHostEnt* he = reinterpret_cast<const xHostEnt*>(buffer);
    EXPECT_EQ(std::memcmp(he->addrList[0], "\x7f\0\0\x01", 4), 0);
    // The lookup's handle is free again.
    EXPECT_EQ(xSockCancelAsyncRequest(h), eXSockBadAsyncHandle);
    xSockHandle s = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    EXPECT_EQ(s, h);
    xSockClose(s);
}

TEST_F(SockLayer, CancelledLookupCallsNothing)
{
    alignas(xHostEnt) char buffer[1024];
    xSockHandle h = xSockGetHostByName("127.0.0.1", buffer, sizeof buffer, &Record, 1, nullptr);
    ASSERT_GT(h, 0);
    // A numeric name may be answered at once, so cancelling can find the lookup already finished.
    int16_t rc = xSockCancelAsyncRequest(h);
    PumpFor(30);
    // A numeric name is answered at once; cancelling then finds it finished, and its one call stands.
    if (rc == 0)
        EXPECT_TRUE(sCalls.empty());
    else
        EXPECT_EQ(sCalls.size(), 1u);
}

namespace
{
struct UrlCase
{
    const char* url;
    const char* site;
    const char* path;
    uint16_t port; // host order; 0xBEEF means "left alone"
};
} // namespace

TEST(SockURLSplit, SplitsSitePathAndPort)
{
    // A scheme without a port writes port 0. A URL without "//" leaves the port untouched
    // (0xBEEF). A colon after the first slash belongs to the path.
    const UrlCase cases[] = {
        {"http://S:8080/dir/file", "S", "dir/file", 8080},
        {"http://S/x", "S", "x", 0},
        {"http://S", "S", "", 0},
        {"/just/a/path", "", "just/a/path", 0xBEEF},
        {"plain", "", "plain", 0xBEEF},
        {"http://S/dir:80/x", "S", "dir:80/x", 0},
        {"http://h/a:b", "h", "a:b", 0},
        {"http://h:81/a:b", "h", "a:b", 81},
        {"//h:", "h", "", 0},
        {"http://h:82", "h", "", 82},
        {"", "", "", 0xBEEF},
    };
    for (const UrlCase& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Both outputs start as "junk", so an expected empty string shows they were overwritten.
        char site[64] = "junk", path[64] = "junk";
        // Stored in network order, so ntohs gives 0xBEEF back when the port is left alone.
        uint16_t port = htons(0xBEEF);
        xSockURLSplit(c.url, site, sizeof site, path, sizeof path, &port);
        EXPECT_STREQ(site, c.site);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(ntohs(port), c.port);
    }
}

TEST(SockURLSplit, OutputsAreBoundedAndMayBeNull)
{
    std::string longSite(300, 's');
    std::string url = "http://" + longSite + ":81/" + std::string(300, 'p');
    char site[16], path[8];
    uint16_t port = 0;
    xSockURLSplit(url.c_str(), site, sizeof site, path, sizeof path, &port);
    // Outputs are cut to size minus one: 15 characters of site in 16 bytes, and 7 of path in 8.
    EXPECT_EQ(std::string(site), std::string(15, 's'));
    EXPECT_EQ(std::string(path), std::string(7, 'p'));
    EXPECT_EQ(ntohs(port), 81);
    // All outputs null with zero sizes: the call must still return without writing.
    xSockURLSplit(url.c_str(), nullptr, 0, nullptr, 0, nullptr);
}
