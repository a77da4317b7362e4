// Host voice phrases under both engines: parts back to back on the voice channel, the number slot, the
// time-out, stopping, and phrases with nothing to say.
#include "GameClient/Sound/HostVoiceNumber.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "SoundFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"

namespace
{
// Parameterised on the engine: false runs each test under the mixer with captured output, true
// under the silent engine, where nothing reaches the capture.
class HostVoice : public SoundFixture, public ::testing::WithParamInterface<bool>
{
protected:
    // StartSound must come before the service is made, so the service finds a running engine; the
    // screen is parented to m_root, which Run passes over, so the phrase events it logs arrive
    // only during Run.
    void SetUp() override
    {
        SoundFixture::SetUp();
        StartSound(GetParam());
        m_screen = std::make_unique<EventLog>(&m_root);
        m_voice = std::make_unique<HostVoiceService>(m_screen.get());
        m_voice->Init();
    }
    // Teardown runs in reverse: the service goes before the log it reports to, and both go before
    // SoundFixture::TearDown deletes the master.
    void TearDown() override
    {
        m_voice.reset();
        m_screen.reset();
        SoundFixture::TearDown();
    }
    // Sample checks are skipped when this is true, since the silent engine leaves the capture
    // empty.
    bool Silent() const { return GetParam(); }
    // The screen's log without the engine's own lines.
    std::vector<std::string> ScreenLog() const { return m_screen->Texts(); }

    std::unique_ptr<EventLog> m_screen;
    std::unique_ptr<HostVoiceService> m_voice;
};

std::string EngineName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Silent" : "Mixer"; }
} // namespace

// Each test runs twice, once per engine, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Sound, HostVoice, ::testing::Values(false, true), EngineName);

TEST_P(HostVoice, PhraseWithANumberPlaysItsPartsBackToBack)
{
    // -1 marks the number slot between the two sounds; with the number set to 5 it is heard as
    // word 1105, while the log still names the slot -1.
    m_voice->AddPhrase(7, 1213, -1, 1214);
    m_voice->SetPhraseNumber(7, 5);
    // Settle lets the silence queued while loading play out, so the first part is heard at once
    // and FirstHeard positions line up.
    Settle();
    m_voice->PlayPhrase(7);
    // The parts last 500 + 300 + 500 = 1300 ms, so 3000 ms leaves room for every start and done
    // event.
    Run(3000);
    EXPECT_EQ(ScreenLog(),
              (std::vector<std::string>{"ET_HostVoicePhraseStart 7", "ET_HostVoiceSoundStart 1213",
                                        "ET_HostVoiceSoundDone 1213", "ET_HostVoiceSoundStart -1",
                                        "ET_HostVoiceSoundDone -1", "ET_HostVoiceSoundStart 1214",
                                        "ET_HostVoiceSoundDone 1214", "ET_HostVoicePhraseDone 7"}));
    if (Silent())
        return;
    // 500 ms at 22050 samples per second is 11025 samples, and the 300 ms word is 6615.
    EXPECT_EQ(CountHeard(1213), 11025u);
    EXPECT_EQ(CountHeard(1105), 6615u);
    EXPECT_EQ(CountHeard(1214), 11025u);
    ASSERT_GE(FirstHeard(1213), 0);
    // Back to back means no gap: the word's first sample comes exactly 11025 samples after 1213's
    // first, where 1213 ends.
    EXPECT_EQ(FirstHeard(1105), FirstHeard(1213) + 11025);
    EXPECT_EQ(FirstHeard(1214), FirstHeard(1105) + 6615);
}

TEST_P(HostVoice, NumbersAreSpokenWithTheirWords)
{
    struct Case
    {
        int32_t integer, fraction;
        std::vector<int16_t> words;
    };
    // Integers 0 to 99 with one fraction digit 0 to 9 give words: 3.4 is 1103, 1199, 1104, and 42
    // is 1140 then 1102. 120, -3 and 7.10 fall outside, give no words and fail one assertion each.
    const Case cases[] = {
        {5, 0, {1105}},
        {3, 4, {1103, 1199, 1104}},
        {42, 0, {1140, 1102}},
        {15, 0, {1115}},
        {30, 0, {1130}},
        {0, 5, {1199, 1105}},
        {99, 9, {1190, 1109, 1199, 1109}},
        {120, 0, {}},
        {-3, 0, {}},
        {7, 10, {}},
    };
    m_voice->AddPhrase(1, 1213, -2);
    // The pointer is taken once, so the loop also checks that SetNumber updates this same object
    // rather than replacing it.
    HostVoiceNumber* number = m_voice->GetPhrase(1)->GetNumber();
    ASSERT_NE(number, nullptr);
    for (const Case& c : cases)
    {
        long before = xAssertFailureCount();
        m_voice->GetPhrase(1)->SetNumber(c.integer, c.fraction);
        EXPECT_EQ(number->GetWords(), c.words) << c.integer << "." << c.fraction;
        // The same range rule the table follows decides whether exactly one assertion failure is
        // expected for the case.
        bool inRange = c.integer >= 0 && c.integer <= 99 && c.fraction >= 0 && c.fraction <= 9;
        EXPECT_EQ(xAssertFailureCount(), before + (inRange ? 0 : 1)) << c.integer << "." << c.fraction;
    }
}

