// The Linux socket half against a real IRC server on loopback.
#include "Ngircd.h"
#include "SocketTestKit.h"
#include "XPlat/X/xSockPlatform.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>

TEST(PlatformSocketRealServer, RegistersWithTheServerAndSeesTheWelcomeReplies)
{
    Ngircd server;
    // On failure, the server's error text is printed.
    ASSERT_TRUE(server.Start()) << server.Error();
    xSockStartupInfo info{};
    ASSERT_EQ(xPlatSockStartup(0x0101, &info), 0);
    NoticeWindow window;
    xPlatSocket s = xPlatSockCreate(cXSockFamilyInet, cXSockTypeStream, 0);
    ASSERT_EQ(xPlatSockAsyncSelect(s, window.Window(), 1025, 51), 0);
    xSockAddrIn a{};
    a.family = cXSockFamilyInet;
    a.port = htons(server.Port());
    a.addr[0] = 127;
    a.addr[3] = 1;
    xPlatSockConnect(s, &a, sizeof a);
    ASSERT_TRUE(PumpUntil([&] { return window.Find(eXSockEventConnect) >= 0; }));
    ASSERT_EQ(window.Notices()[0].error, 0);
    // The lines end in LF alone. sizeof minus 1 drops the terminating NUL, so the whole send is
    // expected to go in one call.
    const char hello[] = "NICK tester\nUSER tester * * Tester\n";
    ASSERT_EQ(xPlatSockSend(s, hello, sizeof hello - 1, 0), static_cast<int>(sizeof hello - 1));
    std::string got;
    ASSERT_TRUE(PumpUntil([&] {
        // The notices are cleared before each receive, so the next Find waits for a fresh read
        // notice; read is re-enabled only by a receive.
        if (window.Find(eXSockEventRead) >= 0)
        {
            window.Notices().clear();
            char buf[4096];
            int n = xPlatSockRecv(s, buf, sizeof buf, 0);
            if (n > 0)
                got.append(buf, static_cast<size_t>(n));
        }
        // The reads keep going, appending everything, until the text contains " 376 ".
        return got.find(" 376 ") != std::string::npos;
    })) << got
        << server.Log();
    // On failure above, the received text and the server log are printed.
    EXPECT_NE(got.find(":irc.quor.test 001 tester"), std::string::npos);
    EXPECT_NE(got.find(" 255 tester"), std::string::npos);
    // After QUIT, reading continues until the close notice comes, because the close is held back
    // while data waits unread.
    xPlatSockSend(s, "QUIT\n", 5, 0);
    ASSERT_TRUE(PumpUntil([&] {
        if (window.Find(eXSockEventRead) >= 0)
        {
            window.Notices().clear();
            char buf[4096];
            xPlatSockRecv(s, buf, sizeof buf, 0);
        }
        return window.Find(eXSockEventClose) >= 0;
    }));
    xPlatSockClose(s);
    xPlatSockCleanup();
    server.Stop();
    EXPECT_FALSE(server.Running());
}
