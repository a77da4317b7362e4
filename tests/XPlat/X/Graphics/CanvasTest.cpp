// Offscreen and screen canvases: exact fills, open counts, copies and their refusals, bad sizes, the
// scaled copy and the row writer.
#include "GoldenImage.h"
#include "ScreenFixture.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <vector>

namespace
{
// The rectangle is left, top, right, bottom, each narrowed to 16 bits. The right and bottom edges
// are excluded when filling.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}

// An empty string means the canvas matched the stored golden image; otherwise the string says why
// it differed.
std::string Golden(const char* name, WinCanvas& canvas, const xPaletteTable& palette)
{
    xBlitTarget t = canvas.GetTarget();
    return CompareWithGolden(name, t.rows, t.bounds.Width(), t.bounds.Height(), palette.Platform());
}

// A 8 x 6 source picture with a transparent (0) border column and distinct values.
void PaintSource(WinStretchCanvas& src)
{
    // The loops cover the whole canvas. Column 0 is 0, and every other pixel is 10 + y * 8 + x, so
    // row 1, column 3 holds 21.
    xBlitTarget t = src.GetTarget();
    for (int y = 0; y < t.bounds.bottom; ++y)
        for (int x = 0; x < t.bounds.right; ++x)
            t.rows[y][x] = x == 0 ? 0 : static_cast<uint8_t>(10 + y * 8 + x);
}
} // namespace

class Canvas : public ScreenFixture
{
};

TEST_F(Canvas, FillRectFillsExactlyTheRectangle)
{
    WinMixCanvas c;
    c.Init(m_screen, 12, 10);
    c.Open();
    c.SetColor({255, 0, 0, 0});
    c.FillRect(R(2, 3, 7, 5));
    c.SetColor({0, 0, 1, 0});
    c.FillRect(R(-5, 8, 100, 40)); // clipped to the canvas
    c.Close();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
        {
            // The first fill covers columns 2–6 and rows 3–4. The second is clipped to rows 8–9
            // across the full width. The expected values are the palette indices the two colours
            // are drawn with.
            int expected = (x >= 2 && x < 7 && y >= 3 && y < 5) ? 249 : (y >= 8 ? 245 : 0);
            EXPECT_EQ(Pixel(c, x, y), expected) << x << "," << y;
        }
}

TEST_F(Canvas, PrimitivesMatchTheirGolden)
{
    WinMixCanvas c;
    c.Init(m_screen, 48, 32);
    c.Open();
    c.SetColor({192, 192, 192, 0});
    c.FillRect(R(0, 0, 48, 32));
    c.SetColor({0, 0, 255, 0});
    c.FrameRect(R(1, 1, 20, 12));
    c.SetPenWidth(3);
    c.MoveTo({24, 2});
    c.LineTo({46, 14});
    c.SetPenWidth(0);
    c.SetColor({255, 0, 0, 0});
    c.FillOval(R(2, 14, 22, 30));
    c.SetColor({0, 128, 0, 0});
    c.FrameOval(R(24, 16, 46, 30));
    c.MoveTo({40, 40});
    c.LineTo({-10, 20}); // clipped
    c.Close();
    EXPECT_EQ(Golden("canvas_primitives", c, m_screen->GetPaletteTable()), "");
}

TEST_F(Canvas, OpenAndCloseCountsAreBounded)
{
    WinMixCanvas c;
    c.Init(m_screen, 4, 4);
    // 100 nested opens pass without a report. The 101st is reported but still counted, since 101
    // closes bring the count back to 0. Only the extra close is reported, and the count stays at
    // 0.
    long before = xAssertFailureCount();
    for (int i = 0; i < 100; ++i)
        c.Open();
    EXPECT_EQ(xAssertFailureCount(), before);
    TraceCapture trace;
    c.Open();
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    for (int i = 0; i < 101; ++i)
        c.Close();
    c.Close();
    EXPECT_EQ(xAssertFailureCount(), before + 2);
    EXPECT_EQ(c.GetOpenCount(), 0);
    EXPECT_TRUE(trace.Contains("Canvas is being opened too much."));
    EXPECT_TRUE(trace.Contains("Canvas is being closed too much."));
    // Drawing on a closed canvas is reported and does nothing.
    c.FillRect(R(0, 0, 4, 4));
    EXPECT_TRUE(trace.Contains("Canvas isn't open."));
    EXPECT_EQ(Pixel(c, 0, 0), 0);
}

