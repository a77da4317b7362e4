// The software mixer over a capturing wave output and a fake clock: queue order, loops, levels, ramps,
// progress and done flags, the buffer ring and checkpoints.
#include "XPlat/X/Sound/Mixer.h"
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "SoundBlocks.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <gtest/gtest.h>
#include <memory>

using namespace SoundBlocks;

namespace
{
// The header points at the caller's bytes without owning them, so the block must stay alive while
// the mixer may read it. Unset fields keep SoundHeader's defaults.
SoundHeader MakeHeader(const std::vector<uint8_t>& block, uint16_t loops = 1, uint16_t scale = 100)
{
    SoundHeader h;
    h.m_data = block.data();
    h.m_dataSize = static_cast<uint32_t>(block.size());
    h.m_loopsLeft = loops;
    h.m_progressScale = scale;
    return h;
}

// Counts of equal values in order: {value, run length}.
std::vector<std::pair<int16_t, size_t>> Runs(const std::vector<int16_t>& samples)
{
    // For example, {5, 5, 7} gives {{5, 2}, {7, 1}}.
    std::vector<std::pair<int16_t, size_t>> runs;
    for (int16_t s : samples)
    {
        if (runs.empty() || runs.back().first != s)
            runs.push_back({s, 0});
        runs.back().second++;
    }
    return runs;
}
} // namespace

class MixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with the mixer open on the captured output and resumed, so MixerService
        // writes buffers at once.
        ASSERT_EQ(MixerOpen(-1, cWaveFormat16Mono, -1), eMixerOk);
        MixerResume();
    }
    void TearDown() override { MixerClose(); }
    // The capture output is the one installed by the install member.
    CaptureWaveOut& Out() { return *CaptureWaveOut::Current(); }

    // The clock starts at 1000 ms, which the time checks build on; for example, a start of 900 is
    // 1000 less 100.
    FakeClock clock{1000};
    // Members are built before SetUp runs, so MixerOpen already finds the capture output
    // installed.
    CaptureWaveOut::Install install;
};

TEST_F(MixerTest, QueueOrderAndLoopsAtHalfAmplitude)
{
    // At the default level a sample comes out halved. a's 1500 samples played twice give 3000
    // samples of 500, then b gives 700 samples of 1000, then silence.
    std::vector<uint8_t> a = ConstantWave(1000, 1500), b = ConstantWave(2000, 700);
    SoundHeader ha = MakeHeader(a, 2), hb = MakeHeader(b, 1);
    ASSERT_EQ(MixerQueue(0, &ha), eQueueOk);
    ASSERT_EQ(MixerQueue(0, &hb), eQueueOk);
    // A long wanted time fills the ring up to its limit of 60 buffers.
    MixerService(5000);
    EXPECT_EQ(MixerFillIndex(), 60);
    auto runs = Runs(Out().Samples());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], std::make_pair(int16_t(500), size_t(3000)));
    EXPECT_EQ(runs[1], std::make_pair(int16_t(1000), size_t(700)));
    EXPECT_EQ(runs[2].first, 0);
}

