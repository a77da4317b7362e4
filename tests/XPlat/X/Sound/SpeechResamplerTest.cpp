// The speech resampler: its tables, 661 or 662 samples per 240-sample frame, 22,050 per 8000 in the
// long run, and the gain of -0.703.
#include "XPlat/X/Sound/SpeechResampler.h"
#include <gtest/gtest.h>
#include <numeric>

TEST(SpeechResampler, InterpolationTables)
{
    SpeechResampler::BuildTables();
    const int k[] = {0, 1, 2, 220, 440};
    const int w[] = {0, 74, 149, 16347, 32694};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(SpeechResampler::Weight(k[i]), w[i]);
        EXPECT_EQ(SpeechResampler::Complement(k[i]), 32768 - w[i]);
    }
}

TEST(SpeechResampler, FramesGive661Or662AndTheRatioHolds)
{
    SpeechResampler::BuildTables();
    SpeechResamplerState state;
    int16_t in[240] = {};
    int16_t out[cResamplerMaxOutput];
    long total = 0;
    int seen661 = 0, seen662 = 0;
    // 100 frames are 24,000 input samples: exactly 3 x 8000, so exactly 3 x 22,050 out.
    for (int frame = 0; frame < 100; ++frame)
    {
        int n = SpeechResampler::Resample(state, in, 240, out, cResamplerMaxOutput);
        ASSERT_TRUE(n == 661 || n == 662) << n;
        (n == 661 ? seen661 : seen662)++;
        total += n;
        ASSERT_GE(state.phase, 0);
        ASSERT_LT(state.phase, 441);
    }
    EXPECT_EQ(total, 66150);
    EXPECT_GT(seen661, 0);
    EXPECT_GT(seen662, 0);
}

TEST(SpeechResampler, GainIsMinus0703AndHistoryCarriesAcrossFrames)
{
    SpeechResampler::BuildTables();
    SpeechResamplerState state;
    int16_t in[240];
    std::fill(in, in + 240, 1000);
    int16_t out[cResamplerMaxOutput];
    int n = SpeechResampler::Resample(state, in, 240, out, cResamplerMaxOutput);
    // 1000 x -23036 >> 15 = -704 (the shift rounds down); the smoothing taps add up to 32766 / 32768.
    EXPECT_EQ(out[n - 1], -704);
    // The first output starts from a zero history: only y x 5000 >> 15 with y still 0.
    EXPECT_EQ(out[0], 0);
    // A second frame continues smoothly: no restart at zero.
    n = SpeechResampler::Resample(state, in, 240, out, cResamplerMaxOutput);
    EXPECT_EQ(out[0], -704);
    // Output can be cut; the state still advances over the whole frame.
    SpeechResamplerState a, b;
    int16_t small[10];
    SpeechResampler::Resample(a, in, 240, small, 10);
    SpeechResampler::Resample(b, in, 240, out, cResamplerMaxOutput);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.history[2], b.history[2]);
}
