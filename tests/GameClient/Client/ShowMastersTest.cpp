// The game client with the product's animate, background and sound masters: the show is built, torn down
// and built again without its art (the resource files here hold none), and nothing is left behind.
#include "ClientFixture.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Sound/SoundService.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"

TEST_F(ClientFixture, TheShowWithTheRealMastersIsBuiltAndTornDownTwiceLeavingNothing)
{
    m_factory.realShow = true;
    TraceCapture trace;
    xMemStartTracking(200000, 0);
    const long reports = xAssertFailureCount();
    AdvanceTo(5);
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        auto* background = static_cast<BackgroundService*>(m_client->GetBackgroundService());
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(BackgroundService::GetMasterInstance(), background);
        EXPECT_EQ(background->GetParent(), m_client);
        ASSERT_NE(background->GetTileAnimator(), nullptr);
        EXPECT_TRUE(background->GetTileAnimator()->IsSimulating()) << "no tile art in these resource files";
        EXPECT_EQ(background->GetCurrentCategory(), BackgroundService::cNoCategory);
        ASSERT_NE(AnimateService::GetMasterInstance(), nullptr);
        EXPECT_EQ(SoundService::GetMasterInstance(), m_factory.realSoundMaster);

        // A lost connection, and OK to another room: the show is torn down and built again.
        m_factory.game->m_throwType = ET_Timer;
        m_factory.game->m_throwCode = 15;
        m_factory.game->QueueBack(Event(ET_Timer));
        xMessageBoxQueueAnswer(xIDOK);
        ASSERT_EQ(Run(), 0);
        ASSERT_EQ(AnswerStartupChain(), 0);
        EXPECT_EQ(m_factory.Calls("Create background"), rebuild + 2);
        EXPECT_NE(m_client->GetBackgroundService(), background) << "a new master for the new build";
    }
    EXPECT_EQ(xAssertFailureCount(), reports);
    delete m_client;
    m_client = nullptr;
    EXPECT_EQ(BackgroundService::GetMasterInstance(), nullptr);
    EXPECT_EQ(AnimateService::GetMasterInstance(), nullptr);
    EXPECT_EQ(SoundService::GetMasterInstance(), nullptr);
    xCloseShowWindow();
    EXPECT_EQ(xMemObjectCount(), 0);
    xMemPeak();
    EXPECT_FALSE(trace.Contains("undeleted object"));
}