TEST_F(MixerTest, ChannelsAddWithLimitsAndLevels)
{
    std::vector<uint8_t> w20k = ConstantWave(20000, 1024), wNeg = ConstantWave(-4000, 2048),
                         w30k = ConstantWave(30000, 1024);
    SoundHeader h0 = MakeHeader(w20k), h1 = MakeHeader(w20k), h3 = MakeHeader(wNeg);
    MixerQueue(0, &h0);
    MixerQueue(1, &h1);
    MixerQueue(3, &h3);
    // Lead 2 plus one buffer makes 3 buffers of 1024 samples.
    MixerService(10); // 3 buffers
    std::vector<int16_t> out = Out().Samples();
    ASSERT_EQ(out.size(), 3u * 1024);
    // At the default level 20000 becomes 10000 and −4000 becomes −2000, giving 18000. The next
    // buffer has only channel 3 left, and the third is silent.
    EXPECT_EQ(out[0], 10000 + 10000 - 2000);
    EXPECT_EQ(out[1024 + 5], -2000);
    EXPECT_EQ(out[2048 + 5], 0);

    // A sum past the limit is held at 32767; so is a written channel above level 512.
    SoundHeader g0 = MakeHeader(w20k), g1 = MakeHeader(w20k), g2 = MakeHeader(w30k);
    ASSERT_EQ(MixerQueue(0, &g0), eQueueOk);
    ASSERT_EQ(MixerQueue(1, &g1), eQueueOk);
    ASSERT_EQ(MixerQueue(2, &g2), eQueueOk);
    // A 1024-sample buffer at 22050 Hz lasts about 46.4 ms, so 3 × 47 ms covers all three.
    clock.Advance(3 * 47); // the first three buffers have played
    MixerService(10);
    out = Out().Samples();
    ASSERT_EQ(out.size(), 6u * 1024);
    // 10000 + 10000 + 15000 = 35000, which is held at 32767.
    EXPECT_EQ(out[3 * 1024], 32767);
    // Output is sample × level / 512, so the default 256 halves. Level 1024 gives 20000 × 1024 /
    // 512 = 40000, held at 32767.
    SetChannelLevel(1024, 0);
    SoundHeader loud = MakeHeader(w20k);
    ASSERT_EQ(MixerQueue(0, &loud), eQueueOk);
    clock.Advance(47);
    MixerService(10);
    out = Out().Samples();
    ASSERT_EQ(out.size(), 7u * 1024);
    EXPECT_EQ(out[6 * 1024], 32767);
}

TEST_F(MixerTest, LevelsRampOncePerBufferAndSetLevelIsImmediate)
{
    std::vector<uint8_t> w = ConstantWave(1024, 8 * 1024);
    SoundHeader h = MakeHeader(w);
    SetChannelLevel(0, 0);
    // The level starts at 0 and rises by 64 per buffer up to 256. With output 1024 × level / 512,
    // buffers show 128, 256, 384, then stay at 512.
    SetChannelLevelRamp(256, 64, 0);
    MixerQueue(0, &h);
    MixerService(5 * 46);
    std::vector<int16_t> out = Out().Samples();
    const int16_t expected[] = {128, 256, 384, 512, 512, 512, 512};
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(out[b * 1024 + 17], expected[b]) << "buffer " << b;

    SetChannelLevel(-5, 9); // negative levels become 0; a channel outside 0-3 sets all four
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(MixerChannelLevel(c), 0);
    SetChannelLevel(300, 2);
    EXPECT_EQ(MixerChannelLevel(2), 300);
    EXPECT_EQ(MixerChannelLevel(1), 0);
}

TEST_F(MixerTest, ProgressRisesThenDoneAfterTheEstimatedEnd)
{
    // 22050 samples at 22050 Hz is one second.
    std::vector<uint8_t> w = ConstantWave(100, 22050); // one second
    SoundHeader h = MakeHeader(w);
    MixerQueue(0, &h);
    EXPECT_EQ(h.m_progress, 0);
    MixerService(10);
    // Heard from 100 ms before the first buffer's estimated start; 999 ms long plus 101.
    EXPECT_EQ(h.m_startTime, 900u);
    EXPECT_EQ(h.m_endTime, 2000u);
    EXPECT_EQ(h.m_progress, 9); // 100 x 100 / 1100
    uint16_t last = h.m_progress;
    // Steps of 40 ms; the 5000 ms bound ends the loop if done never comes.
    while (!h.m_done && clock.Now() < 5000)
    {
        clock.Advance(40);
        MixerService(250);
        if (!h.m_done)
        {
            EXPECT_GE(h.m_progress, last);
            EXPECT_LE(h.m_progress, 99);
            last = h.m_progress;
        }
    }
    EXPECT_EQ(h.m_done, 1);
    EXPECT_EQ(h.m_progress, 100);
    // Done comes after the estimated end of 2000 and within a few 40 ms steps of it.
    EXPECT_GE(clock.Now(), 2000u);
    EXPECT_LT(clock.Now(), 2100u);
    EXPECT_TRUE(IsChannelIdle(0));
}

