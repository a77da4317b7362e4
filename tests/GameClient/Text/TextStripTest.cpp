// The text strip: its slot table, text limits, modes by cel number, fitting and "..." endings, the
// cursor mark, bad numbers refused, and font files.
#include "GameClient/Text/TextStrip.h"
#include "GameClient/Text/TextSlotTable.h"
#include "GoldenImage.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xFont.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xFileSpec.h"
#include "XPlat/X/xModule.h"
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
// Narrows each int to int16_t so tests can write literal coordinates without casts. Arguments go
// in left, top, right, bottom order. A value outside the int16_t range would wrap.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}
} // namespace

// Each test gets a fresh window and a 640x480 stretch canvas as the mix target, with a TextStrip
// loaded against that canvas. TearDown releases the strip before deleting the screen that canvas
// was set up on, then closes the show window.
class TextStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The final 1 overwrites any existing value, so the dummy driver is always used and no
        // display is needed. It must be set before the screen's Init.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        m_screen = xNew WinScreenCanvas();
        m_screen->Init("Quorumatic Vidcast");
        // An ASSERT inside SetUp aborts the test, so no later step runs against a screen without a
        // window.
        ASSERT_TRUE(m_screen->HasWindow());
        m_mix.Init(m_screen, 640, 480);
        m_text.Load(&m_mix);
    }
    void TearDown() override
    {
        m_text.Release();
        delete m_screen;
        xCloseShowWindow();
    }
    // The column test treats a negative result as a box id with no slot.
    int Slot(int box) { return m_text.FindSlot(static_cast<int16_t>(box)); }
    // The pixels of the canvas that differ from value outside r.
    int ChangedOutside(const WinCanvas& c, const xRect& r, uint8_t value)
    {
        const xBlitTarget t = c.GetTarget();
        int n = 0;
        // Scans the whole target from (0,0) to its bounds and skips the half-open rect r. For r =
        // R(50,50,350,110), columns 50..349 of rows 50..109 are ignored. Passing {} excludes
        // nothing, so every changed pixel counts.
        for (int y = 0; y < t.bounds.bottom; ++y)
            for (int x = 0; x < t.bounds.right; ++x)
                if (t.rows[y][x] != value && !(x >= r.left && x < r.right && y >= r.top && y < r.bottom))
                    ++n;
        return n;
    }
    // Clamps r to the target's bounds before reading. A rect reaching past the canvas, such as
    // R(0,600,600,700), is cut short instead of read out of range, and a rect wholly outside
    // yields 0.
    int ChangedInside(const WinCanvas& c, const xRect& r, uint8_t value)
    {
        const xBlitTarget t = c.GetTarget();
        int n = 0;
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, t.bounds.bottom); ++y)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, t.bounds.right); ++x)
                n += t.rows[y][x] != value;
        return n;
    }

    WinScreenCanvas* m_screen = nullptr;
    WinStretchCanvas m_mix;
    TextStrip m_text;
};

