// Offset4 strips made by our encoder: the two drawing paths, mirrored frames, clipped drawing, difference
// rectangles, and damaged resources refused at load or parts skipped at draw.
#include "GoldenImage.h"
#include "Off4LZBEncoder.h"
#include "Off4StripBuilder.h"
#include "ScreenFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xRectList.h"
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Builds an xRect in left, top, right, bottom order, narrowing each int to the int16_t fields.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}

// Sets every pixel of the target to one index; the tests use 7, so any pixel a draw leaves alone
// still reads 7.
void Fill(WinCanvas& c, uint8_t value)
{
    const xBlitTarget t = c.GetTarget();
    for (int y = 0; y < t.bounds.bottom; ++y)
        for (int x = 0; x < t.bounds.right; ++x)
            t.rows[y][x] = value;
}

// An 8 x 8 cel: a frame of index 0 (written only by the direct path), an arrow-like pattern inside.
Bytes CelPixels()
{
    Bytes p(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p[y * 8 + x] = (x == 0 || y == 0) ? 0 : static_cast<uint8_t>(x <= y ? 40 + x : 200 + y);
    return p;
}

Off4BuildPart Part(int channel, int cel, int l, int t, int r, int b, int orientation = 0)
{
    // orientation defaults to 0; a part with 1 is drawn with that orientation inside the frame.
    Off4BuildPart p;
    p.channel = channel;
    p.cel = cel;
    p.left = l;
    p.top = t;
    p.right = r;
    p.bottom = b;
    p.orientation = orientation;
    return p;
}

// Frame 1: the cel at its size and doubled; frame 2: the same with channel 2 moved; frame 3 shares
// frame 1's parts with other bounds.
Bytes SampleStrip()
{
    Off4StripBuilder b;
    const Bytes pixels = CelPixels();
    const Bytes mask(64, 1);
    b.AddCel(pixels.data(), mask.data(), 8, 8, true);
    // Channel 1 places the cel at its own 8 x 8 size; channel 2 stretches it to 16 x 16 at x 10.
    b.AddFrame(1, {Part(1, 1, 0, 0, 8, 8), Part(2, 1, 10, 0, 26, 16)});
    b.AddFrame(2, {Part(1, 1, 0, 0, 8, 8), Part(2, 1, 12, 0, 28, 16)});
    // Frame 3 has no parts of its own and takes frame 1's, with bounds 0, 0, 30, 16.
    b.AddSharedFrame(3, 1, 0, 0, 30, 16);
    return b.Build();
}
} // namespace

class Offset4Strip : public ScreenFixture
{
protected:
    // Compares the whole target against the named golden image, returning an empty string on a
    // match.
    std::string Golden(const char* name, WinCanvas& canvas)
    {
        const xBlitTarget t = canvas.GetTarget();
        return CompareWithGolden(name, t.rows, t.bounds.Width(), t.bounds.Height(),
                                 m_screen->GetPaletteTable().Platform());
    }
};

TEST_F(Offset4Strip, DirectAndScaledPathsAndMirrorsMatchTheirGolden)
{
    const Bytes image = SampleStrip();
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(image.data(), image.size(), nullptr));
    EXPECT_EQ(strip.GetLastFrame(), 3);
    // The strip's bounds are 0, 0, 30, 16, the widest bounds any frame records (frame 3's).
    EXPECT_EQ(strip.GetBounds(), R(0, 0, 30, 16));
    WinStretchCanvas c;
    c.Init(m_screen, 64, 40);
    Fill(c, 7);
    strip.Draw(&c, R(0, 0, 26, 16), 1, 0, 0);
    // The fourth argument is the orientation the whole frame is drawn in.
    strip.Draw(&c, R(32, 0, 58, 16), 1, 1, 0);  // mirrored left-right
    strip.Draw(&c, R(0, 20, 26, 36), 3, 0, 0);  // shared record
    strip.Draw(&c, R(32, 20, 58, 36), 1, 2, 0); // mirrored top-bottom
    // Index 0 is written on the direct path, transparent on the scaled one.
    EXPECT_EQ(Pixel(c, 0, 0), 0);
    EXPECT_EQ(Pixel(c, 10, 0), 7);
    // Cel pixel (7, 7) is 40 + 7, drawn unscaled at the same spot.
    EXPECT_EQ(Pixel(c, 7, 7), 47);
    EXPECT_EQ(Golden("offset4_paths", c), "");
}

TEST_F(Offset4Strip, ClippedDrawingEqualsDrawingInsideTheDirtyRectangles)
{
    const Bytes image = SampleStrip();
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(image.data(), image.size(), nullptr));
    WinStretchCanvas whole, clipped;
    whole.Init(m_screen, 40, 20);
    clipped.Init(m_screen, 40, 20);
    Fill(whole, 7);
    Fill(clipped, 7);
    strip.Draw(&whole, R(2, 2, 28, 18), 1, 0, 0);
    xRectList dirty;
    // Right and bottom are exclusive: this rectangle covers columns 4-6 and rows 3-5, as the check
    // below assumes.
    dirty.Append(R(4, 3, 7, 6));
    dirty.Append(R(14, 10, 18, 12));
    strip.DrawClipped(&clipped, R(2, 2, 28, 18), 1, 0, 0, dirty);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside =
                (x >= 4 && x < 7 && y >= 3 && y < 6) || (x >= 14 && x < 18 && y >= 10 && y < 12);
            // Inside a dirty rectangle the clipped drawing must match the full drawing; everywhere
            // else the canvas keeps its fill.
            EXPECT_EQ(Pixel(clipped, x, y), inside ? Pixel(whole, x, y) : 7) << x << "," << y;
        }
}