TEST_F(MixerTest, LoopedSoundGetsItsEndOnlyWhenTheLastPlayStarts)
{
    // 2205 samples is 100 ms.
    std::vector<uint8_t> w = ConstantWave(100, 2205); // 100 ms
    SoundHeader h = MakeHeader(w, 3);
    MixerQueue(0, &h);
    MixerService(10); // samples 0-3071: plays 1 and 2 started
    EXPECT_EQ(h.m_loopsLeft, 1);
    // While later plays are still to come, the end stays one below the start, so no end is known
    // yet.
    EXPECT_EQ(h.m_endTime, h.m_startTime - 1);
    EXPECT_EQ(h.m_progress, 1);
    MixerService(200); // buffers 3-5: the third play starts in buffer 4
    EXPECT_EQ(h.m_loopsLeft, 0);
    // 1000 + 4 × 46 − 100 = 1084: buffer 4's estimated start less the 100 ms lead-in.
    EXPECT_EQ(h.m_startTime, 1000u + 4 * 46 - 100);
    EXPECT_EQ(h.m_endTime - h.m_startTime, 99u + 101u);
}

TEST_F(MixerTest, EndTimeOfLongSoundIsComputedIn64Bits)
{
    SoundHeader h;
    h.m_sampleCount = 2000000; // about 90.7 s of silence (no data)
    h.m_loopsLeft = 1;
    h.m_progressScale = 100;
    ASSERT_EQ(MixerQueue(1, &h), eQueueOk);
    MixerService(10);
    // With no m_data the sound is silence lasting m_sampleCount samples.
    EXPECT_EQ(h.m_endTime - h.m_startTime, 90698u + 101u);
}

TEST_F(MixerTest, SpeechDeclaringMoreSamplesThanItsFramesGiveEndsWithItsData)
{
    // 2^31 samples declared over one 24-byte frame: it ends after one frame's 662 samples (30 ms), not
    // after 27 hours.
    std::vector<uint8_t> block = Speech(0x80000000u, std::vector<uint8_t>(24, 0));
    SoundHeader h = MakeHeader(block);
    ASSERT_EQ(MixerQueue(2, &h), eQueueOk);
    while (!h.m_done && clock.Now() < 3000)
    {
        clock.Advance(40);
        MixerService(250);
    }
    EXPECT_EQ(h.m_done, 1);
    // Reaching done well before 1500 ms shows the end came from the frame's data, not the declared
    // count.
    EXPECT_LT(clock.Now(), 1500u);
    EXPECT_TRUE(IsChannelIdle(2));
}

TEST_F(MixerTest, EmptyingAChannelMarksEveryQueuedSoundDone)
{
    std::vector<uint8_t> w = ConstantWave(100, 50000);
    SoundHeader a = MakeHeader(w, 2, 100), b = MakeHeader(w, 1, 40), c = MakeHeader(w, 1, 100);
    MixerQueue(0, &a);
    MixerQueue(0, &b);
    MixerQueue(1, &c);
    MixerService(10);
    // A null header empties channel 0. Every sound queued there is marked done with progress at
    // its own scale (100 and 40) and no loops left. Channel 1 is untouched.
    ASSERT_EQ(MixerQueue(0, nullptr), eQueueOk);
    for (SoundHeader* h : {&a, &b})
    {
        EXPECT_EQ(h->m_done, 1);
        EXPECT_EQ(h->m_progress, h->m_progressScale);
        EXPECT_EQ(h->m_loopsLeft, 0);
    }
    EXPECT_TRUE(IsChannelIdle(0));
    // Channel −1 asks about all channels, so it is busy while c still plays on channel 1.
    EXPECT_FALSE(IsChannelIdle(-1));
    EXPECT_EQ(c.m_done, 0);
    MixerStop();
    EXPECT_EQ(c.m_done, 1);
    EXPECT_TRUE(IsChannelIdle(-1));
    EXPECT_EQ(MixerStream(0)->m_dataLength, 0u);
}