TEST_F(TextStripTest, TheSlotTableHoldsItsTotalsAndTellingRows)
{
    // Every column of the table below must account for this many slots. The font counts 166+46+54,
    // the alignment counts 152+52+48+14 and the character counts 1+34+228+3 each sum to 266.
    ASSERT_EQ(TextSlotTable::Count(), cNumTextSlots);
    ASSERT_EQ(m_text.GetNumSlots(), cNumTextSlots);
    std::map<int, int> fonts, aligns, lines, chars;
    std::set<int> boxes;
    for (int i = 0; i < cNumTextSlots; ++i)
    {
        const TextSlot& s = *m_text.GetSlot(i);
        ++fonts[s.font];
        ++aligns[s.alignment];
        ++lines[s.maxLines];
        ++chars[s.characters];
        // set::insert returns false for a repeat, so any box id used twice is reported with its
        // value.
        EXPECT_TRUE(boxes.insert(s.boxId).second) << "box " << s.boxId;
        // Every slot has spacing 80 except box 7200, which has 91.
        EXPECT_EQ(s.spacing, s.boxId == 7200 ? 91 : 80);
        EXPECT_EQ(s.boxId % 10, 0);
    }
    EXPECT_EQ(fonts, (std::map<int, int>{{2, 166}, {4, 46}, {5, 54}}));
    EXPECT_EQ(aligns, (std::map<int, int>{{0, 152}, {1, 52}, {2, 48}, {5, 14}}));
    // Only 252 slots are one-line; the others have more, such as slot 8 with 10 and slot 27 with
    // 2.
    EXPECT_EQ(lines[1], 252);
    EXPECT_EQ(chars, (std::map<int, int>{{80, 1}, {100, 34}, {200, 228}, {300, 3}}));
    struct Row
    {
        int slot, box, font, size0, align, lines, chars, buffer;
        xColor color0;
    };
    // Spot checks, one slot per row: index, box id, font, first size, alignment, max lines,
    // character limit, buffer and first colour.
    const Row rows[] = {
        {1, 300, 5, 38, 0, 1, 200, 0, {170, 0, 0, 0}},
        {8, 710, 4, 18, 0, 10, 300, 0, {255, 204, 51, 0}},
        {23, 210, 5, 88, 1, 1, 200, 1, {96, 96, 96, 0}},
        {27, 1030, 5, 28, 0, 2, 200, 7, {34, 34, 34, 0}},
        {115, 7200, 5, 24, 0, 2, 200, 0, {221, 0, 0, 0}},
        {117, 2150, 5, 56, 0, 2, 200, 7, {0, 0, 51, 0}},
        {193, 2210, 2, 11, 0, 1, 100, 0, {255, 255, 0, 0}},
        {234, 1330, 4, 16, 5, 1, 200, 0, {255, 255, 0, 0}},
    };
    for (const Row& r : rows)
    {
        const TextSlot& s = *m_text.GetSlot(r.slot);
        EXPECT_EQ(s.boxId, r.box) << r.slot;
        EXPECT_EQ(s.font, r.font) << r.slot;
        EXPECT_EQ(s.sizes[0], r.size0) << r.slot;
        EXPECT_EQ(s.alignment, r.align) << r.slot;
        EXPECT_EQ(s.maxLines, r.lines) << r.slot;
        EXPECT_EQ(s.characters, r.chars) << r.slot;
        EXPECT_EQ(s.buffer, r.buffer) << r.slot;
        EXPECT_EQ(s.colors[0], r.color0) << r.slot;
    }
    // Box ids do not follow slot order: box 2540 is slot 220, while the higher box 3640 is the
    // lower slot 161.
    EXPECT_EQ(Slot(2540), 220);
    EXPECT_EQ(Slot(3640), 161);
}

// Every row of a column lines up: one right-aligned cell in a column of names draws over its neighbour.
TEST_F(TextStripTest, EveryCellOfAColumnHasTheColumnsAlignment)
{
    struct Column
    {
        const char* name;
        int firstBox, step, count, align;
    };
    const Column columns[] = {
        {"player names", 2210, 10, 14, 0},
        {"player scores", 2410, 10, 14, 2},
        {"face-off counts", 4250, 10, 2, 2},
        {"voting answers", 3110, 10, 14, 0},
        {"voting authors", 3510, 10, 14, 0},
        {"voting counts", 3310, 10, 14, 2},
        {"room names", 6350, 40, 15, 0},
        {"room players", 6360, 40, 15, 0},
        {"room high scores", 6370, 40, 15, 0},
        {"room modes", 6380, 40, 15, 0},
        {"face-off summary votes", 9100, 10, 6, 2},
    };
    for (const Column& c : columns)
        for (int i = 0; i < c.count; ++i)
        {
            // Rows sit step box ids apart. For example, room names row 2 is 6350 + 2*40 = 6430.
            const int slot = Slot(c.firstBox + i * c.step);
            ASSERT_GE(slot, 0) << c.name << " row " << i;
            EXPECT_EQ(m_text.GetSlot(slot)->alignment, c.align) << c.name << " row " << i;
        }
    // The room list's rows share one font, so no row stands out from the others.
    for (int box = 6350; box <= 6940; box += 10)
        EXPECT_EQ(m_text.GetSlot(Slot(box))->font, 2) << "room list box " << box;
}

