// Fonts through the canvas: metrics of the list's fonts at sizes 8-88, glyph pictures as hashes, the
// face registry's names and weights, oblique faces, refused faces, and text on a canvas.
#include "GoldenImage.h"
#include "ScreenFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xFont.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Builds an xRect in left, top, right, bottom order, narrowing each int to the int16_t fields.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}

// Walks the target row by row from (0, 0) to its bounds' right and bottom, folding each pixel byte
// in by XOR and then a multiply, so a changed pixel or a swapped pair of pixels changes the
// result.
uint32_t Hash(const WinCanvas& canvas)
{
    xBlitTarget t = canvas.GetTarget();
    uint32_t h = 2166136261u;
    for (int y = 0; y < t.bounds.bottom; ++y)
        for (int x = 0; x < t.bounds.right; ++x)
            h = (h ^ t.rows[y][x]) * 16777619u;
    return h;
}

std::vector<uint8_t> ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, which the callers check for before
    // using the bytes.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Draws text at (4, ascent + 2) in a fresh canvas and hashes the picture.
uint32_t TextHash(WinScreenCanvas* screen, xFontSpec spec, const char* text)
{
    WinStretchCanvas c;
    // The 400 x 120 canvas is wide enough for the longest case strings at their sizes; anything
    // drawn past it would change the hash.
    c.Init(screen, 400, 120);
    c.Open();
    c.SetFont(spec);
    c.SetColor({255, 255, 255, 0});
    int ascent = 0;
    // Only the ascent is needed, so descent and leading are passed as null.
    c.GetFontMetrics(&ascent, nullptr, nullptr);
    // Putting the baseline two rows below the ascent keeps the tallest glyphs inside the canvas.
    c.MoveTo({4, static_cast<int16_t>(ascent + 2)});
    c.DrawText(text);
    // The canvas is closed before hashing, the same open, draw, close order the other tests use
    // before reading pixels.
    c.Close();
    return Hash(c);
}
} // namespace

// Supplies m_screen, which every canvas here is initialised with.
class Font : public ScreenFixture
{
};

TEST_F(Font, MetricsOfTheListFontsFollowTheirTables)
{
    // One expectation per list font and point size; the leading column is 0 for every size of font
    // 3.
    struct Case
    {
        int16_t number;
        int16_t size;
        int ascent, descent, leading;
    };
    // Ascent and descent from usWinAscent and usWinDescent, leading from the line gap beyond them.
    const Case cases[] = {
        {1, 8, 7, 2, 0},    {1, 12, 11, 3, 1},  {1, 16, 14, 3, 1},  {1, 24, 21, 5, 1},  {1, 36, 32, 8, 2},
        {1, 48, 43, 10, 2}, {1, 88, 78, 19, 4}, {2, 8, 7, 2, 0},    {2, 12, 11, 3, 0},  {2, 16, 14, 3, 1},
        {2, 24, 22, 5, 1},  {2, 36, 33, 8, 1},  {2, 48, 43, 10, 2}, {2, 88, 80, 19, 3}, {3, 8, 7, 2, 0},
        {3, 12, 10, 4, 0},  {3, 16, 13, 5, 0},  {3, 24, 20, 7, 0},  {3, 36, 30, 11, 0}, {3, 48, 40, 14, 0},
        {3, 88, 73, 26, 0},
    };
    // Metrics and widths need no drawing room, so an 8 x 8 canvas is enough.
    WinMixCanvas c;
    c.Init(m_screen, 8, 8);
    c.Open();
    for (const Case& k : cases)
    {
        c.SetFont({k.number, k.size, 0});
        // Starting at -1 makes any output that GetFontMetrics fails to write show up as a
        // mismatch.
        int ascent = -1, descent = -1, leading = -1;
        int height = c.GetFontMetrics(&ascent, &descent, &leading);
        EXPECT_EQ(ascent, k.ascent) << k.number << " " << k.size;
        EXPECT_EQ(descent, k.descent) << k.number << " " << k.size;
        EXPECT_EQ(leading, k.leading) << k.number << " " << k.size;
        // The returned height is the sum of the three, e.g. font 1 at 88 gives 78 + 19 + 4 = 101.
        EXPECT_EQ(height, k.ascent + k.descent + k.leading);
    }
    // Text bounds sit on the baseline: ascent 12 and descent 3 at (10, 50) give rows 38 to 53.
    c.SetFont({1, 13, 0});
    xRect box = c.TextBounds(10, 50, "Hello");
    EXPECT_EQ(box.top, 38);
    EXPECT_EQ(box.bottom, 53);
    // The box is exactly as wide as the advance width of the string.
    EXPECT_EQ(box.right - box.left, c.TextWidth("Hello"));
    // Numbers outside the list leave the system font selected and the stored number 0.
    c.SetFont({9, 20, 0});
    EXPECT_EQ(c.GetCurrentState().font.number, 0);
    c.Close();
}