TEST_F(Offset4Strip, DifferenceRectanglesCoverOnlyWhatChanged)
{
    const Bytes image = SampleStrip();
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(image.data(), image.size(), nullptr));
    xRectList out;
    // Frame 2 at width 28 against frame 1 at width 26: only channel 2 moved, from 10-26 to 12-28.
    strip.GetDiffRects(out, R(0, 0, 28, 16), 2, 0, 0, R(0, 0, 26, 16), 1, 0, 0);
    ASSERT_EQ(out.Count(), 1);
    // The one rectangle spans at least columns 12-28 over the full height 0-16.
    EXPECT_TRUE(out[0].left <= 12 && out[0].right >= 28 && out[0].top == 0 && out[0].bottom == 16);
    // The unchanged channel 1 part at 0-8 is not reported.
    EXPECT_FALSE(out.Overlaps(R(0, 0, 8, 8)));
    out.Clear();
    // The same frame at the same placement reports nothing.
    strip.GetDiffRects(out, R(0, 0, 26, 16), 1, 0, 0, R(0, 0, 26, 16), 1, 0, 0);
    EXPECT_EQ(out.Count(), 0);
    // Frame 9 has no record, so this comparison must report something; out still has no entries
    // from the call before.
    strip.GetDiffRects(out, R(0, 0, 26, 16), 1, 0, 0, R(0, 0, 26, 16), 9, 0, 0); // no record for B
    EXPECT_GT(out.Count(), 0);
}

TEST_F(Offset4Strip, RunsPastTheCelChangeOnlyItsPixels)
{
    // 2 x w x h copied pixels for a 4 x 4 cel, drawn at the canvas corner on both paths.
    Bytes runs;
    // Each group is 0, 32 followed by 32 copies of 99, as 32 copied pixels with no skip; two
    // groups give 64 pixels for a 16-pixel cel.
    for (int i = 0; i < 2; ++i)
    {
        runs.insert(runs.end(), {0, 32});
        runs.insert(runs.end(), 32, 99);
    }
    Off4StripBuilder b;
    b.AddRawCel(4, 4, Off4LZBEncoder::Encode(runs));
    b.AddFrame(1, {Part(1, 1, 0, 0, 4, 4)});
    // Frame 2 draws the same cel with part orientation 1, so the overflow is checked for that
    // orientation as well.
    b.AddFrame(2, {Part(1, 1, 0, 0, 4, 4, 1)});
    const Bytes image = b.Build();
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(image.data(), image.size(), nullptr));
    for (int frame : {1, 2})
    {
        WinStretchCanvas c;
        c.Init(m_screen, 12, 12);
        Fill(c, 7);
        // Placed at 10, 10 on a 12 x 12 canvas, only its 2 x 2 corner is inside the canvas.
        strip.Draw(&c, R(10, 10, 14, 14), static_cast<int16_t>(frame), 0, 0);
        strip.Draw(&c, R(4, 4, 8, 8), static_cast<int16_t>(frame), 0, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                const bool cel = (x >= 10 && y >= 10) || (x >= 4 && x < 8 && y >= 4 && y < 8);
                // Only the pixels the two placements cover become 99; the extra run pixels reach
                // no other row or column of the canvas.
                EXPECT_EQ(Pixel(c, x, y), cel ? 99 : 7) << "frame " << frame << " at " << x << "," << y;
            }
    }
}