TEST_F(TextStripTest, LimitsAndBadNumbersAreReportedAndRefused)
{
    TraceCapture trace;
    const long reports = xAssertFailureCount();
    // Slot 1 has a 200-character limit, so 250 characters are cut to 199 and the shortfall is
    // logged.
    m_text.SetText(1, std::string(250, 'x').c_str());
    EXPECT_EQ(m_text.GetSlot(1)->text.size(), 199u);
    EXPECT_TRUE(trace.Contains("Slot 1 is only 200 characters.  Needs more."));
    // Slot 266 and slot -1 both fall outside the table's 266 slots. The two calls on slot 0 below
    // pass colour index 4 and buffer 9.
    m_text.SetText(266, "x");
    m_text.SetText(-1, "x");
    m_text.SetColorIndex(0, 4);
    m_text.SetBuffer(0, 9);
    EXPECT_TRUE(trace.Contains("ERROR: TextStrip: slot 266 is out of range"));
    // Each bad call above only logs; the assertion count stays where it was.
    EXPECT_EQ(xAssertFailureCount(), reports);
    trace.Clear();
    // Box 300 already belongs to slot 1, so adding it again is logged as a duplicate.
    m_text.AddSlot(300);
    EXPECT_TRUE(trace.Contains("ERROR: This TextBoxID is already used!"));
    char buffer[8];
    // With an 8-byte buffer, 7 characters are copied and a terminator ends the string.
    m_text.GetText(1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "xxxxxxx");
}

TEST_F(TextStripTest, ModesByCelNumber)
{
    const int slot = Slot(1010);
    m_text.SetText(slot, "Quorum");
    const xBlitTarget mix = m_mix.GetTarget();
    for (int y = 0; y < 480; ++y)
        std::memset(mix.rows[y], 3, 640);
    // The cel is the slot's box id 1010 plus an offset. Here nothing may reach the mix; the text
    // goes to the strip's own stretch canvas instead.
    m_text.Draw(&m_mix, R(100, 100, 400, 160), 1013, 0, 0); // italic into buffer 5
    EXPECT_EQ(ChangedOutside(m_mix, {}, 3), 0) << "nothing appears yet";
    EXPECT_TRUE(m_text.GetSlot(slot)->italic);
    EXPECT_GT(ChangedInside(*m_text.GetStretchCanvas(), R(0, 600, 600, 700), 0), 0);
    // Only the current colour changes. It becomes {96,96,96}, and the mix stays untouched.
    m_text.Draw(&m_mix, R(100, 100, 400, 160), 1018, 0, 0); // colour 2, nothing drawn
    EXPECT_EQ(m_text.GetSlot(slot)->currentColor, (xColor{96, 96, 96, 0}));
    EXPECT_EQ(ChangedOutside(m_mix, {}, 3), 0);
    // The buffered text is drawn into the 300x60 rect. Every change must land inside that rect.
    m_text.Draw(&m_mix, R(50, 50, 350, 110), 1014, 1, 0); // stretched, mirrored
    EXPECT_GT(ChangedInside(m_mix, R(50, 50, 350, 110), 3), 0);
    EXPECT_EQ(ChangedOutside(m_mix, R(50, 50, 350, 110), 3), 0);
    // The stretched text holds only the slot's colour index.
    m_mix.Open();
    m_mix.SetColor({96, 96, 96, 0});
    const uint8_t index = m_mix.GetColorIndex();
    m_mix.Close();
    for (int y = 50; y < 110; ++y)
        for (int x = 50; x < 350; ++x)
            ASSERT_TRUE(mix.rows[y][x] == 3 || mix.rows[y][x] == index);
}

