// Built-in palette, static colours and colour matching.
#include "XPlat/X/Graphics/xPaletteTable.h"
#include <cstring>

namespace
{
// These are the twenty static colours: Set writes the first ten into entries 0-9 and the last ten
// into entries 246-255 of both palettes.
const uint8_t cStatic[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Fills all 256 entries: 10 head entries, then the 6x6x6 cube of levels minus its 8 corners (216 -
// 8 = 208 entries, 10-217), red, green and blue ramps at 218-235, nine greys at 236-244, entry
// 245, and 10 tail entries at 246-255.
xPalette MakeBuiltIn()
{
    xPalette p;
    auto put = [&](int i, int r, int g, int b) {
        p.colors[i][0] = static_cast<uint8_t>(r);
        p.colors[i][1] = static_cast<uint8_t>(g);
        p.colors[i][2] = static_cast<uint8_t>(b);
    };
    const int head[10][3] = {{255, 255, 255}, {128, 0, 0},    {0, 128, 0},   {128, 128, 0},
                             {0, 0, 128},     {128, 0, 128},  {0, 128, 128}, {192, 192, 192},
                             {255, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i)
        put(i, head[i][0], head[i][1], head[i][2]);
    const int levels[6] = {255, 204, 153, 102, 51, 0};
    int n = 10;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
            {
                // A corner has every component at either 255 or 0.
                bool corner = (r == 0 || r == 5) && (g == 0 || g == 5) && (b == 0 || b == 5);
                if (!corner)
                    put(n++, levels[r], levels[g], levels[b]);
            }
    const int ramp[6] = {238, 221, 187, 170, 119, 68};
    for (int i = 0; i < 6; ++i)
    {
        put(218 + i, ramp[i], 0, 0);
        put(224 + i, 0, ramp[i], 0);
        put(230 + i, 0, 0, ramp[i]);
    }
    const int greys[9] = {238, 221, 187, 170, 136, 119, 85, 68, 34};
    for (int i = 0; i < 9; ++i)
        put(236 + i, greys[i], greys[i], greys[i]);
    put(245, 0, 0, 1);
    const int tail[10][3] = {{255, 255, 255}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                             {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {0, 0, 0}};
    for (int i = 0; i < 10; ++i)
        put(246 + i, tail[i][0], tail[i][1], tail[i][2]);
    p.extra = 0;
    return p;
}
} // namespace

xPaletteTable::xPaletteTable() { Set(BuiltIn()); }

const xPalette& xPaletteTable::BuiltIn()
{
    // It is built on the first call and kept for the rest of the program.
    static const xPalette sBuiltIn = MakeBuiltIn();
    return sBuiltIn;
}

xColor xPaletteTable::StaticColor(int i)
{
    xColor c;
    // An index out of range gives a default xColor.
    if (i < 0 || i >= 20)
        return c;
    c.red = cStatic[i][0];
    c.green = cStatic[i][1];
    c.blue = cStatic[i][2];
    return c;
}

void xPaletteTable::Set(const xPalette& program)
{
    // The copy is taken first, so a call with Program() itself still compares against the caller's
    // entries 246-255 after m_program's ends are overwritten.
    xPalette supplied = program;
    m_program = program;
    for (int i = 0; i < 10; ++i)
    {
        std::memcpy(m_program.colors[i], cStatic[i], 3);
        std::memcpy(m_platform[i], cStatic[i], 3);
        std::memcpy(m_program.colors[246 + i], cStatic[10 + i], 3);
        std::memcpy(m_platform[246 + i], cStatic[10 + i], 3);
    }
    for (int i = 10; i < 246; ++i)
    {
        std::memcpy(m_platform[i], supplied.colors[i], 3);
        // Example: entry 50, equal to both entries 250 and 251, has its blue bit flipped twice and
        // ends unchanged.
        for (int k = 246; k < 256; ++k)
            if (std::memcmp(supplied.colors[i], supplied.colors[k], 3) == 0)
                m_platform[i][2] ^= 1;
    }
    ++m_generation;
}

uint8_t xPaletteTable::Nearest(const xColor& color) const
{
    int best = 0;
    // The largest possible distance is 3 x 255^2 = 195075, well below the start value, so entry 0
    // always sets a first candidate.
    long bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < 256; ++i)
    {
        long dr = m_platform[i][0] - color.red;
        long dg = m_platform[i][1] - color.green;
        long db = m_platform[i][2] - color.blue;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
            // An exact match ends the search. Because the test is a strict less-than, the lowest
            // index keeps a tie.
            if (d == 0)
                break;
        }
    }
    return static_cast<uint8_t>(best);
}