TEST_P(HostVoice, TheSameNumberTwiceLoadsItsWordOnce)
{
    m_voice->AddPhrase(1, -1);
    TraceCapture trace;
    m_voice->SetPhraseNumber(1, 5);
    // Word 5 is resource "<1105>"; its lock count after the first SetPhraseNumber is the baseline.
    int locks = m_resources->GetLockCount(m_resources->FindResource("<1105>", cResTypeMn01));
    m_voice->SetPhraseNumber(1, 5);
    // Setting the same number again must not lock the word a second time.
    EXPECT_EQ(m_resources->GetLockCount(m_resources->FindResource("<1105>", cResTypeMn01)), locks);
    EXPECT_EQ(m_voice->GetPhrase(1)->GetNumber()->GetWords(), (std::vector<int16_t>{1105}));
}

TEST_P(HostVoice, UnregisteredNumberWordsAreSilentAndThePhraseCompletes)
{
    TraceCapture trace;
    m_voice->AddPhrase(3, 1212, -1);
    // 12 needs word 1112, which the default content never registers, since Numbers.srf only holds
    // 1101 to 1107 and 1199.
    m_voice->SetPhraseNumber(3, 12);
    EXPECT_TRUE(trace.Contains("1112"));
    Settle();
    m_voice->PlayPhrase(3);
    Run(2000);
    // The missing word starts and ends at once, out of turn; the phrase goes by the word it can say.
    std::vector<std::string> log = ScreenLog();
    auto start = std::find(log.begin(), log.end(), "ET_HostVoicePhraseStart 3");
    auto done = std::find(log.begin(), log.end(), "ET_HostVoicePhraseDone 3");
    EXPECT_LT(start, done);
    EXPECT_NE(done, log.end());
    // The unplayable word still reports done exactly once, and the phrase ends without waiting out
    // the time-out.
    EXPECT_EQ(std::count(log.begin(), log.end(), "ET_HostVoiceSoundDone -1"), 1);
    EXPECT_FALSE(trace.Contains("Timed out"));
}

TEST_P(HostVoice, AnEmptyNumberSlotIsSkipped)
{
    // Phrase 4 has a number slot but no number is ever set, so only 1212 sounds.
    m_voice->AddPhrase(4, -1, 1212);
    m_voice->AddPhrase(5, -2);
    Settle();
    TraceCapture trace;
    m_voice->PlayPhrase(4);
    Run(1000);
    EXPECT_EQ(ScreenLog(),
              (std::vector<std::string>{"ET_HostVoicePhraseStart 4", "ET_HostVoiceSoundStart 1212",
                                        "ET_HostVoiceSoundDone 1212", "ET_HostVoicePhraseDone 4"}));
    EXPECT_TRUE(trace.Contains("HostVoiceService: Numeric phrase equals zero--nothing to play!"));
    // Clearing the log leaves only the events of the next phrase to compare.
    m_screen->m_entries.clear();
    m_voice->PlayPhrase(5); // nothing at all to say
    // The start and done for an empty phrase are posted, so nothing appears until the next
    // HandleEvents pass in Run.
    EXPECT_TRUE(ScreenLog().empty()) << "posted, not sent inside the call";
    Run(20);
    EXPECT_EQ(ScreenLog(),
              (std::vector<std::string>{"ET_HostVoicePhraseStart 5", "ET_HostVoicePhraseDone 5"}));
    m_screen->m_entries.clear();
    // Id 6 was never added, yet it still reports start and done, and the trace names it.
    m_voice->PlayPhrase(6); // never added
    Run(20);
    EXPECT_EQ(ScreenLog(),
              (std::vector<std::string>{"ET_HostVoicePhraseStart 6", "ET_HostVoicePhraseDone 6"}));
    EXPECT_TRUE(trace.Contains("6 was never added"));
}

