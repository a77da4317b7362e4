// "TS" speech sounds (G.723.1 frames made by ffmpeg from a sine sweep) through libavcodec's decoder and
// the resampler: sample counts, two streams decoding alternately, and ducking in the mixer.
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "SoundBlocks.h"
#include "TestStreams.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{
// A speech sound of 8000 Hz samples: its "TS" block (sample count = everything the frames give).
std::vector<uint8_t> SpeechSound(double f0, double f1, uint32_t samples8k, int amplitude = 12000)
{
    std::vector<uint8_t> frames =
        TestStreams::SpeechFrames(SoundBlocks::SineSweep(samples8k, 8000, f0, f1, amplitude));
    // Anything other than whole 24-byte frames is treated as a failure to make the stream.
    if (frames.empty() || frames.size() % 24 != 0)
        return {};
    // Each 24-byte frame is 240 samples at 8000 Hz. For example, 100 frames are 24000 samples at 8
    // kHz, which is 66150 at 22050 Hz.
    uint32_t count = static_cast<uint32_t>(frames.size() / 24 * 240 * 22050 / 8000);
    return SoundBlocks::Speech(count, frames);
}

// True when GetSoundSampleCount reports a positive sample count for the block, which also sets up
// s for decoding.
bool Start(SoundStream& s, const std::vector<uint8_t>& block)
{
    return GetSoundSampleCount(block.data(), static_cast<uint32_t>(block.size()), &s) > 0;
}

// Decodes one piece; returns its samples.
std::vector<int16_t> Piece(SoundStream& s)
{
    // Returns nothing once every byte is consumed, so a finished stream can still be asked without
    // decoding further.
    if (s.m_consumed >= s.m_dataLength)
        return {};
    s.m_consumed += DecodePiece(s, s.m_dataLength - s.m_consumed);
    return std::vector<int16_t>(s.m_decodeBuffer, s.m_decodeBuffer + s.m_available);
}

std::vector<int16_t> DecodeAlone(const std::vector<uint8_t>& block)
{
    SoundStream s;
    std::vector<int16_t> out;
    if (!Start(s, block))
        return out;
    // The first piece is taken before the test. The loop breaks right after adding the piece that
    // consumed the last byte.
    for (auto p = Piece(s); s.m_consumed < s.m_dataLength || !p.empty(); p = Piece(s))
    {
        out.insert(out.end(), p.begin(), p.end());
        if (s.m_consumed >= s.m_dataLength)
            break;
    }
    return out;
}

// Skips the calling test when the ffmpeg tool that makes the G.723.1 frames is absent.
#define REQUIRE_FFMPEG()                                                                                     \
    if (!TestStreams::HaveTool("ffmpeg"))                                                                    \
    GTEST_SKIP() << "ffmpeg is not installed: G.723.1 test streams cannot be made"
} // namespace

TEST(SpeechDecode, FramesGive661Or662AndTheLongRunRatio)
{
    REQUIRE_FFMPEG();
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::vector<uint8_t> frames =
        TestStreams::SpeechFrames(SoundBlocks::SineSweep(24000, 8000, 200, 1800, 12000));
    ASSERT_EQ(frames.size(), 100u * 24) << "ffmpeg did not give 100 frames of 24 bytes";
    // The declared count of 1000000 is far beyond what 100 frames give, so the frames, not the
    // count, end decoding here.
    std::vector<uint8_t> block = SoundBlocks::Speech(1000000, frames);
    SoundStream s;
    ASSERT_TRUE(Start(s, block));
    EXPECT_EQ(s.m_format.formatTag, eSoundSpeech);
    size_t total = 0;
    double energy = 0;
    for (int frame = 0; frame < 100; ++frame)
    {
        std::vector<int16_t> p = Piece(s);
        // 240 samples at 8000 Hz are 661.5 at 22050 Hz, so pieces alternate between 661 and 662.
        // 100 frames total 24000 * 22050 / 8000 = 66150 = 3 * 22050.
        ASSERT_TRUE(p.size() == 661 || p.size() == 662) << p.size();
        total += p.size();
        for (int16_t v : p)
            energy += double(v) * v;
    }
    EXPECT_EQ(total, 3u * 22050);
    EXPECT_EQ(s.m_consumed, s.m_dataLength);
    EXPECT_GT(std::sqrt(energy / total), 1000.0) << "the decoded speech is nearly silent";
}

