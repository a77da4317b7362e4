// Sound effects by number: the shared table, load order, misuse, mutes, events to the instance that
// played an effect, and loop counts from the game server.
#include "GameClient/Sound/SoundEffectsService.h"
#include "SoundFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"

namespace
{
// The service created with 1 in SetUp holds the effect table that GetEffectSlot reads statically;
// each test makes services with 0 to play effects and receive their events.
class SoundEffects : public SoundFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        StartSound(GetParam());
        m_ui = std::make_unique<EventLog>(&m_root);
        m_master = std::make_unique<SoundEffectsService>(m_ui.get(), 1);
        m_master->Init();
    }
    void TearDown() override
    {
        m_master.reset();
        m_ui.reset();
        SoundFixture::TearDown();
    }
    bool Silent() const { return GetParam(); }

    std::unique_ptr<EventLog> m_ui;
    std::unique_ptr<SoundEffectsService> m_master;
};

std::string EngineName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Silent" : "Mixer"; }
} // namespace

INSTANTIATE_TEST_SUITE_P(Sound, SoundEffects, ::testing::Values(false, true), EngineName);

TEST_P(SoundEffects, AllEffectsLoadInOrderAndReportToTheInstanceThatPlayedThem)
{
    // Effects 1 to 12 take slots 0 to 11 and 14 to 21 take 12 to 19, while 13 gets slot 20, so 13
    // loads last.
    m_master->LoadAllEffects();
    for (int32_t effect = 1; effect <= 12; ++effect)
        EXPECT_EQ(SoundEffectsService::GetEffectSlot(effect), effect - 1);
    for (int32_t effect = 14; effect <= 21; ++effect)
        EXPECT_EQ(SoundEffectsService::GetEffectSlot(effect), effect - 2);
    EXPECT_EQ(SoundEffectsService::GetEffectSlot(13), 20);

    EventLog screen(&m_root);
    SoundEffectsService effects(&screen, 0);
    effects.Init();
    effects.PlayEffect(5, 1, 3); // not started: its owner still hears the start and the end
    Run(2500);
    EXPECT_EQ(screen.Texts(),
              (std::vector<std::string>{"ET_SoundEffectsSfxStart", "ET_SoundEffectsSfxDone"}));
    screen.m_entries.clear();
    // Startup replies ET_StartupDone before any effect event.
    screen.SendTo(&effects, ET_Startup);
    effects.PlayEffect(4, 1, 1);
    Run(600);
    EXPECT_EQ(screen.Texts(), (std::vector<std::string>{"ET_StartupDone", "ET_SoundEffectsSfxStart",
                                                        "ET_SoundEffectsSfxDone"}));
    screen.m_entries.clear();
    screen.SendTo(&effects, ET_Shutdown);
    // After shutdown the effect still sounds (effect 4 is heard twice) but sends nothing to its
    // owner.
    effects.PlayEffect(4, 1, 1); // shut down: silent for its owner
    Run(600);
    EXPECT_EQ(screen.Texts(), (std::vector<std::string>{"ET_ShutdownDone"}));
    // Events go only to the playing instance, never to the service that loaded the table.
    EXPECT_TRUE(m_ui->m_entries.empty());
    if (!Silent())
    {
        EXPECT_EQ(CountHeard(2002), 4410u) << "effect 5";
        // Effect 5 is sound 2002 and effect 4 is 2012; 200 ms is 4410 samples per play.
        EXPECT_EQ(CountHeard(2012), 2 * 4410u) << "effect 4, played twice";
    }
    m_master->UnloadAllEffects();
    // Unloading clears every slot back to -1.
    EXPECT_EQ(SoundEffectsService::GetEffectSlot(13), -1);
}

