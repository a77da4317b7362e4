// Layer II sounds made by twolame from a sine sweep, stored in our frame layout and decoded piece by
// piece, against libmpg123's own decoding of the encoder's stream.
#include "SoundBlocks.h"
#include "TestStreams.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <cmath>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <random>

namespace
{
// Feeds the whole MP2 stream to libmpg123 and forces its output to 22050 Hz mono signed 16-bit, so
// it lines up sample for sample with our decoder. The guard bounds the loop.
std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& mp2)
{
    std::vector<int16_t> out;
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(h);
    mpg123_format(h, 22050, MPG123_MONO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    mpg123_feed(h, mp2.data(), mp2.size());
    for (int guard = 0; guard < 100000; ++guard)
    {
        off_t num;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int ret = mpg123_decode_frame(h, &num, &audio, &bytes);
        // NEW_FORMAT only announces the output format and carries no audio. Any other result
        // besides OK ends decoding, because the whole stream was fed at once.
        if (ret == MPG123_NEW_FORMAT)
            continue;
        if (ret != MPG123_OK)
            break;
        const int16_t* s = reinterpret_cast<const int16_t*>(audio);
        // bytes counts bytes, so halve it for 16-bit mono samples.
        out.insert(out.end(), s, s + bytes / 2);
    }
    mpg123_delete(h);
    return out;
}

// Sets up the stream with GetSoundSampleCount, then calls DecodePiece on the remaining bytes until
// all are consumed. Each call must use at least one byte and no more than remain. firstPiece gets
// the sample count of the first piece that yields any samples.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& block, SoundStream& s, size_t& firstPiece)
{
    std::vector<int16_t> out;
    EXPECT_GT(GetSoundSampleCount(block.data(), static_cast<uint32_t>(block.size()), &s), 0u);
    firstPiece = 0;
    for (int guard = 0; guard < 100000 && s.m_consumed < s.m_dataLength; ++guard)
    {
        uint32_t left = s.m_dataLength - s.m_consumed;
        uint32_t used = DecodePiece(s, left);
        EXPECT_GT(used, 0u);
        EXPECT_LE(used, left);
        if (out.empty())
            firstPiece = s.m_available;
        out.insert(out.end(), s.m_decodeBuffer, s.m_decodeBuffer + s.m_available);
        s.m_consumed += used;
    }
    return out;
}
} // namespace

TEST(LayerIIDecode, MatchesLibmpg123WithinFullAccuracyBounds)
{
    if (!TestStreams::HaveTool("twolame"))
        GTEST_SKIP() << "twolame is not installed: Layer II test streams cannot be made";
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    // Two seconds at 22050 Hz (44100 samples), sweeping from 60 to 9000 Hz at amplitude 20000.
    std::vector<int16_t> sweep = SoundBlocks::SineSweep(22050 * 2, 22050, 60, 9000, 20000);
    for (int kbits : {32, 64, 160})
    {
        SCOPED_TRACE(kbits);
        std::vector<uint8_t> mp2;
        std::vector<uint8_t> xmp = TestStreams::LayerII(sweep, kbits, mp2);
        ASSERT_FALSE(xmp.empty()) << "twolame did not give an MPEG-2 Layer II stream";
        std::vector<int16_t> reference = ReferenceDecode(mp2);
        SoundStream s;
        size_t firstPiece = 0;
        std::vector<int16_t> ours = DecodeAll(xmp, s, firstPiece);
        // The first frame comes out at once: the decoder does not wait for the next header.
        EXPECT_EQ(firstPiece, 1152u);
        ASSERT_EQ(ours.size(), reference.size());
        double sumSquares = 0, maxDiff = 0, energy = 0;
        for (size_t i = 0; i < ours.size(); ++i)
        {
            double d = (ours[i] - reference[i]) / 32768.0;
            sumSquares += d * d;
            maxDiff = std::max(maxDiff, std::fabs(d));
            energy += double(ours[i]) * ours[i];
        }
        double rms = std::sqrt(sumSquares / ours.size());
        // d is in units of full scale, so 2^-15 is one 16-bit step. The RMS difference must be
        // under that step's quantisation noise, 2^-15/sqrt(12), and no sample may differ by more
        // than two steps.
        EXPECT_LT(rms, std::pow(2.0, -15) / std::sqrt(12.0));
        EXPECT_LE(maxDiff, std::pow(2.0, -14));
        // Without this check, two decoders that both output near silence would pass the
        // comparisons above.
        EXPECT_GT(std::sqrt(energy / ours.size()), 3000.0) << "the decoded sweep is nearly silent";
    }
}

TEST(LayerIIDecode, DamagedFramesGiveSilenceOrSamplesButNeverMoreThanDeclared)
{
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::mt19937 random(9);
    // The high nibble of byte3 selects the frame size. Each frame is stored with 3 bytes fewer
    // than LayerIIFrameSize gives.
    for (uint8_t byte3 : {0x43, 0x41, 0x83, 0xE1})
    {
        SCOPED_TRACE(int(byte3));
        int stored = LayerIIFrameSize(byte3 >> 4) - 3;
        std::vector<uint8_t> xmp = {'X', 'M', 'P', byte3};
        // Declares 100 samples fewer than 20 frames of 1152 give (22940 rather than 23040), so the
        // last frame must be cut short.
        SoundBlocks::PutBe32(xmp, 20 * 1152 - 100);
        for (int i = 0; i < 20 * stored; ++i)
            xmp.push_back(static_cast<uint8_t>(random()));
        SoundStream s;
        size_t firstPiece = 0;
        std::vector<int16_t> out = DecodeAll(xmp, s, firstPiece);
        // Random frame bodies must still give exactly the declared count while consuming exactly
        // the 20 stored frames.
        EXPECT_EQ(out.size(), 20u * 1152 - 100);
        EXPECT_EQ(s.m_consumed, 20u * stored);
    }
}