TEST(SpeechDecode, TwoStreamsDecodeAlternatelyWithoutDisturbingEachOther)
{
    REQUIRE_FFMPEG();
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    // The two sounds differ in length, sweep and amplitude, so any state leaking between streams
    // would change the output.
    std::vector<uint8_t> a = SpeechSound(150, 900, 8000), b = SpeechSound(1200, 300, 6000, 9000);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    std::vector<int16_t> aloneA = DecodeAlone(a), aloneB = DecodeAlone(b);
    SoundStream sa, sb;
    ASSERT_TRUE(Start(sa, a));
    ASSERT_TRUE(Start(sb, b));
    std::vector<int16_t> mixedA, mixedB;
    // Takes one piece from each stream per round. Piece returns nothing for a finished stream, so
    // the longer stream keeps going.
    while (sa.m_consumed < sa.m_dataLength || sb.m_consumed < sb.m_dataLength)
    {
        auto pa = Piece(sa);
        mixedA.insert(mixedA.end(), pa.begin(), pa.end());
        auto pb = Piece(sb);
        mixedB.insert(mixedB.end(), pb.begin(), pb.end());
    }
    EXPECT_EQ(mixedA, aloneA);
    EXPECT_EQ(mixedB, aloneB);
    // Starting a sound again gives the decoder's initial state back.
    ASSERT_TRUE(Start(sa, a));
    std::vector<int16_t> again;
    while (sa.m_consumed < sa.m_dataLength)
    {
        auto p = Piece(sa);
        again.insert(again.end(), p.begin(), p.end());
    }
    EXPECT_EQ(again, aloneA);
}

TEST(SpeechDecode, DamagedFramesNeverStall)
{
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::mt19937 random(4);
    // 3000 random bytes make 125 frames of 24 bytes.
    std::vector<uint8_t> frames(3000);
    for (uint8_t& byte : frames)
        byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> block = SoundBlocks::Speech(500000, frames);
    SoundStream s;
    ASSERT_TRUE(Start(s, block));
    int pieces = 0;
    while (s.m_consumed < s.m_dataLength && pieces < 10000)
    {
        uint32_t left = s.m_dataLength - s.m_consumed;
        uint32_t used = DecodePiece(s, left);
        ASSERT_GT(used, 0u);
        ASSERT_LE(used, left);
        // A damaged frame may give no samples, but never a count other than a whole frame's 661 or
        // 662.
        ASSERT_TRUE(s.m_available == 0 || s.m_available == 661 || s.m_available == 662);
        s.m_consumed += used;
        ++pieces;
    }
    EXPECT_EQ(s.m_consumed, s.m_dataLength);
}

class SpeechMixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The install member is constructed before SetUp runs, so the mixer opens with it already
        // in place.
        ASSERT_EQ(MixerOpen(-1, cWaveFormat16Mono, -1), eMixerOk);
        MixerResume();
    }
    void TearDown() override { MixerClose(); }
    // Mixes the queued sounds into `buffers` buffers and returns the samples.
    std::vector<int16_t> Mix(const std::vector<std::pair<int, SoundHeader*>>& sounds)
    {
        // Stopping and resuming before every mix, and noting how many samples were captured
        // beforehand, makes each call return only its own output.
        MixerStop();
        MixerResume();
        size_t before = CaptureWaveOut::Current()->Samples().size();
        for (auto& [channel, header] : sounds)
        {
            header->m_loopsLeft = 1;
            EXPECT_EQ(MixerQueue(channel, header), eQueueOk);
        }
        MixerService(40 * 46);
        std::vector<int16_t> all = CaptureWaveOut::Current()->Samples();
        // Drops the samples captured by earlier Mix calls in the same test.
        return std::vector<int16_t>(all.begin() + before, all.end());
    }
    SoundHeader Header(const std::vector<uint8_t>& block)
    {
        SoundHeader h;
        h.m_data = block.data();
        h.m_dataSize = static_cast<uint32_t>(block.size());
        h.m_progressScale = 100;
        return h;
    }
    FakeClock clock{1000};
    CaptureWaveOut::Install install;
};