TEST_P(SoundEffects, MisuseIsReportedAndDoesNothing)
{
    EventLog screen(&m_root);
    SoundEffectsService effects(&screen, 0);
    effects.Init();
    screen.SendTo(&effects, ET_Startup);
    Run(10);
    screen.m_entries.clear();
    TraceCapture trace;
    long before = xAssertFailureCount();
    effects.PlayEffect(5, 1, 3);
    EXPECT_TRUE(trace.Contains("ERROR: sound effect not loaded."));
    effects.PlayEffect(22, 1, 3);
    effects.LoadEffect(-1);
    EXPECT_TRUE(trace.Contains("ERROR: Invalid sound effect ID."));
    effects.LoadEffect(0);
    EXPECT_TRUE(trace.Contains("ERROR: Bad sound effect ID."));
    m_master->LoadEffect(5);
    int32_t slot = SoundEffectsService::GetEffectSlot(5);
    m_master->LoadEffect(5);
    EXPECT_TRUE(trace.Contains("ERROR: sound effect already loaded."));
    EXPECT_EQ(SoundEffectsService::GetEffectSlot(5), slot);
    // Five failures: not loaded, id 22, id -1, id 0 and a second load; the duplicate load leaves
    // the slot unchanged.
    EXPECT_EQ(xAssertFailureCount(), before + 5);
    // Unloading an effect that was never loaded only notes it and adds no assertion failure.
    m_master->UnloadEffect(6);
    EXPECT_TRUE(trace.Contains("Attention: No sound effect to unload."));
    Run(300);
    EXPECT_TRUE(screen.m_entries.empty());
    TraceCapture end;
    // Destroying the loading service with effect 5 still loaded warns and clears its slot.
    m_master.reset(); // effect 5 still loaded
    EXPECT_TRUE(end.Contains("**** Attention: A sound effect was not properly unloaded."));
    EXPECT_EQ(SoundEffectsService::GetEffectSlot(5), -1);
}

TEST_P(SoundEffects, MuteReportsWhetherBothChannelsWereMuted)
{
    SoundService* sound = m_master->GetSoundService();
    // Channel 3 is muted beforehand, so only one of the two channels is muted before the first
    // call.
    sound->SetChannelMute(3, 1);
    // The return reports the state before the call: 0 while only channel 3 was muted, then 1 once
    // both 1 and 3 were.
    EXPECT_EQ(m_master->SetEffectsMute(1), 0);
    EXPECT_EQ(m_master->SetEffectsMute(1), 1);
    EXPECT_EQ(sound->IsChannelMute(1), 1);
    // Unmuting still returns 1 because both were muted before, and it clears channel 3 as well.
    EXPECT_EQ(m_master->SetEffectsMute(0), 1);
    EXPECT_EQ(sound->IsChannelMute(3), 0);
}

TEST_P(SoundEffects, LoopCountsFromTheServerBelowOneStartAndEndInSilence)
{
    m_master->LoadAllEffects();
    EventLog screen(&m_root);
    SoundEffectsService effects(&screen, 0);
    effects.Init();
    screen.SendTo(&effects, ET_Startup);
    Settle();
    screen.m_entries.clear();
    // Loop counts of 0 and -1 are wrapped so that any exception would fail the test; each must
    // still post start and done but play nothing.
    for (int32_t loops : {0, -1})
    {
        EXPECT_EQ(xProtected([&] { effects.PlayEffect(8, loops, 3); }), 0);
        Run(100);
    }
    EXPECT_EQ(screen.Texts(),
              (std::vector<std::string>{"ET_SoundEffectsSfxStart", "ET_SoundEffectsSfxDone",
                                        "ET_SoundEffectsSfxStart", "ET_SoundEffectsSfxDone"}));
    EXPECT_EQ(CountHeard(2013), 0u);
    // Three loops of effect 8 (sound 2013) give 3 × 4410 samples.
    effects.PlayEffect(8, 3, 3); // a bonus of three points
    Run(1000);
    if (!Silent())
    {
        EXPECT_EQ(CountHeard(2013), 3 * 4410u);
    }
    m_master->UnloadAllEffects();
}

// A show that ends while effects sound (a button's click as the player quits) stops them before their
// data goes: no report of a sound still being played.
TEST_P(SoundEffects, UnloadingAllEffectsStopsTheOnesStillSounding)
{
    m_master->LoadAllEffects();
    EventLog screen(&m_root);
    SoundEffectsService effects(&screen, 0);
    effects.Init();
    screen.SendTo(&effects, ET_Startup);
    Settle();
    // Twenty loops keep both effects sounding past the 50 ms run.
    effects.PlayEffect(5, 20, 3);
    effects.PlayEffect(4, 20, 1);
    Run(50);
    TraceCapture trace;
    const long before = xAssertFailureCount();
    // Unloading stops the sounding effects first, so no assertion fires and no "still being
    // played" report appears.
    m_master->UnloadAllEffects();
    EXPECT_FALSE(trace.Contains("still being played"));
    EXPECT_EQ(xAssertFailureCount(), before);
    EXPECT_EQ(SoundEffectsService::GetEffectSlot(5), -1);
}