TEST_F(Font, GlyphPicturesKeepTheirHashes)
{
    struct Case
    {
        xFontSpec spec;
        const char* text;
        uint32_t hash;
    };
    // Each hash pins every pixel TextHash draws for that font, size and string; the {0, 0, 0} case
    // draws with the system font.
    const Case cases[] = {
        {{1, 8, 0}, "Quorumatic 0123", 0xE090B474u},
        {{1, 24, 0}, "Quorumatic 0123", 0x937CAF83u},
        {{1, 24, 2}, "Quorumatic italic", 0x58A5AE26u},
        {{2, 12, 0}, "Acronym: Q.R.M.", 0x0CB7C490u},
        {{2, 36, 0}, "\xC0\xC9\xD1 \x80 \x93quote\x94", 0xE51C9BA1u},
        {{3, 16, 0}, "Courier 10:59", 0xE39D2E32u},
        {{3, 88, 0}, "Wg", 0xF427505Eu},
        {{0, 0, 0}, "System font", 0x1BA12088u},
    };
    for (const Case& k : cases)
    {
        uint32_t h = TextHash(m_screen, k.spec, k.text);
        // On a mismatch the actual value is printed in hex, ready to copy into the table when a
        // rendering change is intended.
        EXPECT_EQ(h, k.hash) << k.text << std::hex << " hashes to 0x" << h;
    }
}

TEST_F(Font, FacesAreFoundByTheirNamesWithTheWeightNearest200)
{
    // "Arial" is the regular face of its family, as its own family and full names are.
    int arial = xFontCreate("Arial", 20, false);
    // The lower-case family name finds the same face, so name lookup ignores case, as the oblique
    // lookup below also relies on.
    int family = xFontCreate("liberation sans", 20, false);
    int bold = xFontCreate("Liberation Sans Bold", 20, false);
    ASSERT_NE(arial, 0);
    ASSERT_NE(family, 0);
    ASSERT_NE(bold, 0);
    // Equal advances for 'W' show the full name and the family name resolve to the same face.
    EXPECT_EQ(xFontAdvance(arial, 'W'), xFontAdvance(family, 'W'));
    // The bold face's 'm' has a different advance, so the weight in the name selects a different
    // face.
    EXPECT_NE(xFontAdvance(arial, 'm'), xFontAdvance(bold, 'm'));
    // A name no registered face carries gives 0, the value every lookup here is checked against.
    EXPECT_EQ(xFontCreate("No Such Face", 20, false), 0);
    xFontDestroy(arial);
    xFontDestroy(family);
    xFontDestroy(bold);
}

