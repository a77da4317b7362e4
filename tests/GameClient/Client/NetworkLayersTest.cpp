// The game client starts the HTTP engine and the zip pool with the sockets and stops them when it goes.
#include "ClientFixture.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xUnzip.h"

namespace
{
class NetworkLayers : public ClientFixture
{
};
} // namespace

TEST_F(NetworkLayers, EngineAndZipPoolLiveAsLongAsTheClient)
{
    MakeClient();
    // Started: queues can be made and streams opened.
    xSockQHandle queue = xSockQCreate(2, 2);
    EXPECT_GT(queue, 0);
    xSockQDestroy(queue);
    int16_t zip = xUnzipOpen();
    EXPECT_EQ(zip, 1);
    xUnzipClose(zip, true);
    // A second start-up only counts.
    EXPECT_EQ(xSockQStartup(16, nullptr, 60000, 0), 2);
    EXPECT_EQ(xSockQCleanup(), 1);
    delete m_client;
    m_client = nullptr;
    // Stopped: the next start-up is the first again.
    EXPECT_EQ(xSockQStartup(16, nullptr, 60000, 0), 1);
    EXPECT_EQ(xSockQCleanup(), 0);
}