TEST_F(SpeechMixerTest, OtherChannelsAreDuckedWhileSpeechIsAudible)
{
    REQUIRE_FFMPEG();
    // Half a second of digital silence first, so the first audible sample falls inside a buffer.
    std::vector<int16_t> pcm8k(4000, 0);
    std::vector<int16_t> sweep = SoundBlocks::SineSweep(6000, 8000, 200, 1500, 6000);
    pcm8k.insert(pcm8k.end(), sweep.begin(), sweep.end());
    std::vector<uint8_t> frames = TestStreams::SpeechFrames(pcm8k);
    ASSERT_EQ(frames.size() % 24, 0u);
    std::vector<uint8_t> speech =
        SoundBlocks::Speech(static_cast<uint32_t>(frames.size() / 24 * 240 * 22050 / 8000), frames);
    // Three seconds of a constant 2000. The test expects the music channel to add 1000 to each
    // sample normally and 500 while ducked.
    std::vector<uint8_t> music = SoundBlocks::ConstantWave(2000, 22050 * 3);
    SoundHeader hs = Header(speech), hm = Header(music);
    std::vector<int16_t> alone = Mix({{2, &hs}});
    std::vector<int16_t> both = Mix({{0, &hm}, {2, &hs}});
    ASSERT_EQ(alone.size(), both.size());
    // With no stream, GetSoundSampleCount only reports the declared count, which is the number of
    // speech samples the mixer writes.
    const size_t spoken = GetSoundSampleCount(speech.data(), static_cast<uint32_t>(speech.size()), nullptr);
    ASSERT_LT(spoken, alone.size());
    int duckedBuffers = 0, partlyDucked = 0;
    // The first buffer starts the speech stream, so speech is recognised from the second on.
    for (size_t b = 1; b < alone.size() / 1024; ++b)
    {
        size_t begin = b * 1024;
        // written is how many speech samples fall in this buffer. For example, spoken = 5000 and
        // begin = 4096 give 904. first is the offset of the first nonzero one. If all are zero,
        // first is reset to 0, so the whole written span is expected to be ducked.
        size_t written = spoken > begin ? std::min<size_t>(spoken - begin, 1024) : 0;
        size_t first = 0;
        while (first < written && alone[begin + first] == 0)
            ++first;
        if (first == written)
            first = 0;
        bool anyDucked = false;
        for (size_t i = 0; i < 1024; ++i)
        {
            bool ducked = i >= first && i < written;
            int music = both[begin + i] - alone[begin + i];
            ASSERT_EQ(music, ducked ? 500 : 1000) << "buffer " << b << " position " << i;
            anyDucked |= ducked;
        }
        duckedBuffers += anyDucked;
        // Counts buffers where ducking begins after the buffer's first sample.
        partlyDucked += first > 0;
    }
    EXPECT_GT(duckedBuffers, 10);
    EXPECT_GE(partlyDucked, 1) << "no buffer had speech start inside it";
}

TEST_F(SpeechMixerTest, TwoSpeechChannelsAddAtFullWeightWithoutDisturbingEachOther)
{
    REQUIRE_FFMPEG();
    std::vector<uint8_t> a = SpeechSound(150, 900, 8000, 5000), b = SpeechSound(1200, 300, 6000, 5000);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    SoundHeader ha = Header(a), hb = Header(b);
    std::vector<int16_t> onlyA = Mix({{2, &ha}});
    std::vector<int16_t> onlyB = Mix({{3, &hb}});
    // Each speech channel must add at full weight, with no ducking or scaling between them, so
    // every mixed sample is the exact integer sum of the two solo mixes.
    std::vector<int16_t> both = Mix({{2, &ha}, {3, &hb}});
    ASSERT_EQ(both.size(), onlyA.size());
    for (size_t i = 0; i < both.size(); ++i)
        ASSERT_EQ(both[i], onlyA[i] + onlyB[i]) << "sample " << i;
}