TEST_P(HostVoice, APhraseThatCannotStartTimesOutAfterTenSeconds)
{
    // A 30 s sound on channel 2 holds that channel for the whole test, so phrase 8 cannot start on
    // it.
    PutSound("Voice/VComp.srf", 1201, 30000);
    EventLog other(&m_root);
    // The blocker reports to its own log, so its events never mix into m_screen.
    SoundService* blocker = CreateSoundService(&other, 0);
    int32_t longSound = blocker->LoadSound(1201, "Mn01", -1);
    m_voice->AddPhrase(8, 1213);
    Settle();
    blocker->PlaySound(2, longSound, 1, 0);
    Run(500);
    TraceCapture trace;
    uint32_t played = Now();
    m_voice->PlayPhrase(8);
    // After 9800 ms of 20 ms steps nothing has arrived; the next 400 ms crosses the 10 s time-out.
    Run(9800, 20);
    EXPECT_TRUE(ScreenLog().empty());
    Run(400, 20);
    ASSERT_EQ(ScreenLog(),
              (std::vector<std::string>{"ET_HostVoicePhraseStart 8", "ET_HostVoicePhraseDone 8"}));
    // The time-out is measured from PlayPhrase: the start event's timestamp is 10000 ms later,
    // within 50 ms, which leaves room for the 20 ms step.
    EXPECT_NEAR(double(m_screen->m_entries[0].time - played), 10000.0, 50.0);
    EXPECT_TRUE(trace.Contains("HostVoiceService: Timed out waiting for phrase id 8 to start!"));
    // The channel is stopped and given time to drain before the sound is unloaded and the blocker
    // deleted.
    blocker->StopChannel(2);
    Run(1000);
    blocker->UnloadSound(longSound);
    delete blocker;
}

TEST_P(HostVoice, StopVoiceEndsThePhrase)
{
    m_voice->AddPhrase(9, 1212, 1213, 1214);
    Settle();
    m_voice->PlayPhrase(9);
    // At 700 ms, 1212 (500 ms) is over and 1213 is about 200 ms in.
    Run(700);
    m_voice->StopVoice();
    // The capture length at the stop marks where "after the stop" begins.
    size_t heardBefore = Silent() ? 0 : Captured().size();
    // The mixer reports the dropped sounds done; the silent engine drops unstarted sounds without a word,
    // so there the phrase ends through its time-out.
    Run(Silent() ? 12000 : 1500);
    std::vector<std::string> heard = ScreenLog();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "ET_HostVoicePhraseStart 9");
    EXPECT_EQ(heard.back(), "ET_HostVoicePhraseDone 9");
    if (Silent())
        return;
    std::vector<int16_t> after = Captured();
    // Only what was already queued ahead of the stop is heard after it.
    EXPECT_EQ(CountHeard(1214), 0u);
    // Less than 1213's full 22050 / 2 = 11025 samples is heard after the stop.
    EXPECT_LT(std::count(after.begin() + long(heardBefore), after.end(), Heard(1213)), 22050 / 2);
}

// Phrases played together queue on the voice channel: the second waits out the first, longer than the
// time-out, and still starts and ends with its own sounds instead of timing out.
TEST_P(HostVoice, APhraseQueuedBehindALongOneWaitsForItsTurn)
{
    // Two 6000 ms parts make phrase 1 last 12 s, longer than the 10 s time-out that phrase 2 would
    // hit if its wait counted from PlayPhrase.
    PutSound("Voice/VComp.srf", 1201, 6000);
    PutSound("Voice/VComp.srf", 1202, 6000);
    m_voice->AddPhrase(1, 1201, 1202);
    m_voice->AddPhrase(2, 1213);
    Settle();
    TraceCapture trace;
    m_voice->PlayPhrase(1);
    m_voice->PlayPhrase(2);
    // 14000 ms covers 12 s for phrase 1, 500 ms for 1213 and margin.
    Run(14000, 20);
    EXPECT_EQ(ScreenLog(),
              (std::vector<std::string>{"ET_HostVoicePhraseStart 1", "ET_HostVoiceSoundStart 1201",
                                        "ET_HostVoiceSoundDone 1201", "ET_HostVoiceSoundStart 1202",
                                        "ET_HostVoiceSoundDone 1202", "ET_HostVoicePhraseDone 1",
                                        "ET_HostVoicePhraseStart 2", "ET_HostVoiceSoundStart 1213",
                                        "ET_HostVoiceSoundDone 1213", "ET_HostVoicePhraseDone 2"}));
    EXPECT_FALSE(trace.Contains("Timed out"));
}