TEST_F(TextStripTest, TooMuchTextEndsInDotsInsideItsArea)
{
    TraceCapture trace;
    const xBlitTarget mix = m_mix.GetTarget();
    for (int y = 0; y < 480; ++y)
        std::memset(mix.rows[y], 3, 640);
    // One line, too wide at the smallest size.
    const int one = Slot(2210);
    m_text.SetText(one, "An acronym answer far too long for this little box of text");
    m_text.Draw(&m_mix, R(10, 10, 110, 30), 2210, 0, 0);
    ASSERT_EQ(m_text.GetSlot(one)->lines.size(), 1u);
    EXPECT_NE(m_text.GetSlot(one)->lines[0].find("..."), std::string::npos);
    // The slot with the most lines, given more text than its area holds.
    const int most = Slot(710);
    // The 40 words make 10*6 + 30*7 = 270 characters. That is under slot 8's limit of 300, so the
    // overflow comes from the 130x100 area, not from the character limit.
    std::string story;
    for (int i = 0; i < 40; ++i)
        story += "word" + std::to_string(i) + " ";
    m_text.SetText(most, story.c_str());
    const xRect area = R(200, 200, 330, 300);
    m_text.Draw(&m_mix, area, 710, 0, 0);
    const std::vector<std::string>& lines = m_text.GetSlot(most)->lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "...");
    // The first draw is allowed a 10-pixel band above and below its R(10,10,110,30). Nothing may
    // change outside that band and the second area.
    EXPECT_EQ(ChangedOutside(m_mix, xRectList::Bounding(area, R(10, 0, 110, 40)), 3), 0);
    // A two-line slot given too low a rect logs its measurements.
    const long reports = xAssertFailureCount();
    m_text.SetText(Slot(1020), "Two lines");
    // A 10-pixel-high rect for a two-line slot is logged with its height and counts exactly one
    // assertion failure.
    m_text.Draw(&m_mix, R(0, 400, 300, 410), 1020, 0, 0);
    EXPECT_TRUE(trace.Contains("with a rect that is too small."));
    EXPECT_TRUE(trace.Contains("You only gave it a rect with a height of 10 pixels."));
    EXPECT_EQ(xAssertFailureCount(), reports + 1);
}

TEST_F(TextStripTest, OnlyAnEditSlotShowsTheCursorBar)
{
    TraceCapture trace;
    const long reports = xAssertFailureCount();
    const int chat = Slot(2210);
    const xBlitTarget mix = m_mix.GetTarget();
    // Each call clears the mix to 3, sets and draws the text, then counts the pixels it changed in
    // the 290x20 rect.
    auto draw = [&](const char* text) {
        for (int y = 0; y < 480; ++y)
            std::memset(mix.rows[y], 3, 640);
        m_text.SetText(chat, text);
        m_text.Draw(&m_mix, R(10, 10, 300, 30), 2210, 0, 0);
        return ChangedInside(m_mix, R(10, 10, 300, 30), 3);
    };
    const int plain = draw("ab  cd");
    // The literal is split because "\x7Fcd" would read as a single longer hex escape.
    EXPECT_EQ(draw("ab \x7F"
                   "cd"),
              plain)
        << "a chat line's 0x7F is a space";
    // On a slot that is not the edit slot, 0x7F is logged and drawn exactly like a space. It then
    // matches "ab  cd", which has two spaces.
    EXPECT_TRUE(trace.Contains("0x7F that is not its cursor"));
    // Once this is the edit slot, 0x7F becomes a bar, which adds pixels beyond those of "ab cd".
    m_text.SetEditSlot(chat, true);
    EXPECT_GT(draw("ab \x7F"
                   "cd"),
              draw("ab cd"))
        << "the edit slot's mark is a bar";
    // Neither the logged 0x7F nor the bar raises an assertion.
    EXPECT_EQ(xAssertFailureCount(), reports);
}