TEST_F(MixerTest, ForgottenSoundIsNeverReadAgain)
{
    // The block is held in a unique_ptr so it can be freed mid-test, after the headers are
    // forgotten.
    auto block = std::make_unique<std::vector<uint8_t>>(ConstantWave(700, 22050));
    SoundHeader h = MakeHeader(*block), later = MakeHeader(*block);
    MixerQueue(2, &h);
    MixerQueue(2, &later);
    MixerService(10);
    MixerForget(&h);
    MixerForget(&later);
    EXPECT_EQ(h.m_done, 1);
    EXPECT_EQ(later.m_done, 1);
    EXPECT_TRUE(IsChannelIdle(2));
    block.reset(); // the bytes are gone: the mixer must not touch them
    clock.Advance(200);
    MixerService(500);
    std::vector<int16_t> out = Out().Samples();
    // The last sample written after freeing is 0: the channel output silence.
    EXPECT_EQ(out.back(), 0);
}

TEST_F(MixerTest, QueueRefusals)
{
    std::vector<uint8_t> good = ConstantWave(1, 100);
    // The "RIFF" tag with only three more bytes is refused as bad data.
    std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3};
    SoundHeader g = MakeHeader(good), zeroLoops = MakeHeader(good, 0), bad = MakeHeader(junk);
    EXPECT_EQ(MixerQueue(4, &g), eQueueBadChannel);
    EXPECT_EQ(MixerQueue(-2, &g), eQueueBadChannel);
    EXPECT_EQ(MixerQueue(5, nullptr), eQueueBadChannel);
    EXPECT_EQ(MixerQueue(0, &bad), eQueueBadData);
    EXPECT_EQ(MixerQueue(0, &zeroLoops), eQueueNoLoops);
    // A channel's queue takes 64 headers; the 65th is refused as full.
    std::vector<SoundHeader> many(65, MakeHeader(good));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(MixerQueue(3, &many[i]), eQueueOk);
    EXPECT_EQ(MixerQueue(3, &many[64]), eQueueFull);
    // This empties every channel before `many`, whose headers are still queued, is destroyed.
    MixerQueue(-1, nullptr);
}

TEST_F(MixerTest, RingFillsLeadPlusWantedAndRetiresPlayedBuffers)
{
    std::vector<uint8_t> w = ConstantWave(100, 22050 * 5);
    SoundHeader h = MakeHeader(w);
    MixerQueue(0, &h);
    MixerService(10); // one buffer beyond the lead
    // Fill index 3 is the lead of 2 plus the one buffer wanted for 10 ms.
    EXPECT_EQ(MixerFillIndex(), 3);
    MixerService(5000); // at most 60 - lead beyond the lead
    EXPECT_EQ(MixerFillIndex(), 60);
    EXPECT_EQ(Out().BuffersWritten(), 60u);
    // At 22050 Hz, 16-bit mono plays 44100 bytes a second, so 460 ms is 20,286 bytes. With 2048
    // bytes per buffer that is 9.9, so 9 whole buffers.
    clock.Advance(460); // 20,286 bytes played: 9 whole buffers
    MixerService(10);
    EXPECT_EQ(MixerOldestIndex(), 9);
    EXPECT_EQ(MixerFillIndex(), 60); // the target lies behind the fill index: nothing written
    clock.Advance(46 * 60);
    MixerService(5000);
    EXPECT_EQ(MixerOldestIndex(), 60);
    // The ring has 64 slots: 120 % 64 = 56.
    EXPECT_EQ(MixerFillIndex(), (60 + 60) % 64);
}

