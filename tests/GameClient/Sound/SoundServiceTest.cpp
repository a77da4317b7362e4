// The sound service under both engines: schedules, instant sounds, loop counts, misuse, masters and
// slaves. The same script gives the same events in the same order under both engines.
#include "GameClient/Sound/SoundServiceNone.h"
#include "SoundBlocks.h"
#include "SoundFixture.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"

namespace
{
// Each test runs twice: with the parameter false the fixture starts the mixer engine, and with
// true it starts the silent one. StartSound runs in SetUp, so every test body begins with a master
// in place.
class BothEngines : public SoundFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        StartSound(GetParam());
    }
    bool Silent() const { return GetParam(); }
};

// The suffix shows the engine in the test name, as in
// Sound/BothEngines.SoundsOnOneChannelPlayBackToBackWithOneChannelDone/Silent.
std::string EngineName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Silent" : "Mixer"; }

// The time of the first entry with the text, or 0.
uint32_t TimeOf(const EventLog& log, const std::string& text)
{
    for (const EventLog::Entry& e : log.m_entries)
        if (e.text == text)
            return e.time;
    return 0;
}
} // namespace

// false comes first, so the mixer run of each test comes before the silent run.
INSTANTIATE_TEST_SUITE_P(Sound, BothEngines, ::testing::Values(false, true), EngineName);

// Sound 3000 lasts 1000 ms and sound 3001 lasts 500 ms. Both go on channel 0, so the second waits
// for the first and the channel reports done once, after the last sound.
TEST_P(BothEngines, SoundsOnOneChannelPlayBackToBackWithOneChannelDone)
{
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t a = slave->LoadSound(3000, "Mn01", -1);
    int32_t b = slave->LoadSound(3001, "Mn01", -1);
    EXPECT_EQ(slave->GetSoundDuration(a), 1000u);
    EXPECT_EQ(slave->GetSoundDuration(b), 500u);
    Settle();
    slave->PlaySound(0, a, 1, 0);
    // With a loop count of 2, b ends at 1000 + 2 × 500 = 2000 ms after a starts, and channel 0's
    // done comes at the same moment.
    slave->PlaySound(0, b, 2, 0);
    Run(2600);
    std::string sa = std::to_string(a), sb = std::to_string(b);
    EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + sa, "done " + sa, "start " + sb,
                                                      "done " + sb, "channel 0"}));
    const std::pair<std::string, uint32_t> expected[] = {{"start " + sa, 0},
                                                         {"done " + sa, 1000},
                                                         {"start " + sb, 1000},
                                                         {"done " + sb, 2000},
                                                         {"channel 0", 2000}};
    // Counted from the first start: the mixer is heard a few buffers after the call.
    uint32_t t0 = TimeOf(user, "start " + sa);
    // Each event must fall within 200 ms of its offset from the first start; for example, "done b"
    // is expected near t0 + 2000.
    for (const auto& [text, at] : expected)
        EXPECT_NEAR(double(TimeOf(user, text)), double(t0 + at), 200.0) << text;
    // Only the mixer makes samples. 22050 for the one-second sound and 2 × 11025 for the
    // half-second sound played twice show that the counts follow duration times loop count.
    if (!Silent())
    {
        EXPECT_EQ(CountHeard(3000), 22050u);
        EXPECT_EQ(CountHeard(3001), 2 * 11025u);
    }
    slave->UnloadSound(a);
    slave->UnloadSound(b);
    delete slave;
}

// Both kinds of missing sound load to a slot with duration 0. Playing one posts start and done at
// once, but the channel's done comes only on a later pass.
TEST_P(BothEngines, MissingSoundStartsAndEndsAtOnceAndFreesItsChannelNextPass)
{
    // 1104 is registered but absent from its file; 1150 is not registered at all.
    m_content["Voice/Numbers.srf"].erase(1104);
    WriteContent();
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    TraceCapture trace;
    for (int32_t id : {1104, 1150})
    {
        user.m_entries.clear();
        int32_t index = slave->LoadSound(id, "Mn01", -1);
        EXPECT_EQ(slave->GetSoundDuration(index), 0u);
        slave->PlaySound(2, index, 1, 0);
        // The two events wait in the queue until HandleEvents delivers them, which is why the
        // texts are checked only after that call.
        EXPECT_EQ(user.GetQueueCount(), 2u) << "start and done are posted before PlaySound returns";
        user.HandleEvents();
        std::string s = std::to_string(index);
        EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + s, "done " + s}));
        // One short run is enough for the channel-done to follow.
        Run(10);
        EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + s, "done " + s, "channel 2"})) << id;
        slave->UnloadSound(index);
    }
    EXPECT_TRUE(trace.Contains("1150"));
    // A lock count of 0 after both unloads shows that failed loads leave no lock on the file.
    EXPECT_EQ(m_resources->GetLockCount(m_resources->FindResource("Numbers.srf", cResTypeSrfFile)), 0);
    delete slave;
}

