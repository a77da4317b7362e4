// Timing over long spans and across the 32-bit millisecond wrap, the silent engine's stop, and one show
// script (phrases, effects, music) giving the same events under both engines.
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundServiceNone.h"
#include "SoundFixture.h"
#include <algorithm>

namespace
{
class SoundTiming : public SoundFixture
{
protected:
    // The result is 0 when no entry has the text.
    uint32_t TimeOf(const EventLog& log, const std::string& text) const
    {
        for (const EventLog::Entry& e : log.m_entries)
            if (e.text == text)
                return e.time;
        return 0;
    }
};

// What one engine made of the script: the events in order, with times from the first one.
struct ScriptResult
{
    // texts and times are parallel: times[i] is the time of texts[i], counted from the first
    // event.
    std::vector<std::string> texts;
    std::vector<uint32_t> times;
};
} // namespace

// A 180000 ms section looped 30 times must end 5400000 ms after the call.
TEST_F(SoundTiming, ALongSectionLoopedThirtyTimesEndsOnTime)
{
    PutSound("Music/MComp.srf", 3002, 180000);
    StartSound(true);
    EventLog user(&m_root);
    SoundService* music = CreateSoundService(&user, 0);
    int32_t index = music->LoadSound(3002, "Mn01", -1);
    EXPECT_EQ(music->GetSoundDuration(index), 180000u);
    uint32_t start = Now();
    music->PlaySound(0, index, 30, 0);
    // This runs in 1000 ms steps up to 5399000 ms, one second before the end, where only the start
    // may have arrived.
    Run(30u * 180000 - 1000, 1000);
    std::string s = std::to_string(index);
    EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + s}));
    // Steps of 10 ms let the done be pinned within 20 ms of 5400000.
    Run(2000, 10);
    EXPECT_NEAR(double(TimeOf(user, "done " + s) - start), 5400000.0, 20.0);
    music->UnloadSound(index);
    delete music;
}

class AcrossTheWrap : public SoundTiming, public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Sound, AcrossTheWrap, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Silent" : "Mixer";
                         });

TEST_P(AcrossTheWrap, SoundsCarryAcrossTheMillisecondWrap)
{
    // The clock starts 3000 ms before the 32-bit millisecond count wraps, so the script's two
    // seconds of sound cross the wrap.
    m_clock->Set(0xFFFFFFFFu - 3000);
    StartSound(GetParam());
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t a = slave->LoadSound(3000, "Mn01", -1);
    int32_t b = slave->LoadSound(3001, "Mn01", -1);
    Settle();
    slave->PlaySound(0, a, 1, 0);
    slave->PlaySound(0, b, 2, 0); // ends about 1000 ms past the wrap
    Run(2600);
    EXPECT_LT(Now(), 10000u) << "the clock wrapped";
    std::string sa = std::to_string(a), sb = std::to_string(b);
    EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + sa, "done " + sa, "start " + sb,
                                                      "done " + sb, "channel 0"}));
    uint32_t first = TimeOf(user, "start " + sa);
    // Unsigned subtraction gives the elapsed time across the wrap. For example, a first start at
    // 0xFFFFFFFF - 999 and a done at 1000 give 2000.
    EXPECT_NEAR(double(uint32_t(TimeOf(user, "done " + sb) - first)), 2000.0, 200.0);
    slave->UnloadSound(a);
    slave->UnloadSound(b);
    delete slave;
}

// Sound a (1000 ms) plays and b waits on channel 0. Stopping at 300 ms ends a with its done and
// channel-done, and b is dropped without any event. Playing b again afterwards adds its own three
// events, for six in all.
TEST_F(SoundTiming, TheSilentEngineDropsUnstartedSoundsOnStopAndEndsTheStartedOne)
{
    StartSound(true);
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t a = slave->LoadSound(3000, "Mn01", -1);
    int32_t b = slave->LoadSound(3001, "Mn01", -1);
    slave->PlaySound(0, a, 1, 0);
    slave->PlaySound(0, b, 1, 0);
    Run(300);
    slave->StopChannel(0);
    Run(10);
    std::string sa = std::to_string(a);
    EXPECT_EQ(user.Texts(), (std::vector<std::string>{"start " + sa, "done " + sa, "channel 0"}));
    Run(2000);
    EXPECT_EQ(user.m_entries.size(), 3u) << "nothing from the dropped sound";
    slave->PlaySound(0, b, 1, 0); // the channel schedules afresh
    Run(600);
    EXPECT_EQ(user.m_entries.size(), 6u);
    slave->UnloadSound(a);
    slave->UnloadSound(b);
    delete slave;
}

