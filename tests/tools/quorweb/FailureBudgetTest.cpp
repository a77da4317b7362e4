// The failure budget on a fake clock: five failures within a minute block a key for a minute, each
// further block doubles up to fifteen minutes, failures spread wider than the window never block, keys
// are apart, and a key quiet for fifteen minutes starts again from the first block and is forgotten.
#include "FailureBudget.h"
#include <gtest/gtest.h>

namespace
{
constexpr long cSecond = 1000;
constexpr long cMinute = 60 * cSecond;

struct Step
{
    long atMs;
    const char* key;
    // true: a failure, expecting the block it starts (ms); false: a check, expecting 1 when blocked.
    bool fail;
    long expected;
};

// Five failures of key from startMs, a second apart; the last one expects a block of blockMs.
void FiveFailures(std::vector<Step>& steps, long startMs, const char* key, long blockMs)
{
    for (long i = 0; i < 5; ++i)
        steps.push_back({startMs + i * cSecond, key, true, i == 4 ? blockMs : 0});
}
} // namespace

TEST(FailureBudget, BlocksAfterFiveFailuresAMinuteAndDoublesUpToFifteenMinutes)
{
    std::vector<Step> steps;
    // Spread wider than the window: never five within a minute.
    for (long i = 0; i < 10; ++i)
        steps.push_back({i * 16 * cSecond, "carol", true, 0});
    long start = 10 * cMinute;
    FiveFailures(steps, start, "alice", cMinute);
    steps.push_back({start + 4 * cSecond, "bobby", false, 0});
    steps.push_back({start + 4 * cSecond + cMinute - 1, "alice", false, 1});
    steps.push_back({start + 4 * cSecond + cMinute, "alice", false, 0});
    start += 2 * cMinute;
    for (long block : {2 * cMinute, 4 * cMinute, 8 * cMinute, 15 * cMinute, 15 * cMinute})
    {
        FiveFailures(steps, start, "alice", block);
        steps.push_back({start + 4 * cSecond + block - 1, "alice", false, 1});
        start += block + 10 * cSecond;
    }
    // Quiet for fifteen minutes after its last block: back to the first block.
    FiveFailures(steps, start + 15 * cMinute, "alice", cMinute);

    FailureBudget budget;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(s.atMs) + " ms, " + s.key);
        if (s.fail)
            EXPECT_EQ(budget.Fail(s.key, s.atMs), s.expected);
        else
            EXPECT_EQ(budget.Blocked(s.key, s.atMs) ? 1 : 0, s.expected);
    }
}

TEST(FailureBudget, QuietKeysAreForgotten)
{
    FailureBudget budget;
    for (int i = 0; i < 1000; ++i)
        budget.Fail("guess" + std::to_string(i), i);
    EXPECT_EQ(budget.Size(), 1000u);
    budget.Fail("later", 1000 + 15 * cMinute);
    EXPECT_EQ(budget.Size(), 1u);
}
