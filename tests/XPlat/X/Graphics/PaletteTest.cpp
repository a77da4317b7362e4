// The built-in palette, the platform palette made from it and colour matching.
#include "XPlat/X/Graphics/xPaletteTable.h"
#include <gtest/gtest.h>

namespace
{
struct Entry
{
    int index;
    int r, g, b;
};

void ExpectPlatform(const xPaletteTable& table, const Entry& e)
{
    const auto& p = table.Platform();
    EXPECT_EQ(p[e.index][0], e.r) << "entry " << e.index;
    EXPECT_EQ(p[e.index][1], e.g) << "entry " << e.index;
    EXPECT_EQ(p[e.index][2], e.b) << "entry " << e.index;
}
} // namespace

TEST(Palette, PlatformPaletteOfTheBuiltInOne)
{
    const Entry cases[] = {
        {0, 0, 0, 0},        {1, 128, 0, 0},       {7, 192, 192, 192},   {8, 192, 220, 192},
        {9, 166, 202, 240},  {10, 255, 255, 204},  {11, 255, 255, 153},  {14, 255, 204, 255},
        {15, 255, 204, 204}, {217, 0, 0, 51},      {218, 238, 0, 0},     {223, 68, 0, 0},
        {224, 0, 238, 0},    {235, 0, 0, 68},      {236, 238, 238, 238}, {244, 34, 34, 34},
        {245, 0, 0, 1},      {246, 255, 251, 240}, {247, 160, 160, 164}, {248, 128, 128, 128},
        {253, 255, 0, 255},  {255, 255, 255, 255},
    };
    xPaletteTable table;
    for (const Entry& e : cases)
        ExpectPlatform(table, e);
    // The program palette keeps its own colours between the static ends.
    EXPECT_EQ(table.Program().colors[245][2], 1);
    EXPECT_EQ(table.Program().colors[0][0], 0);
}

TEST(Palette, ColourEqualToASuppliedStaticEntryDiffersByOneInBlue)
{
    xPalette p = xPaletteTable::BuiltIn();
    // Entry 100 equals the caller's entry 249 (red); entry 101 equals two of them (250 and 251 both green).
    p.colors[100][0] = 255, p.colors[100][1] = 0, p.colors[100][2] = 0;
    p.colors[101][0] = 0, p.colors[101][1] = 255, p.colors[101][2] = 0;
    p.colors[251][0] = 0, p.colors[251][1] = 255, p.colors[251][2] = 0;
    xPaletteTable table;
    table.Set(p);
    ExpectPlatform(table, {100, 255, 0, 1});
    ExpectPlatform(table, {101, 0, 255, 0});
    EXPECT_EQ(table.Program().colors[100][2], 0);
    // The static end keeps the static colour whatever the caller supplied.
    ExpectPlatform(table, {251, 255, 255, 0});
}

TEST(Palette, NearestEntryWithLowestIndexOnTies)
{
    struct Case
    {
        xColor color;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0},   {{0, 0, 1, 0}, 245},      {{255, 255, 255, 0}, 255}, {{255, 0, 0, 0}, 249},
        {{128, 0, 0, 0}, 1}, {{250, 250, 205, 0}, 10}, {{1, 0, 0, 0}, 0},         {{200, 0, 0, 0}, 77},
        {{0, 0, 2, 0}, 245}, {{17, 17, 17, 0}, 245},
    };
    xPaletteTable table;
    for (const Case& c : cases)
        EXPECT_EQ(table.Nearest(c.color), c.expected)
            << int(c.color.red) << "," << int(c.color.green) << "," << int(c.color.blue);
    // Two entries at the same distance: the lower index wins.
    xPalette p = xPaletteTable::BuiltIn();
    p.colors[20][0] = 10, p.colors[20][1] = 10, p.colors[20][2] = 100;
    p.colors[21][0] = 10, p.colors[21][1] = 10, p.colors[21][2] = 102;
    table.Set(p);
    EXPECT_EQ(table.Nearest({10, 10, 101, 0}), 20);
}
