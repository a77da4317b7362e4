// TLS connects at the socket layer. The server key's check may open a box whose loop runs the sockets:
// meanwhile the socket is neither read nor checked again, its connect is reported once, and its owner may
// close it before the check returns. A server that never finishes the handshake times out as a connect.
#include "FakeClock.h"
#include "SocketTestKit.h"
#include "TlsPeer.h"
#include "XPlat/X/xSock.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
int sChecks = 0;
bool sCloseDuringCheck = false;
xSockHandle sHandle = -1;
std::vector<uint16_t> sConnects;

void Record(uint32_t, uint16_t event, void*, uint16_t error)
{
    if (event == eXSockEventConnect)
        sConnects.push_back(error);
}

int16_t RefuseAfterRunningTheLoop(const char*, const char*)
{
    ++sChecks;
    // The server's greeting arrives while the loop runs.
    PumpFor(300);
    if (sCloseDuringCheck)
    {
        xSockClose(sHandle);
        sHandle = -1;
    }
    return eXSockTlsKeyRefused;
}

xSockHandle ConnectTls(uint16_t port, xSockPinCheckProc check)
{
    xSockHandle handle = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    if (handle == -1 || xSockSelect(handle, &Record, eXSockEventConnect | eXSockEventRead | eXSockEventClose,
                                    1, nullptr) != 0)
        return -1;
    std::string name = "127.0.0.1:" + std::to_string(port);
    if (xSockSetTls(handle, name.c_str(), check) != 0)
        return -1;
    xSockAddrIn address{};
    address.family = cXSockFamilyInet;
    address.port = htons(port);
    address.addr[0] = 127;
    address.addr[3] = 1;
    xSockConnect(handle, &address, sizeof address);
    return handle;
}
} // namespace

TEST(SockTlsCheck, ACheckThatRunsTheLoopIsAskedOnceAndMayCloseTheSocket)
{
    for (bool closing : {false, true})
    {
        SCOPED_TRACE(closing ? "closed during the check" : "left open");
        xSockStartupInfo info{};
        ASSERT_EQ(xSockStartup(nullptr, 0x0101, &info, 4), 1);
        TlsPeer peer(":loopback NOTICE * :hello\r\n");
        sChecks = 0;
        sConnects.clear();
        sCloseDuringCheck = closing;
        sHandle = ConnectTls(peer.Port(), &RefuseAfterRunningTheLoop);
        ASSERT_NE(sHandle, -1);
        ASSERT_TRUE(PumpUntil([] { return sChecks > 0; }));
        PumpFor(300);
        EXPECT_EQ(sChecks, 1);
        if (closing)
            EXPECT_TRUE(sConnects.empty());
        else
            EXPECT_EQ(sConnects, std::vector<uint16_t>{eXSockTlsKeyRefused});
        if (sHandle != -1)
            xSockClose(sHandle);
        EXPECT_EQ(xSockCleanup(), 0);
    }
}

TEST(SockTlsCheck, AServerThatNeverAnswersTheHandshakeTimesOut)
{
    FakeClock clock;
    xSockStartupInfo info{};
    ASSERT_EQ(xSockStartup(nullptr, 0x0101, &info, 4), 1);
    // The kernel completes the connection from the backlog; nobody ever answers the client's hello.
    LoopbackPeer silent;
    sConnects.clear();
    xSockHandle handle = ConnectTls(silent.Port(), &RefuseAfterRunningTheLoop);
    ASSERT_NE(handle, -1);
    PumpFor(200);
    EXPECT_TRUE(sConnects.empty());
    clock.Advance(21001);
    EXPECT_TRUE(PumpUntil([] { return !sConnects.empty(); }));
    EXPECT_EQ(sConnects, std::vector<uint16_t>{static_cast<uint16_t>(cXSockErrTimedOut)});
    xSockClose(handle);
    EXPECT_EQ(xSockCleanup(), 0);
}