// Loop counts 0 and -1 still give the full start, done, channel-done sequence. xProtected
// returning 0 shows that nothing was thrown.
TEST_P(BothEngines, LoopCountsBelowOnePlayNothingAndRaiseNothing)
{
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t index = slave->LoadSound(2013, "Mn01", -1);
    Settle();
    for (int32_t loops : {0, -1})
    {
        user.m_entries.clear();
        EXPECT_EQ(xProtected([&] { slave->PlaySound(3, index, loops, 0); }), 0);
        Run(600);
        std::string s = std::to_string(index);
        EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + s, "done " + s, "channel 3"})) << loops;
    }
    EXPECT_EQ(CountHeard(2013), 0u);
    EXPECT_EQ(xGetErrorCode(), 0);
    slave->UnloadSound(index);
    delete slave;
}

// Channels run from 0 to 3, so 7, -1, 9, 4 and -3 are out of range, and sound indexes 200 and -5
// are invalid. Each of the eight bad calls raises exactly one assertion, and the getters return 0
// or null.
TEST_P(BothEngines, BadChannelsAndSlotsAreReportedAndTouchNothing)
{
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t index = slave->LoadSound(2000, "Mn01", -1);
    TraceCapture trace;
    long before = xAssertFailureCount();
    slave->PlaySound(7, index, 1, 0);
    slave->PlaySound(1, 200, 1, 0);
    slave->PlaySound(1, -5, 1, 0);
    EXPECT_EQ(slave->SetChannelVolume(-1, 0.5), 0.0);
    EXPECT_EQ(slave->SetChannelVolume(9, 0.5), 0.0);
    EXPECT_EQ(slave->SetChannelMute(4, 1), 0);
    EXPECT_EQ(slave->GetChannelReserver(-3), nullptr);
    EXPECT_EQ(slave->GetSoundDuration(128), 0u);
    EXPECT_EQ(xAssertFailureCount(), before + 8);
    EXPECT_TRUE(trace.Contains("ERROR: Invalid sound channel."));
    EXPECT_TRUE(trace.Contains("ERROR: Invalid sound index."));
    EXPECT_TRUE(trace.Contains("Attention: Use SetMainVolume()."));
    // All four valid channels keep full volume, so none of the bad calls changed state.
    for (int16_t c = 0; c < 4; ++c)
        EXPECT_EQ(slave->GetChannelVolume(c), 1.0);
    Run(300);
    // Nothing was played, so the user receives no events.
    EXPECT_TRUE(user.m_entries.empty());
    slave->UnloadSound(index);
    delete slave;
}

// A second service made with 1 as its last argument is refused with one assertion. StopSound and
// StartSound then put a proper master back for the rest of the test.
TEST_P(BothEngines, SecondMasterAndTheLoadAfterTheLastSlotAreReported)
{
    TraceCapture trace;
    long before = xAssertFailureCount();
    SoundService* second = CreateSoundService(&m_root, 1);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("ERROR: SoundService master already instantiated."));
    delete second; // the class has no master now; make a fresh one
    StopSound();
    StartSound(Silent());

    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    // The loop fills every slot in order, cycling through ids 2000 to 2020, and each load must
    // return its slot number. One more load then throws error code 7.
    for (int i = 0; i < SoundService::csMaxSounds; ++i)
        ASSERT_EQ(slave->LoadSound(2000 + i % 21, "Mn01", -1), i);
    int32_t index = 0;
    EXPECT_EQ(xProtected([&] { index = slave->LoadSound(2000, "Mn01", -1); }), 7);
    // This clears the code left by the caught error, so later checks start from 0.
    xSetErrorCode(0);
    EXPECT_TRUE(trace.Contains("ERROR: Too many sounds."));
    for (int i = 0; i < SoundService::csMaxSounds; ++i)
        slave->UnloadSound(i);
    delete slave;
}

