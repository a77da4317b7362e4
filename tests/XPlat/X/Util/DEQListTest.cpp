// Slot list: reservation order, growth, release and the chains.
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDEQList.h"
#include "XPlat/X/xExcept.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The walk starts at the newest slot and follows GetNext; the 1,000-entry cap stops it if the
// chain loops.
std::vector<xDEQRef> NewestFirst(xDEQList& list)
{
    std::vector<xDEQRef> refs;
    for (xDEQRef r = list.GetInUseHead(); r != 0 && refs.size() < 1000; r = list.GetNext(r))
        refs.push_back(r);
    return refs;
}

// The walk starts at the oldest slot and follows GetPrev, so a consistent list gives NewestFirst's
// order reversed.
std::vector<xDEQRef> OldestFirst(xDEQList& list)
{
    std::vector<xDEQRef> refs;
    for (xDEQRef r = list.GetInUseTail(); r != 0 && refs.size() < 1000; r = list.GetPrev(r))
        refs.push_back(r);
    return refs;
}
} // namespace

TEST(DEQList, ReservesInOrderAndGrowsByItsStepWhenFull)
{
    // References start at 1, and each reservation becomes the new head while the first stays the
    // tail.
    xDEQList list(4);
    EXPECT_EQ(list.GetCapacity(), 4);
    for (xDEQRef expected = 1; expected <= 4; ++expected)
        EXPECT_EQ(list.ReserveRef(expected * 10, 0, 1), expected);
    EXPECT_EQ(list.GetCapacity(), 4);
    EXPECT_TRUE(list.IsFull());
    // Reserving in a full list of 4 grows it to 8 and returns reference 5, and earlier data items
    // keep their values.
    EXPECT_EQ(list.ReserveRef(50, 0, 1), 5);
    EXPECT_EQ(list.GetCapacity(), 8);
    EXPECT_EQ(list.GetInUseHead(), 5);
    EXPECT_EQ(list.GetInUseTail(), 1);
    EXPECT_EQ(NewestFirst(list), (std::vector<xDEQRef>{5, 4, 3, 2, 1}));
    EXPECT_EQ(OldestFirst(list), (std::vector<xDEQRef>{1, 2, 3, 4, 5}));
    // Data survives the growth.
    for (xDEQRef r = 1; r <= 5; ++r)
        EXPECT_EQ(list.GetDataItem(r), static_cast<xDEQData>(r * 10));
    EXPECT_EQ(list.GetInUseCount(), 5);
}

TEST(DEQList, ReleaseKeepsChainsConsistentAndReusesTheLastFreed)
{
    xDEQList list(4);
    for (int i = 0; i < 4; ++i)
        list.ReserveRef(0, 0, 0);
    list.ReleaseRef(1, 1); // the tail: the next newer one takes its place
    EXPECT_EQ(list.GetInUseTail(), 2);
    list.ReleaseRef(3, 1); // from the middle
    EXPECT_EQ(NewestFirst(list), (std::vector<xDEQRef>{4, 2}));
    EXPECT_EQ(OldestFirst(list), (std::vector<xDEQRef>{2, 4}));
    // After slots 1 and then 3 are freed, ReserveCached returns 3, the last one freed, and makes
    // it the head.
    EXPECT_EQ(list.ReserveCached(0), 3);
    EXPECT_EQ(list.GetInUseHead(), 3);
    list.ReleaseRef(3, 1); // the head
    list.ReleaseRef(4, 1);
    list.ReleaseRef(2, 1); // the only one left
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetInUseHead(), 0);
    EXPECT_EQ(list.GetInUseTail(), 0);
    // Releasing every slot leaves the capacity at 4.
    EXPECT_EQ(list.GetCapacity(), 4);
}

TEST(DEQList, SetDataOnlyWhenAskedAndClearOnlyWhenAsked)
{
    xDEQList list(2);
    // The second argument comes back as the slot's user flags.
    xDEQRef r = list.ReserveRef(77, 5, 1);
    EXPECT_EQ(list.GetUserFlags(r), 5);
    // ReleaseCached keeps the data item, so reserving the slot again still reads 77; SetDataItem
    // returns the old value.
    list.ReleaseCached(r); // keeps the data item
    xDEQRef again = list.ReserveCached(0);
    EXPECT_EQ(again, r);
    EXPECT_EQ(list.GetDataItem(again), 77u);
    EXPECT_EQ(list.SetDataItem(again, 88), 77u);
    list.ReleaseRef(again, 1);
    // ReleaseRef with 1 clears the slot, so its data reads 0 afterwards.
    EXPECT_EQ(list.GetDataItem(again), 0u);
}

TEST(DEQList, ReferencesThatNameNoSlotGiveZeroOrAReport)
{
    TraceCapture trace;
    xDEQList list(4);
    list.ReserveRef(9, 0, 1);
    // Reference 0 and reference 5, beyond the four slots, both read as 0.
    EXPECT_EQ(list.GetDataItem(0), 0u);
    EXPECT_EQ(list.GetDataItem(5), 0u);
    long before = xAssertFailureCount();
    // These three calls raise three assertions in total, and the one reserved slot is still in use
    // afterwards.
    EXPECT_EQ(list.SetDataItem(5, 1), 0u);
    EXPECT_EQ(list.GetNext(0), 0);
    list.ReleaseRef(0, 1);
    EXPECT_EQ(xAssertFailureCount(), before + 3);
    EXPECT_TRUE(trace.Contains("pItem is NOT TRUE"));
    EXPECT_TRUE(trace.Contains("pToFree is NOT TRUE"));
    EXPECT_EQ(list.GetInUseCount(), 1);
}

TEST(DEQList, StopsGrowingAtTheLargestSixteenBitReference)
{
    TraceCapture trace;
    // Growth stops at 32,767 slots, the largest 16-bit reference. The next reservation fails
    // inside xProtected with code 1 and leaves the count unchanged.
    xDEQList list(16384);
    for (int i = 0; i < 32767; ++i)
        ASSERT_NE(list.ReserveRef(0, 0, 0), 0) << i;
    EXPECT_EQ(list.GetCapacity(), 32767);
    int16_t code = xProtected([&] { list.ReserveRef(0, 0, 0); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(list.GetInUseCount(), 32767);
}