// The idle loop sleeps until the tree's next due time: the silent engine names when its next start, end or
// channel-done falls due, or a player without a sound device would get each a sleep late.
TEST_F(SoundTiming, TheSilentEngineNamesWhenItsNextEventFallsDue)
{
    StartSound(true);
    EventLog user(&m_root);
    SoundService* slave = CreateSoundService(&user, 0);
    int32_t a = slave->LoadSound(3000, "Mn01", -1);
    uint32_t due = 0;
    // This returns false when nothing is scheduled.
    EXPECT_FALSE(m_root.GetNextDueTimeInTree(due)) << "nothing plays";
    const uint32_t played = Now();
    slave->PlaySound(0, a, 1, 0);
    ASSERT_TRUE(m_root.GetNextDueTimeInTree(due));
    // The signed cast makes a due time at or before now count as 0 or less, even near the wrap.
    EXPECT_LE(static_cast<int32_t>(due - Now()), 0) << "the start is due at once";
    Run(10);
    ASSERT_TRUE(m_root.GetNextDueTimeInTree(due));
    // After the start, the next due time is the end, about one sound duration after the call.
    EXPECT_NEAR(double(due - played), double(slave->GetSoundDuration(a)), 10.0) << "then the end";
    Run(slave->GetSoundDuration(a) + 10);
    EXPECT_EQ(user.Texts().back(), "channel 0");
    EXPECT_FALSE(m_root.GetNextDueTimeInTree(due)) << "nothing left to play";
    slave->UnloadSound(a);
    delete slave;
}

// The same script runs under the mixer (results[0]) and the silent engine (results[1]). The event
// texts must match exactly, each relative time must agree within 200 ms, and more than ten events
// must arrive.
TEST_F(SoundTiming, OneScriptGivesTheSameEventsUnderBothEngines)
{
    ScriptResult results[2];
    for (bool silent : {false, true})
    {
        StartSound(silent);
        EventLog screen(&m_root);
        {
            HostVoiceService voice(&screen);
            voice.Init();
            voice.AddPhrase(1, 1213, -1, 1214);
            voice.SetPhraseNumber(1, 3);
            // The master effects service, made with 1 as its last argument, loads every effect
            // once, and the slave on screen plays them after ET_Startup.
            SoundEffectsService effectsMaster(&m_root, 1);
            effectsMaster.Init();
            effectsMaster.LoadAllEffects();
            SoundEffectsService effects(&screen, 0);
            effects.Init();
            screen.SendTo(&effects, ET_Startup);
            SoundService* music = CreateSoundService(&screen, 0);
            int32_t section = music->LoadSound(3000, "Mn01", -1);
            Settle();
            // Clearing here means setup events are not compared, and times count from the music's
            // start.
            screen.m_entries.clear();

            music->PlaySound(0, section, 2, 0);
            Run(300);
            voice.PlayPhrase(1);
            Run(700);
            effects.PlayEffect(3, 1, 3);
            Run(1400);
            effects.PlayEffect(8, 2, 1);
            Run(2500);

            for (const EventLog::Entry& e : screen.m_entries)
            {
                // Events of the one-sound music user carry its slot, the same in both runs.
                results[silent].texts.push_back(e.text);
                results[silent].times.push_back(e.time - screen.m_entries.front().time);
            }
            music->UnloadSound(section);
            delete music;
            effectsMaster.UnloadAllEffects();
        }
        // The inner scope has already destroyed the voice and effects services, so the master is
        // stopped only after they are gone.
        StopSound();
    }
    EXPECT_EQ(results[0].texts, results[1].texts);
    ASSERT_EQ(results[0].times.size(), results[1].times.size());
    ASSERT_GT(results[0].texts.size(), 10u);
    for (size_t i = 0; i < results[0].times.size(); ++i)
        EXPECT_NEAR(double(results[0].times[i]), double(results[1].times[i]), 200.0) << results[0].texts[i];
}