// Stopping the master while a slave still has a playing, loaded sound traces the unloaded sound
// and leaves the slave with no master. Deleting the slave afterwards still releases the lock on
// Sfx.srf.
TEST_P(BothEngines, MasterDeletedBeforeItsSlavesLeavesThemSafe)
{
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t index = slave->LoadSound(2000, "Mn01", -1);
    slave->PlaySound(1, index, 1, 0);
    TraceCapture trace;
    StopSound();
    EXPECT_TRUE(trace.Contains("**** Attention: A sound was not properly unloaded."));
    EXPECT_EQ(slave->GetMaster(), nullptr);
    EXPECT_EQ(SoundService::GetEngineType(), SoundService::eEngineNone);
    delete slave;
    EXPECT_EQ(m_resources->GetLockCount(m_resources->FindResource("Sfx.srf", cResTypeSrfFile)), 0);
}

// Deleting a slave mid-sound raises no assertion and sends it nothing. The other user first
// receives channel 1's done for that interrupted sound, then its own start, done and channel-done.
// The index stays loaded until the other slave unloads it.
TEST_P(BothEngines, ADeletedUserHearsNothingAndItsSoundsStayForTheOthers)
{
    EventLog user(&m_root);
    EventLog other(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    SoundService* second = CreateSoundService(&other, 0);
    int32_t index = slave->LoadSound(2001, "Mn01", -1);
    Settle();
    slave->PlaySound(1, index, 1, 0);
    long before = xAssertFailureCount();
    delete slave; // while its sound plays
    EXPECT_EQ(xAssertFailureCount(), before);
    Run(600);
    EXPECT_TRUE(user.m_entries.empty());
    second->PlaySound(1, index, 1, 0);
    Run(600);
    std::string s = std::to_string(index);
    EXPECT_EQ(other.Texts(), (std::vector<std::string>{"channel 1", "start " + s, "done " + s, "channel 1"}));
    second->UnloadSound(index);
    EXPECT_EQ(m_resources->GetLockCount(m_resources->FindResource("Sfx.srf", cResTypeSrfFile)), 0);
    delete second;
}

TEST_P(BothEngines, InactiveUsersGetNoStartOrDone)
{
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t index = slave->LoadSound(2002, "Mn01", -1);
    // An inactive user is sent no events at all, not even the channel-done.
    slave->SetActive(0);
    slave->PlaySound(1, index, 1, 0);
    Run(600);
    EXPECT_TRUE(user.m_entries.empty());
    slave->UnloadSound(index);
    delete slave;
}

// The first reservation of channel 3 returns 1 and the second returns 0. The reserver alone
// receives the channel's events. Releasing a channel reserved by another service raises one
// assertion, and deleting the reserver frees the channel.
TEST_P(BothEngines, ReservedChannelDoneGoesToTheReserverOnly)
{
    EventLog a(&m_root), b(&m_root);
    SoundService* sa = CreateSoundService(&a, 0);
    SoundService* sb = CreateSoundService(&b, 0);
    EXPECT_EQ(sa->ReserveChannel(3), 1);
    EXPECT_EQ(sb->ReserveChannel(3), 0);
    EXPECT_EQ(sb->GetChannelReserver(3), sa);
    int32_t index = sa->LoadSound(2003, "Mn01", -1);
    Settle();
    sa->PlaySound(3, index, 1, 0);
    Run(600);
    std::string s = std::to_string(index);
    EXPECT_EQ(a.Texts(), (std::vector<std::string>{"start " + s, "done " + s, "channel 3"}));
    EXPECT_TRUE(b.m_entries.empty());
    long before = xAssertFailureCount();
    sb->ReleaseChannel(3);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    sa->UnloadSound(index);
    delete sa; // frees its reservation
    EXPECT_EQ(sb->GetChannelReserver(3), nullptr);
    delete sb;
}