TEST_F(Font, FaceWithoutItalicIsSlantedAndBadFacesAreRefused)
{
    // The face is loaded from a fixed system path; without it the test stops at the next
    // assertion.
    std::vector<uint8_t> bytes = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_FALSE(bytes.empty());
    // Registering these bytes is expected to report 1.
    ASSERT_EQ(xFontRegisterMemory(bytes.data(), bytes.size()), 1);
    int upright = xFontCreate("DejaVu Sans Mono", 40, false);
    // Asking for italic on a face that has none still succeeds and gives a slanted rendering of
    // the upright face.
    int oblique = xFontCreate("dejavu sans mono", 40, true);
    ASSERT_NE(upright, 0);
    ASSERT_NE(oblique, 0);
    // An upright 'l' has the same left edge at its top and bottom; the slanted one leans right.
    auto edges = [&](int font) {
        // A zeroed 60 x 60 byte buffer with a row pointer table, the same row layout the canvas
        // targets use.
        std::vector<uint8_t> pixels(60 * 60, 0);
        std::vector<uint8_t*> rows(60);
        for (int y = 0; y < 60; ++y)
            rows[static_cast<size_t>(y)] = pixels.data() + y * 60;
        // Draws the byte '|' into the buffer clipped to the 60 x 60 rectangle, so any pixel it
        // sets is non-zero.
        xFontDrawByte(font, '|', rows.data(), R(0, 0, 60, 60), 20, 45, 7);
        // top ends as the leftmost lit column of the first row that has ink, bottom as that of the
        // last such row.
        int top = -1, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (pixels[static_cast<size_t>(y * 60 + x)])
                {
                    if (top < 0)
                        top = x;
                    bottom = x;
                    // Stops at the first lit pixel, so each row contributes only its left edge.
                    break;
                }
        return std::make_pair(top, bottom);
    };
    auto u = edges(upright);
    auto o = edges(oblique);
    EXPECT_EQ(u.first, u.second);
    // The slanted stroke's left edge must sit more than 3 columns further right at the top than at
    // the bottom.
    EXPECT_GT(o.first, o.second + 3);
    xFontDestroy(upright);
    xFontDestroy(oblique);
    // Bytes FreeType refuses, and a face whose units per em are 0.
    const uint8_t junk[] = {0, 1, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(xFontRegisterMemory(junk, sizeof junk), 0);
    std::vector<uint8_t> zeroEm = bytes;
    // Scans up to 40 table directory entries of 16 bytes from byte 12 for the tag "head"; the
    // table's offset is the big-endian 32-bit value at entry bytes 8-11, and bytes 18-19 of that
    // table hold units per em.
    for (size_t i = 12; i + 16 <= zeroEm.size() && i < 12 + 16 * 40; i += 16)
        if (std::string(reinterpret_cast<char*>(&zeroEm[i]), 4) == "head")
        {
            size_t offset = (size_t(zeroEm[i + 8]) << 24) | (size_t(zeroEm[i + 9]) << 16) |
                            (size_t(zeroEm[i + 10]) << 8) | zeroEm[i + 11];
            zeroEm[offset + 18] = 0;
            zeroEm[offset + 19] = 0;
        }
    EXPECT_EQ(xFontRegisterMemory(zeroEm.data(), zeroEm.size()), 0);
    // After the reset the face registered from memory is gone, so its name no longer resolves.
    xFontResetRegistry();
    EXPECT_EQ(xFontCreate("DejaVu Sans Mono", 40, false), 0);
}

TEST_F(Font, TextOnACanvasMatchesItsGolden)
{
    WinStretchCanvas c;
    c.Init(m_screen, 160, 72);
    c.Open();
    c.SetColor({0, 0, 128, 0});
    // Fills the whole canvas first so every pixel in the golden comparison is set by this test.
    c.FillRect(R(0, 0, 160, 72));
    c.SetColor({255, 255, 0, 0});
    c.SetFont({2, 14, 0});
    c.MoveTo({4, 16});
    c.DrawText("Quorumatic");
    c.DrawText("!"); // continues where the last text ended
    c.SetColor({255, 255, 255, 0});
    c.SetFont({1, 18, 2});
    c.MoveTo({4, 40});
    // The escaped bytes are drawn as given; the golden image pins their glyphs.
    c.DrawText("Vidcast \xE9t\xE9");
    c.SetColor({0, 255, 0, 0});
    c.SetFont({3, 12, 0});
    c.MoveTo({4, 62});
    c.DrawText("Q.R.M. 0:59");
    // Drawing advances the current point by the string's width, so after a MoveTo to x 4 the
    // position ends at 4 plus TextWidth.
    xPoint end = c.GetPosition();
    c.Close();
    EXPECT_EQ(end.x, 4 + c.TextWidth("Q.R.M. 0:59"));
    // CompareWithGolden returns an empty string when the pixels match and a message otherwise.
    EXPECT_EQ(
        CompareWithGolden("canvas_text", c.GetTarget().rows, 160, 72, m_screen->GetPaletteTable().Platform()),
        "");
}
