// The server key's check may open a box whose loop runs the sockets: meanwhile the socket is neither read
// nor checked again, its connect is reported once, and its owner may close it before the check returns.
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
        sHandle = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
        ASSERT_NE(sHandle, -1);
        ASSERT_EQ(xSockSelect(sHandle, &Record, eXSockEventConnect | eXSockEventRead | eXSockEventClose, 1,
                              nullptr),
                  0);
        std::string name = "127.0.0.1:" + std::to_string(peer.Port());
        ASSERT_EQ(xSockSetTls(sHandle, name.c_str(), &RefuseAfterRunningTheLoop), 0);
        xSockAddrIn address{};
        address.family = cXSockFamilyInet;
        address.port = htons(peer.Port());
        address.addr[0] = 127;
        address.addr[3] = 1;
        xSockConnect(sHandle, &address, sizeof address);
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
