// The one-timer child handler: repeat counts, a stall, elapsed time and the 32-bit wrap.
#include "GameClient/Event/TimerEventHandler.h"
#include "FakeClock.h"
#include "RecordingHandler.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>

namespace
{
// Counts the ET_Timer entries the owner has recorded.
int CountTimers(const RecordingHandler& h)
{
    int n = 0;
    for (uint32_t t : h.types)
        n += t == ET_Timer;
    return n;
}
} // namespace

TEST(Timer, RepeatCountsDecideHowOftenItFires)
{
    struct Case
    {
        int32_t repeat;
        int expectedFirings;
    } cases[] = {{0, 1}, {2, 3}, {-1, 21}};
    for (const Case& c : cases)
    {
        FakeClock clock;
        RecordingHandler owner(nullptr, "Owner");
        TimerEventHandler timer(&owner);
        ASSERT_EQ(timer.SetTimer(0, 100, c.repeat), 0);
        for (int pass = 0; pass < 21; ++pass)
        {
            // 101 ms per pass is past the 100 ms interval, so every pass finds the timer due.
            clock.Advance(101);
            owner.HandleEvents();
        }
        owner.HandleEvents(); // delivers the last one posted
        EXPECT_EQ(CountTimers(owner), c.expectedFirings) << c.repeat;
        EXPECT_EQ(timer.IsRunning(), c.repeat == -1 ? 1 : 0) << c.repeat;
    }
}

TEST(Timer, TimerEventCarriesIndexIntervalAndSource)
{
    FakeClock clock;
    RecordingHandler owner(nullptr, "Owner");
    TimerEventHandler timer(&owner);
    Event seen;
    owner.onHandle = [&](Event& e) { seen = e; };
    timer.SetTimer(0, 250, 0);
    clock.Advance(250);
    owner.HandleEvents();
    EXPECT_EQ(owner.types.size(), 0u); // due only when now is past the due time
    // At 251 ms the timer is due. The first pass posts the event and the second delivers it.
    clock.Advance(1);
    owner.HandleEvents();
    owner.HandleEvents();
    ASSERT_EQ(seen.GetType(), static_cast<uint32_t>(ET_Timer));
    // Parameter 0 is the timer index as a long; parameter 1 is the interval as unsigned.
    EXPECT_EQ(seen.GetParamType(0), ePTLong);
    EXPECT_EQ(seen.GetParam(0), 0);
    EXPECT_EQ(seen.GetParamType(1), ePTUInt);
    EXPECT_EQ(seen.GetParam(1), 250);
    EXPECT_EQ(owner.sources.back(), &timer);
}

TEST(Timer, FiresOnceAfterAStallAndKeepsToItsGrid)
{
    // A 100 ms timer due at 1100 misses ten periods: a one-second stall of the loop, or an owner that was
    // inactive for a second.
    for (bool inactive : {false, true})
    {
        SCOPED_TRACE(inactive ? "inactive owner" : "stalled loop");
        // Starting at 1000 makes the first due time 1100.
        FakeClock clock(1000);
        RecordingHandler root(nullptr, "Root");
        RecordingHandler owner(&root, "Owner");
        TimerEventHandler timer(&owner);
        timer.SetTimer(0, 100, -1);
        if (inactive)
        {
            owner.SetActive(0);
            for (int i = 0; i < 10; ++i)
            {
                clock.Advance(100);
                root.HandleEvents();
            }
            EXPECT_EQ(CountTimers(owner), 0); // frozen while its owner is inactive
            owner.SetActive(1);
        }
        else
            clock.Advance(1000);
        clock.Advance(50); // 2050
        for (int pass = 0; pass < 12; ++pass)
            root.HandleEvents();
        // At 2050 ten periods have passed but only one firing comes, and the due time moves to
        // 2100 on the original grid, not to 2050 + 100.
        EXPECT_EQ(CountTimers(owner), 1);
        EXPECT_EQ(timer.GetDueTime(), 2100u);
        // 2101 is past 2100, which gives the second firing.
        clock.Advance(51);
        root.HandleEvents();
        root.HandleEvents();
        EXPECT_EQ(CountTimers(owner), 2);
    }
}