TEST_F(TextStripTest, FontFilesAreInstalledOrRefusedWithCode14)
{
    char folder[] = "/tmp/quor_fontsXXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so folder then holds the real directory name.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = std::string(folder) + "/";
    std::ifstream sans("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(sans)), std::istreambuf_iterator<char>());
    // Guards against a missing system font: a failed open yields an empty read, and the test would
    // build its cases from nothing.
    ASSERT_GT(bytes.size(), 1000u);
    // Three candidates: the whole font, its first 200 bytes, and plain text.
    std::ofstream(dir + "Good.ttf", std::ios::binary) << bytes;
    std::ofstream(dir + "Cut.ttf", std::ios::binary) << bytes.substr(0, 200);
    std::ofstream(dir + "Text.ttf", std::ios::binary) << "not a font at all";
    xFileStartup(100);
    xFileResetSearchPath();
    // Resetting first leaves the temp folder as the only place LoadFont can find a file.
    xFileAddToSearchPath(xFileSpec(dir.c_str()));
    struct Case
    {
        const char* file;
        int16_t code;
        const char* line;
    };
    const Case cases[] = {
        {"Good.ttf", 0, nullptr},
        {"Cut.ttf", 14, "Windows reports that it didn't really add fonts"},
        {"Text.ttf", 14, "Windows reports that it didn't really add fonts"},
        {"Missing.ttf", 14, "Cannot find Missing.ttf."},
    };
    for (const Case& c : cases)
    {
        TraceCapture trace;
        // xProtected returns 0 when the lambda completes. Each failing file here is expected to
        // return 14 and leave its line in the trace.
        EXPECT_EQ(xProtected([&] { m_text.LoadFont(c.file); }), c.code) << c.file;
        if (c.line)
        {
            EXPECT_TRUE(trace.Contains(c.line)) << c.file;
        }
    }
    const int before = xFontAddedFaceCount();
    // The one good load from the cases plus cMaxFonts-1 loads here fill the strip. The next load
    // is refused with 14.
    for (int i = 1; i < cMaxFonts; ++i)
        EXPECT_EQ(xProtected([&] { m_text.LoadFont("Good.ttf"); }), 0);
    EXPECT_EQ(xProtected([&] { m_text.LoadFont("Good.ttf"); }), 14) << "the eleventh";
    EXPECT_GT(xFontAddedFaceCount(), before);
    m_text.Release();
    // Release removes every face the strip added, including the one from the case table, so the
    // count ends one below before.
    EXPECT_EQ(xFontAddedFaceCount(), before - 1) << "Release takes the files out";
    xFileResetSearchPath();
    xFileCleanup();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at the end of the test.
    std::filesystem::remove_all(folder, ec);
}

TEST_F(TextStripTest, FontsFourAndFiveMatchTheirGolden)
{
    xFileStartup(100);
    xFileResetSearchPath();
    xFileAddToSearchPath(xFileSpec(QUOR_FONT_DIR "/"));
    // Both loads share one protected call, so 0 means both fonts loaded.
    ASSERT_EQ(xProtected([&] {
                  m_text.LoadFont("Quor____.ttf");
                  m_text.LoadFont("Quorsb__.ttf");
              }),
              0);
    const xBlitTarget mix = m_mix.GetTarget();
    for (int y = 0; y < 480; ++y)
        std::memset(mix.rows[y], 0, 640);
    struct Line
    {
        int16_t font, size;
        const char* text;
        xRect rect;
        int16_t alignment;
    };
    const Line lines[] = {
        {4, 9, "Quor 9: the quick brown fox", R(0, 0, 320, 14), 0},
        {4, 14, "Quor 14: answers", R(0, 14, 320, 34), 0},
        {4, 24, "Quor 24: vote!", R(0, 34, 320, 66), 0},
        {5, 12, "SemiBold 12: scores", R(320, 0, 640, 20), 2},
        {5, 38, "SemiBold 38", R(320, 20, 640, 66), 2},
        {5, 88, "QRM 88", R(0, 70, 640, 180), 1},
        {2, 11, "List 11 text that is far too long for its box", R(0, 190, 200, 206), 0},
        {4, 16, "Balanced lines of a longer instruction text for the players in the room",
         R(220, 190, 520, 260), 1},
    };
    for (const Line& l : lines)
    {
        // AddSlot(0) makes a fresh slot that gets its font, size, alignment, spacing and colour
        // set below.
        const int slot = m_text.AddSlot(0);
        m_text.SetFont(slot, l.font);
        m_text.SetSizes(slot, l.size, 0, 0, 0);
        m_text.SetAlignment(slot, l.alignment);
        m_text.SetMaxLines(slot, 0);
        m_text.SetSpacing(slot, 80);
        m_text.SetText(slot, l.text);
        m_text.SetColor(slot, 0, {255, 255, 255, 0});
        m_text.SetColorIndex(slot, 0);
        const TextSlot* s = m_text.GetSlot(slot);
        // Unnumbered slots draw through their own box id: give each one.
        const int16_t box = static_cast<int16_t>(20000 + 10 * slot);
        const_cast<TextSlot*>(s)->boxId = box;
        m_text.Draw(&m_mix, l.rect, box, 0, 0);
    }
    // The 640x270 copy covers every rect above, the lowest of which ends at 260.
    WinStretchCanvas shot;
    shot.Init(m_screen, 640, 270);
    shot.CopyFrom(R(0, 0, 640, 270), &m_mix, R(0, 0, 640, 270));
    const xBlitTarget t = shot.GetTarget();
    // CompareWithGolden returns an empty string when the image matches.
    EXPECT_EQ(CompareWithGolden("text_fonts", t.rows, 640, 270, m_screen->GetPaletteTable().Platform()), "");
    m_text.Release();
    xFileResetSearchPath();
    xFileCleanup();
}
