// The program's random numbers: ranges, repeatability, the bits a draw uses and the reports.
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xRand.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

TEST(Rand, StaysInRangeAndCoversIt)
{
    xRandSeed(12345);
    for (uint32_t n : {1u, 2u, 10u, 255u, 256u, 1000u, 0x7FFFFFFFu})
    {
        std::set<uint32_t> seen;
        for (int i = 0; i < 2000; ++i)
        {
            uint32_t v = xRand(n);
            ASSERT_LT(v, n);
            seen.insert(v);
        }
        if (n <= 10)
        {
            EXPECT_EQ(seen.size(), n) << n;
        }
    }
}

TEST(Rand, SameSeedSameSequenceAndDrawsUseTheTopBits)
{
    std::vector<uint32_t> a, b, fifteen, ten;
    xRandSeed(777);
    for (int i = 0; i < 500; ++i)
        a.push_back(xRand(1000));
    xRandSeed(777);
    for (int i = 0; i < 500; ++i)
        b.push_back(xRand(1000));
    EXPECT_EQ(a, b);

    // Ranges 10 and 15 both take the top 4 bits of each word: the draws for 10 are the draws for 15 that
    // happen to be below 10.
    xRandSeed(99);
    for (int i = 0; i < 600; ++i)
        fifteen.push_back(xRand(15));
    xRandSeed(99);
    std::vector<uint32_t> expected;
    for (uint32_t v : fifteen)
        if (v < 10)
            expected.push_back(v);
    for (size_t i = 0; i < expected.size() - 40; ++i)
        ten.push_back(xRand(10));
    expected.resize(ten.size());
    EXPECT_EQ(ten, expected);
}

TEST(Rand, ZeroAndLargeSmallRangesAreReported)
{
    TraceCapture trace;
    long before = xAssertFailureCount();
    EXPECT_EQ(xRand(0), 0u);
    EXPECT_TRUE(trace.Contains("RandInt(0) is undefined."));
    EXPECT_LT(xRandSmall(300), 300u);
    EXPECT_TRUE(trace.Contains("Use xRand for random numbers > 256 is NOT TRUE"));
    EXPECT_EQ(xAssertFailureCount(), before + 2);
    EXPECT_LT(xRandSmall(256), 256u);
    EXPECT_EQ(xAssertFailureCount(), before + 2);
}

TEST(Rand, StartupSeedsTellProcessesAndMomentsApart)
{
    const uint64_t instant = 1798761600ull * 1000000000ull; // 2027-01-01, in nanoseconds
    // Every process id at one instant has its own seed.
    std::set<uint32_t> byProcess;
    for (uint32_t pid = 1; pid <= 40000; ++pid)
        byProcess.insert(xMixSeed(instant, pid));
    EXPECT_EQ(byProcess.size(), 40000u);
    // One process id started again a microsecond or a second later.
    std::set<uint32_t> byMicrosecond, bySecond;
    for (uint64_t k = 0; k < 20000; ++k)
    {
        byMicrosecond.insert(xMixSeed(instant + k * 1000, 4242));
        bySecond.insert(xMixSeed(instant + k * 1000000000ull, 4242));
    }
    EXPECT_EQ(byMicrosecond.size(), 20000u);
    EXPECT_EQ(bySecond.size(), 20000u);

    // Neighbouring processes draw unrelated sequences, not shifted or mostly equal ones.
    auto draws = [](uint32_t seed) {
        xRandSeed(seed);
        std::vector<uint32_t> v;
        for (int i = 0; i < 50; ++i)
            v.push_back(xRand(1000));
        return v;
    };
    std::vector<uint32_t> a = draws(xMixSeed(instant, 1000));
    std::vector<uint32_t> b = draws(xMixSeed(instant, 1001));
    int same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += a[i] == b[i];
    EXPECT_LT(same, 5);
}
