// Rectangle lists: merging additions, overlap reduction, intersection, and large areas.
#include "XPlat/X/Graphics/xRectList.h"
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace
{
using Box = std::tuple<int, int, int, int>;

// Turns the list into a multiset of (left, top, right, bottom) tuples, so comparisons ignore the
// order of entries but still count duplicates.
std::multiset<Box> Boxes(const xRectList& list)
{
    std::multiset<Box> out;
    for (int i = 0; i < list.Count(); ++i)
        out.insert({list[i].left, list[i].top, list[i].right, list[i].bottom});
    return out;
}

// Casts each coordinate to int16_t so the braced initializer of xRect does not narrow.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}

// Pixels covered by the list (at least once).
long CoveredPixels(const xRectList& list, const xRect& area)
{
    // The break counts a pixel once even when several rectangles cover it. Right and bottom are
    // exclusive, so an 8 by 8 box gives 64.
    long n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int i = 0; i < list.Count(); ++i)
                if (x >= list[i].left && x < list[i].right && y >= list[i].top && y < list[i].bottom)
                {
                    ++n;
                    break;
                }
    return n;
}
} // namespace

TEST(RectList, AdditionsMergeOrSplitAsTheirTable)
{
    struct Case
    {
        const char* name;
        std::vector<xRect> adds;
        int32_t tolerance;
        int depth;
        std::multiset<Box> expected;
    };
    // Two overlapping squares become three bands that do not overlap. R(5, 0, 9, 3) at depth 4
    // widens to 4..12, the multiples of four around it. Zero-width and inverted rectangles add
    // nothing. Depth 0 merges even far-apart boxes into one bounding box.
    const Case cases[] = {
        {"contained", {R(0, 0, 20, 20), R(5, 5, 10, 10)}, 0, 10, {{0, 0, 20, 20}}},
        {"containing", {R(5, 5, 10, 10), R(0, 0, 20, 20)}, 0, 10, {{0, 0, 20, 20}}},
        {"touching pair", {R(0, 0, 10, 10), R(10, 0, 20, 10)}, 0, 10, {{0, 0, 20, 10}}},
        {"three bands",
         {R(0, 0, 10, 10), R(5, 5, 15, 15)},
         0,
         10,
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"columns of four", {R(5, 0, 9, 3)}, 1, 4, {{4, 0, 12, 3}}},
        {"empty dropped", {R(5, 5, 5, 9), R(3, 3, 2, 9)}, 0, 10, {}},
        {"far apart", {R(0, 0, 4, 4), R(100, 100, 104, 104)}, 0, 10, {{0, 0, 4, 4}, {100, 100, 104, 104}}},
        {"tolerated waste", {R(0, 0, 4, 4), R(8, 0, 12, 4)}, 2000, 6, {{0, 0, 12, 4}}},
        {"depth exhausted merges", {R(0, 0, 4, 4), R(100, 100, 104, 104)}, 0, 0, {{0, 0, 104, 104}}},
    };
    for (const Case& c : cases)
    {
        xRectList list;
        for (const xRect& r : c.adds)
            list.AddRect(r, c.tolerance, c.depth);
        EXPECT_EQ(Boxes(list), c.expected) << c.name;
    }
}

TEST(RectList, FullListMergesInsteadOfFailing)
{
    // The list is built with 12 but receives 40 separate 8 by 8 boxes, so it must merge to keep
    // within that size.
    xRectList list(12);
    for (int i = 0; i < 40; ++i)
        list.AddRect(R(i * 20, (i % 5) * 30, i * 20 + 8, (i % 5) * 30 + 8), 0, 6);
    EXPECT_LE(list.Count(), 12);
    // Everything added is still covered.
    for (int i = 0; i < 40; ++i)
    {
        // Box i is tested on its own: the full list must intersect it and still cover all 64 of
        // its pixels.
        xRectList one(1);
        one.AddRect(R(i * 20, (i % 5) * 30, i * 20 + 8, (i % 5) * 30 + 8), 0, 6);
        EXPECT_TRUE(list.Intersects(one)) << i;
        EXPECT_EQ(CoveredPixels(list, one[0]), 64) << i;
    }
}

TEST(RectList, ReduceOverlapsTrimsAndRemoves)
{
    xRectList list;
    list.Append(R(0, 0, 100, 20));
    list.Append(R(50, 0, 150, 20)); // same rows: trims the first to 0..50
    list.Append(R(0, 10, 100, 40)); // covers the first's width: cuts its bottom to 10
    list.Append(R(10, 2, 20, 8));   // inside what is left of the first: removed
    list.ReduceOverlaps();
    EXPECT_EQ(Boxes(list), (std::multiset<Box>{{0, 0, 50, 10}, {50, 0, 150, 20}, {0, 10, 100, 40}}));
    // The stored area must follow each trimmed rectangle, e.g. 50 by 10 = 500 for the first.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.Entry(i).area, xRectList::Area(list[i]));
}

TEST(RectList, IntersectKeepsTheCommonPieces)
{
    xRectList a, b, out;
    a.AddRect(R(0, 0, 40, 40), 0, 10);
    a.AddRect(R(100, 0, 140, 40), 0, 10);
    b.AddRect(R(20, 20, 120, 60), 0, 10);
    // a's boxes meet b (20..120 by 20..60) only in rows 20..40, which gives the two pieces. c lies
    // in the gap at 40..100 between a's boxes.
    out.Intersect(a, b, 0, 10);
    EXPECT_EQ(Boxes(out), (std::multiset<Box>{{20, 20, 40, 40}, {100, 20, 120, 40}}));
    EXPECT_TRUE(a.Intersects(b));
    xRectList c;
    c.AddRect(R(50, 50, 60, 60), 0, 10);
    EXPECT_FALSE(a.Intersects(c));
}

TEST(RectList, LargePlacementsKeepTheirAreas)
{
    // Areas beyond 32 signed bits, reachable through art offsets.
    xRectList list;
    list.AddRect(R(-32000, -32000, 32000, 32000), 9000, 4);
    ASSERT_EQ(list.Count(), 1);
    // 64000 squared is 4,096,000,000. That is past the signed 32-bit maximum but fits in unsigned
    // 32 bits.
    EXPECT_EQ(list.Entry(0).area, 64000u * 64000u);
    // It shares the edge x = -32000 and the same rows, so both become one 64768 by 64000 box.
    list.AddRect(R(-32768, -32000, -32000, 32000), 9000, 4); // beside it: merged, nothing wasted
    // It lies inside the merged box, so there is still one entry.
    list.AddRect(R(0, 0, 10, 10), 2000, 6);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], R(-32768, -32000, 32000, 32000));
    EXPECT_EQ(list.Entry(0).area, 64768u * 64000u);
    list.ReduceOverlaps();
    EXPECT_EQ(list.Count(), 1);
}