TEST_F(MixerTest, CheckpointsQueueEnoughAudioForTheAnnouncedWait)
{
    std::vector<uint8_t> w = ConstantWave(100, 22050 * 20);
    SoundHeader h = MakeHeader(w);
    MixerQueue(0, &h);
    MixerService(250);
    size_t written = Out().BuffersWritten();
    // That is the lead of 2 plus 5 buffers for the 250 ms wanted.
    EXPECT_EQ(written, 2u + 5u);
    clock.Advance(10);
    xMixerCheckpoint(100); // within 50 ms and not longer than the last look-ahead: nothing
    EXPECT_EQ(Out().BuffersWritten(), written);
    // xMixerCheckpoint records the line it is written on, which MixerLastCheckpointLine returns.
    int line = __LINE__ + 1;
    xMixerCheckpoint(2000);
    EXPECT_EQ(MixerLastCheckpointLine(), line);
    // × 10 / 441 turns bytes at 44100 per second into ms; for example, 88200 bytes gives 2000.
    EXPECT_GE(Out().QueuedBytes() * 10 / 441, 2000u);

    // A long operation announcing each step keeps the output from running dry.
    for (int step = 0; step < 30; ++step)
    {
        // Each step announces 500 ms but lets only 480 pass, so the output must still hold queued
        // audio after each one.
        xMixerCheckpoint(500);
        clock.Advance(480);
        ASSERT_GT(Out().QueuedBytes(), 0u) << "step " << step;
    }
}

TEST(MixerOpenTest, ResultsLeadAndEightBitFallback)
{
    FakeClock clock;
    CaptureWaveOut::Install install;
    // The capture output refuses this format flag, and the mixer stays closed.
    EXPECT_EQ(MixerOpen(-1, 0x10, -1), eMixerNoDevice);
    EXPECT_FALSE(MixerIsOpen());
    ASSERT_EQ(MixerOpen(5, cWaveFormat16Mono, -1), eMixerOk);
    EXPECT_EQ(MixerLead(), 5);
    ASSERT_EQ(MixerOpen(62, cWaveFormat16Mono, -1), eMixerOk);
    // A lead of 62 is not kept; the lead falls back to 2.
    EXPECT_EQ(MixerLead(), 2);
    MixerClose();

    // Without 16-bit mono the same mix goes out as 8-bit stereo with both channels equal.
    CaptureWaveOut::sOpen16Result = eMixerNoFormat;
    ASSERT_EQ(MixerOpen(-1, cWaveFormat16Mono, -1), eMixerOk);
    EXPECT_EQ(MixerFormatFlag(), cWaveFormat8Stereo);
    MixerResume();
    std::vector<int16_t> pcm(2048, 1000);
    std::fill(pcm.begin() + 1024, pcm.end(), -1000);
    std::vector<uint8_t> w = Wave(pcm);
    SoundHeader h = MakeHeader(w);
    MixerQueue(0, &h);
    MixerService(10);
    const std::vector<uint8_t>& bytes = CaptureWaveOut::Current()->Bytes();
    // 3 buffers × 1024 samples × 2 bytes (8-bit stereo) = 6144.
    ASSERT_EQ(bytes.size(), 3u * 2048);
    // 1000 is halved to 500; 500 >> 8 = 1, plus the unsigned centre 128 gives 129 on both
    // channels. The silent third buffer gives 128.
    EXPECT_EQ(bytes[0], 129); // 500 >> 8 = 1
    EXPECT_EQ(bytes[1], 129);
    EXPECT_EQ(bytes[2048], 126); // -500 >> 8 = -2
    EXPECT_EQ(bytes[2049], 126);
    EXPECT_EQ(bytes[4096], 128);
    MixerClose();
}