TEST_F(Offset4Strip, DamagedResourcesAreRefusedAndBadPartsSkipped)
{
    // Layout of the one-frame strip: L = 36; numParts at byte 22; part code at 24, rectangle 26-33, cel at
    // 34; cel table at 36 (C, O, then offset 40-43, width 44, height 46); cel data from 48.
    Off4StripBuilder b;
    const Bytes pixels(16, 5);
    b.AddCel(pixels.data(), nullptr, 4, 4);
    b.AddFrame(1, {Part(1, 1, 0, 0, 4, 4)});
    const Bytes good = b.Build();
    ASSERT_EQ(good[3], 36);
    struct Case
    {
        const char* name;
        size_t at;
        Bytes bytes;
        size_t size; // 0: the whole image
        bool loads;  // false: refused; true: loads, draws nothing
    };
    // Case bytes are written at their offset over the good image; multi-byte fields are
    // big-endian, as the L value 36 sitting in byte 3 shows, so 0x01 0x91 is 401 and 0x07 0xD0 is
    // 2000.
    const Case cases[] = {
        {"truncated header", 0, {}, 9, false},
        {"truncated cel table", 0, {}, 44, false},
        {"L beyond the size", 2, {0x40, 0x00}, 0, false},
        {"L odd", 3, {37}, 0, false},
        {"version 401", 4, {0x01, 0x91}, 0, false},
        {"record size 5", 6, {0, 5}, 0, false},
        {"frame table past L", 8, {0, 40}, 0, false},
        {"numParts 200", 22, {0, 200}, 0, false},
        {"record shares itself", 12, {0, 1}, 0, false},
        {"cel offset past the end", 40, {0, 0, 0x10, 0}, 0, false},
        {"C = 0xFFFF", 36, {0xFF, 0xFF}, 0, false},
        {"channel 0", 24, {0}, 0, true},
        {"channel 200", 24, {200}, 0, true},
        {"cel 0", 34, {0, 0}, 0, true},
        {"cel C + 1", 34, {0, 2}, 0, true},
        {"width 2000 scaled", 44, {0x07, 0xD0}, 0, true},
    };
    for (const Case& c : cases)
    {
        Bytes image = good;
        // The cast turns the size_t offset into the signed type the iterator addition takes.
        std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + static_cast<long>(c.at));
        if (c.size)
            image.resize(c.size);
        Bytes exact = image; // exact size: ASan sees any read past it
        exact.shrink_to_fit();
        TraceCapture trace;
        xOf4Strp strip;
        EXPECT_EQ(strip.LoadImage(exact.data(), exact.size(), nullptr), c.loads) << c.name;
        // A refused image must trace an error naming xOf4Strp, and an image that loads must not.
        EXPECT_EQ(trace.Contains("ERROR: xOf4Strp"), !c.loads) << c.name;
        WinStretchCanvas canvas;
        canvas.Init(m_screen, 8, 8);
        Fill(canvas, 7);
        // Both orientations are drawn; whether the strip was refused or loaded with a bad part,
        // the canvas must keep its fill of 7 everywhere.
        strip.Draw(&canvas, R(0, 0, 4, 4), 1, 0, 0);
        strip.Draw(&canvas, R(0, 0, 4, 4), 1, 1, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Pixel(canvas, x, y), 7) << c.name;
    }
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(good.data(), good.size(), nullptr));
    WinStretchCanvas canvas;
    canvas.Init(m_screen, 8, 8);
    // The undamaged image does draw: its 4 x 4 cel of index 5 lands at (3, 3), so the all-7
    // results above come from the damage alone.
    strip.Draw(&canvas, R(0, 0, 4, 4), 1, 0, 0);
    EXPECT_EQ(Pixel(canvas, 3, 3), 5);
}

TEST_F(Offset4Strip, AnUnchangedExternalPartAsksItsDelegateForNewContent)
{
    // A delegate with one piece of content that changed: it answers the unchanged part with its rectangle.
    struct Delegate : xSpriteArt
    {
        // Draws nothing; only the difference query matters here.
        void Draw(xCanvas*, const xRect&, int16_t, uint16_t, int32_t) override {}
        // Counts each query and, once changed is set, reports the placement it is handed for the
        // first frame.
        void GetDiffRects(xRectList& out, const xRect& placementA, int16_t, uint16_t, int32_t, const xRect&,
                          int16_t, uint16_t, int32_t) override
        {
            ++asked;
            if (changed)
                out.AddRect(placementA, 9000, 4);
        }
        int asked = 0;
        bool changed = false;
    } delegate;
    Off4StripBuilder b;
    const Bytes pixels = CelPixels();
    b.AddCel(pixels.data(), nullptr, 8, 8);
    // Channel 2 is external: cel 710 is passed to the delegate rather than looked up in the strip,
    // at 10, 0 to 40, 12.
    Off4BuildPart text = Part(2, 710, 10, 0, 40, 12);
    text.external = true;
    b.AddFrame(1, {Part(1, 1, 0, 0, 8, 8), text});
    const Bytes image = b.Build();
    xOf4Strp strip;
    ASSERT_TRUE(strip.LoadImage(image.data(), image.size(), &delegate));
    xRectList out;
    strip.GetDiffRects(out, R(0, 0, 40, 12), 1, 0, 0, R(0, 0, 40, 12), 1, 0, 0);
    // Both frames match, yet the delegate is asked once for the external part and, unchanged, adds
    // nothing.
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_EQ(out.Count(), 0);
    delegate.changed = true;
    // out still has no entries from the call before, so the count below covers this call alone.
    strip.GetDiffRects(out, R(0, 0, 40, 12), 1, 0, 0, R(0, 0, 40, 12), 1, 0, 0);
    ASSERT_EQ(out.Count(), 1);
    // The rectangle covers at least the text part's placement, 10-40 by 0-12.
    EXPECT_TRUE(out[0].left <= 10 && out[0].right >= 40 && out[0].top <= 0 && out[0].bottom >= 12);
    // The cel part at 0-8 is the same in both frames and is not reported.
    EXPECT_FALSE(out.Overlaps(R(0, 0, 8, 8)));
}
