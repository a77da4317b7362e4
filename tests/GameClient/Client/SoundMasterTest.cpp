// The game client with the product's sound master: every build of the show makes a new master, which
// chooses the engine again and opens the mixer; the tear-down leaves nothing behind.
#include "ClientFixture.h"
#include "GameClient/Sound/SoundService.h"
#include "TraceCapture.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"

TEST_F(ClientFixture, EveryBuildOfTheShowMakesItsOwnSoundMaster)
{
    m_factory.realSound = true;
    TraceCapture trace;
    AdvanceTo(5);
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        EventHandler* master = m_factory.realSoundMaster;
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(SoundService::GetMasterInstance(), master);
        EXPECT_EQ(SoundService::GetEngineType(), SoundService::eEngineMixer);
        EXPECT_TRUE(MixerIsOpen());
        // A lost connection, and OK to another room: the show is built again.
        m_factory.game->m_throwType = ET_Timer;
        m_factory.game->m_throwCode = 15;
        m_factory.game->QueueBack(Event(ET_Timer));
        xMessageBoxQueueAnswer(xIDOK);
        ASSERT_EQ(Run(), 0);
        ASSERT_EQ(AnswerStartupChain(), 0);
        EXPECT_EQ(m_factory.Calls("Create sound"), rebuild + 2);
    }
    EXPECT_FALSE(trace.Contains("**** Attention: A sound was not properly unloaded."));
    delete m_client;
    m_client = nullptr;
    EXPECT_EQ(SoundService::GetMasterInstance(), nullptr);
    EXPECT_EQ(SoundService::GetEngineType(), SoundService::eEngineNone);
    EXPECT_FALSE(MixerIsOpen());
}