TEST_F(Canvas, BadSizesLeaveAnEmptyCanvas)
{
    TraceCapture trace;
    struct Case
    {
        int width, height;
        const char* report;
    };
    // A width of 9000 is refused, so widths must be below it. For each bad size, Init reports
    // once. Every later call, Open and Close included, adds no further report.
    const Case cases[] = {{0, 10, "width > 0"}, {9000, 10, "width < 9000"}, {10, -1, "height > 0"}};
    for (const Case& k : cases)
    {
        WinStretchCanvas c;
        long before = xAssertFailureCount();
        c.Init(m_screen, static_cast<int16_t>(k.width), static_cast<int16_t>(k.height));
        EXPECT_EQ(xAssertFailureCount(), before + 1) << k.report;
        EXPECT_TRUE(trace.Contains(k.report));
        EXPECT_TRUE(c.GetBounds().IsEmpty());
        c.Open();
        c.SetColor({255, 0, 0, 0});
        c.FillRect(R(0, 0, 10, 10));
        c.FrameOval(R(0, 0, 10, 10));
        c.DrawText("x");
        WinStretchCanvas other;
        other.Init(m_screen, 8, 8);
        c.StretchTransparent(R(0, 0, 8, 8), &other, R(0, 0, 8, 8), 0);
        c.CopyTo(R(0, 0, 8, 8), &other, R(0, 0, 8, 8));
        c.Close();
        EXPECT_EQ(xAssertFailureCount(), before + 1) << k.report;
    }
}

TEST_F(Canvas, CopiesFromTheScreenIntoABitmapAreRefused)
{
    WinMixCanvas c;
    c.Init(m_screen, 8, 8);
    TraceCapture trace;
    long before = xAssertFailureCount();
    // Copying from the screen into a mix canvas is reported once.
    c.CopyFrom(R(0, 0, 8, 8), m_screen, R(0, 0, 8, 8));
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("You cannot copy from the screen to a WinG bitmap yet."));
    // Copies to the screen land in its shadow at the place given.
    c.Open();
    c.SetColor({0, 255, 0, 0});
    c.FillRect(R(0, 0, 8, 8));
    c.Close();
    // The copy lands on columns 100–107 and rows 50–57. Column 108 and column 99 keep 0.
    m_screen->CopyFrom(R(100, 50, 108, 58), &c, R(0, 0, 8, 8));
    EXPECT_EQ(Pixel(*m_screen, 100, 50), 250);
    EXPECT_EQ(Pixel(*m_screen, 107, 57), 250);
    EXPECT_EQ(Pixel(*m_screen, 108, 57), 0);
    EXPECT_EQ(Pixel(*m_screen, 99, 50), 0);
}

TEST_F(Canvas, StretchKindsAndMirrorsMatchTheirGolden)
{
    WinStretchCanvas src, dst;
    src.Init(m_screen, 8, 6);
    dst.Init(m_screen, 64, 40);
    PaintSource(src);
    // The table is indexed by source * 256 + destination. A source of 0 keeps the destination, and
    // any other source maps into 218–223.
    std::vector<uint8_t> table(256 * 256);
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d)
            table[static_cast<size_t>(s * 256 + d)] = static_cast<uint8_t>(s == 0 ? d : 218 + (s + d) % 6);
    dst.Open();
    dst.SetColor({255, 255, 204, 0});
    dst.FillRect(R(0, 0, 64, 40));
    dst.Close();
    // The arguments are the destination rectangle, the source, the source rectangle, the colour
    // key, the mirror bits, the table and the kind. Per the comments, mirror 3 is both mirrors.
    dst.Stretch(R(0, 0, 16, 12), &src, R(0, 0, 8, 6), 0, 0, nullptr, 12);      // doubled
    dst.Stretch(R(18, 0, 23, 4), &src, R(0, 0, 8, 6), 0, 0, nullptr, 12);      // shrunk
    dst.Stretch(R(26, 0, 42, 12), &src, R(0, 0, 8, 6), 0, 3, nullptr, 12);     // both mirrors
    dst.Stretch(R(44, 0, 60, 12), &src, R(0, 0, 8, 6), 249, 1, nullptr, 0);    // colour key, mirrored
    dst.Stretch(R(0, 14, 16, 26), &src, R(0, 0, 8, 6), 0, 0, table.data(), 6); // table
    dst.Stretch(R(18, 14, 34, 26), &src, R(0, 0, 8, 6), 0, 0, nullptr, 6);     // no table: nothing
    // The destination runs past the 64 x 40 canvas, and the source rectangle starts at -4. Both
    // are clipped.
    dst.Stretch(R(56, 30, 72, 42), &src, R(-4, 0, 8, 6), 0, 2, nullptr, 12);   // clipped both sides
    EXPECT_EQ(Golden("canvas_stretch", dst, m_screen->GetPaletteTable()), "");
    // Kind 6 without a table left the fill alone.
    EXPECT_EQ(Pixel(dst, 20, 16), 10);
}