TEST(Timer, SettingTwiceBadIndexAndElapsedTime)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler owner(nullptr, "Owner");
    TimerEventHandler timer(&owner);
    ReportCounter reports;
    EXPECT_EQ(timer.GetTimerElapsed(0), 0); // not running
    EXPECT_EQ(timer.SetTimer(0, 100, -1), 0);
    EXPECT_EQ(timer.GetTimerElapsed(0), 0);
    clock.Advance(30);
    EXPECT_EQ(timer.GetTimerElapsed(0), 30);
    // Setting a running timer again returns -1 and reports.
    EXPECT_EQ(timer.SetTimer(0, 500, 0), -1);
    EXPECT_TRUE(trace.Contains("(ERROR: Timer set more than once.)"));
    EXPECT_EQ(timer.GetDueTime(), clock.Now() - 30 + 100); // old schedule kept
    clock.Advance(71);
    owner.HandleEvents();
    // The timer fired at its due time of 100 and the clock reads 101, so elapsed is counted from
    // the due time, not from the pass.
    EXPECT_EQ(timer.GetTimerElapsed(0), 1); // restarts after a firing
    struct BadIndex
    {
        const char* what;
        int result;
    } bad[] = {{"set", timer.SetTimer(1, 10, 0)},
               {"clear", timer.ClearTimer(-1)},
               {"elapsed", timer.GetTimerElapsed(2)}};
    for (const BadIndex& b : bad)
        EXPECT_EQ(b.result, -1) << b.what;
    EXPECT_TRUE(trace.Contains("(ERROR: Invalid timer index.)"));
    // Four reports: the second set plus the three invalid indices.
    EXPECT_EQ(reports.Count(), 4);
    EXPECT_EQ(timer.ClearTimer(0), 0);
    EXPECT_EQ(timer.IsRunning(), 0);
    // After ClearTimer the timer can be set again.
    EXPECT_EQ(timer.SetTimer(0, 10, 0), 0);
}

TEST(Timer, SurvivesTheWrapOfTheClock)
{
    FakeClock clock(0xFFFFFF00u);
    RecordingHandler owner(nullptr, "Owner");
    TimerEventHandler timer(&owner);
    timer.SetTimer(0, 0x200, 0); // due after the wrap
    // 0xFFFFFF00 + 0x200 wraps to 0x100 in uint32_t arithmetic.
    uint32_t due = clock.Now() + 0x200;
    EXPECT_FALSE(owner.HasPendingWorkInTree(clock.Now()));
    uint32_t next = 0;
    ASSERT_TRUE(owner.GetNextDueTimeInTree(next));
    EXPECT_EQ(next, due);
    clock.Advance(0x1FF);
    owner.HandleEvents();
    // The clock reads 0xFF, one short of the due time; the timer must still run although 0xFF is
    // smaller than the start time.
    EXPECT_EQ(timer.IsRunning(), 1);
    clock.Advance(2);
    // At 0x101 the timer is past due: it is pending, fires once and stops.
    EXPECT_TRUE(owner.HasPendingWorkInTree(clock.Now()));
    owner.HandleEvents();
    EXPECT_EQ(timer.IsRunning(), 0);
    owner.HandleEvents();
    EXPECT_EQ(CountTimers(owner), 1);
}

TEST(Timer, PendingWorkQueriesSeeQueuesAndTheNearestLiveTimer)
{
    FakeClock clock(5000);
    RecordingHandler root(nullptr, "Root");
    RecordingHandler frozen(&root, "Frozen");
    // soon's owner is the one frozen below, so soon is left out of the nearest due time while its
    // owner is inactive.
    TimerEventHandler soon(&frozen), later(&root), latest(&root);
    uint32_t due = 0;
    EXPECT_FALSE(root.GetNextDueTimeInTree(due));
    soon.SetTimer(0, 10, 0);
    later.SetTimer(0, 300, 0);
    latest.SetTimer(0, 900, 0);
    frozen.SetActive(0);
    ASSERT_TRUE(root.GetNextDueTimeInTree(due));
    EXPECT_EQ(due, 5300u); // the frozen one does not count
    frozen.SetActive(1);
    ASSERT_TRUE(root.GetNextDueTimeInTree(due));
    EXPECT_EQ(due, 5010u);

    // The total is shared by all handlers, so the check is made against a baseline.
    long queuedBefore = EventHandler::GetQueuedEventTotal();
    EXPECT_FALSE(root.HasPendingWorkInTree(clock.Now()));
    root.PostTo(&later, ET_Key);
    EXPECT_EQ(EventHandler::GetQueuedEventTotal(), queuedBefore + 1);
    EXPECT_TRUE(root.HasPendingWorkInTree(clock.Now()));
    root.HandleEvents();
    EXPECT_EQ(EventHandler::GetQueuedEventTotal(), queuedBefore);
    EXPECT_FALSE(root.HasPendingWorkInTree(clock.Now()));
}