TEST_F(Canvas, RowWriterScalesRowsAsTheyArrive)
{
    WinStretchCanvas dst;
    dst.Init(m_screen, 40, 24);
    const int srcWidth = 5, srcHeight = 6;
    uint8_t line[srcWidth];
    struct Case
    {
        xRect dst;
        xRect clip;
        int mirror;
    };
    const Case cases[] = {
        {R(0, 0, 10, 12), R(0, 0, 40, 24), 0},   // doubled
        {R(12, 0, 17, 3), R(0, 0, 40, 24), 0},   // every other row dropped
        {R(20, 0, 30, 12), R(20, 4, 40, 9), 3},  // mirrored, clipped to a band
        {R(32, 14, 42, 26), R(0, 0, 40, 24), 0}, // off the canvas edge
    };
    for (const Case& c : cases)
    {
        xRowWriter state;
        int row = 0;
        // BeginRows returns how many source rows to skip before the first one it needs, or
        // cRowsDone when it needs none. NextRow returns the next skip after the caller has filled
        // the line. With 6 rows shrunk to 3, every other row is skipped. Column 2 is 0, the value
        // PaintSource uses as transparent, and the guard caps the loop at 100 passes.
        uint16_t skip = dst.BeginRows(c.dst, c.clip, srcWidth, srcHeight, c.mirror, line, state);
        int guard = 0;
        while (skip != cRowsDone && guard++ < 100)
        {
            row += skip;
            ASSERT_LT(row, srcHeight);
            for (int x = 0; x < srcWidth; ++x)
                line[x] = x == 2 ? 0 : static_cast<uint8_t>(20 + row * 10 + x);
            skip = dst.NextRow(state);
            ++row;
        }
        EXPECT_LT(guard, 100);
    }
    EXPECT_EQ(Golden("canvas_rows", dst, m_screen->GetPaletteTable()), "");
}

TEST_F(Canvas, PenAndBrushCreationCountsForTheFailureSimulation)
{
    WinMixCanvas c;
    c.Init(m_screen, 8, 8);
    c.Open();
    TraceCapture trace;
    // SetColor makes a pen and then a brush. Target 2 fails the second of these allocations, so
    // the region returns code 2. The target is reset to 0 so later allocations succeed.
    xMemSetFailureTarget(2); // the brush made after the pen
    int16_t code = xProtected([&] { c.SetColor({255, 0, 0, 0}); });
    xMemSetFailureTarget(0);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(trace.Contains("Allocation failed: GDI:"));
    c.Close();
}

TEST_F(Canvas, OffscreenSnapshotRoundTrip)
{
    WinStretchCanvas c;
    c.Init(m_screen, 20, 10);
    PaintSource(c);
    std::string path = ::testing::TempDir() + "offscreen-snapshot.png";
    ASSERT_TRUE(xCanvasSavePNG(&c, path.c_str()));
    std::string pixels;
    int w = 0, h = 0;
    uint8_t palette[256][3];
    // The saved PNG is indexed. Each pixel's index must equal the canvas value, so the snapshot
    // keeps indices rather than colours.
    ASSERT_TRUE(ReadIndexedPNG(path, pixels, w, h, palette));
    ASSERT_EQ(w, 20);
    ASSERT_EQ(h, 10);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(static_cast<uint8_t>(pixels[static_cast<size_t>(y * w + x)]), Pixel(c, x, y));
    std::remove(path.c_str());
    WinStretchCanvas empty;
    TraceCapture trace;
    // A canvas never given a size has no picture, so the save fails and writes an error line.
    EXPECT_FALSE(xCanvasSavePNG(&empty, path.c_str()));
    EXPECT_TRUE(trace.Contains("ERROR: Snapshot of a canvas that has no picture."));
}
