// Hand-written primitives over 8-bit rows, clipped to the canvas: exact rectangle fills, lines with a
// square pen, ovals, and text through the font layer.
#include "XPlat/X/Graphics/WinCanvas.h"
#include "XPlat/X/Graphics/xFont.h"
#include "XPlat/X/Graphics/xPaletteTable.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xStringList.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Every tracked object is a zeroed block of this size. Nothing in the drawing code reads from
// these blocks.
constexpr uint32_t cObjectSize = 16;

// A platform object (pen, brush, font, palette): a tracked block that counts for the failure simulation.
// A simulated failure logs the allocation failure and raises code 2.
void* CreateObject(const char* file, unsigned line)
{
    void* block = xMemFailureDue() ? nullptr : std::calloc(1, cObjectSize);
    xMemRegister(block, eGDIObject, file, line, cObjectSize, 2);
    return block;
}

// Nulls the caller's pointer, so destroying an object twice, or one that was never made, does
// nothing.
void DestroyObject(void*& block)
{
    if (!block)
        return;
    xMemUnregister(block, eGDIObject, __FILE__, __LINE__);
    std::free(block);
    block = nullptr;
}

// Made on first use and kept for the process. If creation yields 0, it is tried again on the next
// call.
int SystemFont()
{
    static int sFont = 0;
    if (!sFont)
        sFont = xFontCreateSystem();
    return sFont;
}

// Widens the half-open rectangle of drawn pixels; the first call sets it outright. For example,
// starting from empty, a plot at (3,4) gives {3,4,4,5}, and a span on row 6 from 1 to 5 then gives
// {1,4,5,7}.
void Grow(xRect& touched, int x0, int y0, int x1, int y1)
{
    if (touched.IsEmpty())
    {
        touched = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                   static_cast<int16_t>(y1)};
        return;
    }
    touched.left = static_cast<int16_t>(std::min<int>(touched.left, x0));
    touched.top = static_cast<int16_t>(std::min<int>(touched.top, y0));
    touched.right = static_cast<int16_t>(std::max<int>(touched.right, x1));
    touched.bottom = static_cast<int16_t>(std::max<int>(touched.bottom, y1));
}
} // namespace

WinCanvas::~WinCanvas() { ReleaseObjects(); }

// Frees the pen, brush and font, but leaves m_state as it is.
void WinCanvas::ReleaseObjects()
{
    DestroyObject(m_pen);
    DestroyObject(m_brush);
    DestroyObject(m_fontObject);
    if (m_font)
        xFontDestroy(m_font);
    m_font = 0;
}

// The colour index is matched again because the new palette may map the current colour elsewhere.
// Without a palette the index is 0.
void WinCanvas::SetTarget(uint8_t* const* rows, const xPaletteTable* palette)
{
    m_rows = rows;
    m_palette = palette;
    m_colorIndex = m_palette ? m_palette->Nearest(m_state.color) : 0;
}

// Opens nest. Going past cMaxOpenCount is reported but still counted, and only the first Open runs
// OnFirstOpen. The state is saved after that.
void WinCanvas::Open(xCanvasState* save)
{
    if (m_openCount >= cMaxOpenCount)
        xReportHere("Canvas is being opened too much.");
    if (m_openCount++ == 0)
        OnFirstOpen();
    if (save)
        GetState(save);
}

// restore is applied only when an inner Close leaves the canvas still open. The last Close runs
// OnLastClose and ignores restore. A Close with nothing open is reported and does nothing else.
void WinCanvas::Close(const xCanvasState* restore)
{
    if (m_openCount < 1)
    {
        xReportHere("Canvas is being closed too much.");
        return;
    }
    if (--m_openCount > 0)
    {
        if (restore)
            SetState(restore);
        return;
    }
    OnLastClose();
}

bool WinCanvas::CheckOpen()
{
    if (m_openCount > 0)
        return true;
    xReportHere("Canvas isn't open.");
    return false;
}

// The early return needs both objects to exist. A pen or brush whose creation failed is therefore
// tried again, even when the colour is the same.
void WinCanvas::SetColor(const xColor& color)
{
    if (!CheckOpen() || (color == m_state.color && m_pen && m_brush))
        return;
    m_state.color = color;
    m_colorIndex = m_palette ? m_palette->Nearest(color) : 0;
    DestroyObject(m_pen);
    DestroyObject(m_brush);
    m_pen = CreateObject(__FILE__, __LINE__);
    m_brush = CreateObject(__FILE__, __LINE__);
}

// Only the pen depends on the width, so the brush is kept.
void WinCanvas::SetPenWidth(int16_t width)
{
    if (!CheckOpen() || width == m_state.penWidth)
        return;
    m_state.penWidth = width;
    DestroyObject(m_pen);
    m_pen = CreateObject(__FILE__, __LINE__);
}

// Font number 0 selects the system font. A negative number, or one with no name in the list, is
// stored as 0, which also turns off TextWidth's italic widening. If only the tracked object cannot
// be made, the number stays set but drawing uses the system font.
void WinCanvas::SetFont(const xFontSpec& spec)
{
    if (!CheckOpen() || spec == m_state.font)
        return;
    DestroyObject(m_fontObject);
    if (m_font)
        xFontDestroy(m_font);
    m_font = 0;
    m_state.font = spec;
    if (spec.number == 0)
        return;
    char name[80] = {};
    if (spec.number < 0 || xStringListRead(cFontNameList, spec.number, name, sizeof name) == 0)
    {
        m_state.font.number = 0;
        return;
    }
    m_fontObject = CreateObject(__FILE__, __LINE__);
    if (!m_fontObject)
        return;
    m_font = xFontCreate(name, spec.size, (spec.style & cFontStyleItalic) != 0);
    if (!m_font)
        xTrace("Attention: No font face \"%s\"; the system font stays selected.", name);
}

int WinCanvas::CurrentFont() { return m_font ? m_font : SystemFont(); }

int WinCanvas::GetFontMetrics(int* ascent, int* descent, int* leading)
{
    xFontMetrics m;
    xFontGetMetrics(CurrentFont(), &m);
    if (ascent)
        *ascent = m.ascent;
    if (descent)
        *descent = m.descent;
    if (leading)
        *leading = m.leading;
    return m.ascent + m.descent + m.leading;
}

// Bounds are half-open: right and bottom are outside.
void WinCanvas::Plot(int x, int y, xRect& touched)
{
    if (x < m_bounds.left || x >= m_bounds.right || y < m_bounds.top || y >= m_bounds.bottom)
        return;
    m_rows[y][x] = m_colorIndex;
    Grow(touched, x, y, x + 1, y + 1);
}

// Fills [x0, x1) on row y after clipping. It does nothing for rows outside the canvas or for spans
// that come to nothing.
void WinCanvas::Span(int y, int x0, int x1, xRect& touched)
{
    if (y < m_bounds.top || y >= m_bounds.bottom)
        return;
    x0 = std::max<int>(x0, m_bounds.left);
    x1 = std::min<int>(x1, m_bounds.right);
    if (x0 >= x1)
        return;
    std::memset(m_rows[y] + x0, m_colorIndex, static_cast<size_t>(x1 - x0));
    Grow(touched, x0, y, x1, y + 1);
}

// Draws a width-by-width square around (x,y). With width 3, from is -1, covering x-1..x+1 and
// y-1..y+1. With an even width such as 4, from is still -1, so the extra pixel falls to the right
// and below. Any width of 1 or less plots a single pixel.
void WinCanvas::Stamp(int x, int y, int width, xRect& touched)
{
    if (width <= 1)
    {
        Plot(x, y, touched);
        return;
    }
    int from = -(width - 1) / 2;
    for (int dy = 0; dy < width; ++dy)
        Span(y + from + dy, x + from, x + from + width, touched);
}

// right and bottom are exclusive, and the whole fill is reported with a single Touched call.
void WinCanvas::FillRect(const xRect& r)
{
    if (!CheckOpen() || !m_rows)
        return;
    xRect touched;
    for (int y = r.top; y < r.bottom; ++y)
        Span(y, r.left, r.right, touched);
    if (!touched.IsEmpty())
        Touched(touched);
}

// Each LineTo leaves out its end point, so the closing line stops short of the start corner. That
// corner is stamped separately below. The pen position is restored afterwards.
void WinCanvas::FrameRect(const xRect& r)
{
    if (!CheckOpen() || !m_rows || r.IsEmpty())
        return;
    xPoint saved = m_position;
    const int16_t l = r.left, t = r.top, rr = static_cast<int16_t>(r.right - 1),
                  b = static_cast<int16_t>(r.bottom - 1);
    MoveTo({l, t});
    LineTo({rr, t});
    LineTo({rr, b});
    LineTo({l, b});
    LineTo({l, t});
    xRect touched;
    Stamp(l, t, m_state.penWidth, touched);
    if (!touched.IsEmpty())
        Touched(touched);
    m_position = saved;
}

// Works row by row, sampling each row at its centre. For r={0,0,10,6}: cx=5, cy=3, a=5, b=3. Row 0
// gives dy=-0.833, half=2.76, x0=ceil(1.74)=2 and x1=floor(7.26)+1=8, so pixels 2..7 are filled.
void WinCanvas::Oval(const xRect& r, bool fill)
{
    if (!CheckOpen() || !m_rows || r.IsEmpty())
        return;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = r.Width() / 2.0, b = r.Height() / 2.0;
    const double pen = std::max<int>(1, m_state.penWidth);
    // The inner ellipse is inset by the pen width. If the inset leaves nothing, the frame is drawn
    // filled. Rows above and below the inner ellipse are filled across; other rows get a span left
    // and a span right of the inner part.
    const double ia = a - pen, ib = b - pen;
    xRect touched;
    for (int y = r.top; y < r.bottom; ++y)
    {
        double dy = (y + 0.5 - cy) / b;
        if (dy * dy > 1.0)
            continue;
        double half = a * std::sqrt(1.0 - dy * dy);
        int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
        int x1 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
        if (fill || ia <= 0 || ib <= 0)
        {
            Span(y, x0, x1, touched);
            continue;
        }
        double idy = (y + 0.5 - cy) / ib;
        if (idy * idy > 1.0)
        {
            Span(y, x0, x1, touched);
            continue;
        }
        double ihalf = ia * std::sqrt(1.0 - idy * idy);
        int i0 = static_cast<int>(std::ceil(cx - ihalf - 0.5));
        int i1 = static_cast<int>(std::floor(cx + ihalf - 0.5)) + 1;
        // max and min keep each ring span inside the outer span.
        Span(y, x0, std::max(x0, i0), touched);
        Span(y, std::min(x1, i1), x1, touched);
    }
    if (!touched.IsEmpty())
        Touched(touched);
}

void WinCanvas::FillOval(const xRect& r) { Oval(r, true); }
void WinCanvas::FrameOval(const xRect& r) { Oval(r, false); }

void WinCanvas::MoveTo(const xPoint& p)
{
    if (CheckOpen())
        m_position = p;
}

// A line from the current position up to, not including, p.
void WinCanvas::LineTo(const xPoint& p)
{
    if (!CheckOpen())
        return;
    if (m_rows)
    {
        // Integer line stepping for all directions. Each point is stamped before the step, so p
        // itself is never drawn and a zero-length line draws nothing. For example, (0,0) to (3,1)
        // starts with err=2 and stamps (0,0), (1,0) and (2,1).
        int x = m_position.x, y = m_position.y;
        const int dx = std::abs(p.x - x), dy = -std::abs(p.y - y);
        const int sx = x < p.x ? 1 : -1, sy = y < p.y ? 1 : -1;
        int err = dx + dy;
        xRect touched;
        while (x != p.x || y != p.y)
        {
            Stamp(x, y, m_state.penWidth, touched);
            int e2 = 2 * err;
            if (e2 >= dy)
                err += dy, x += sx;
            if (e2 <= dx)
                err += dx, y += sy;
        }
        if (!touched.IsEmpty())
            Touched(touched);
    }
    // The position moves even when the canvas has no rows.
    m_position = p;
}

// Each byte advances x by the font's return value, so the position moves by the text's width even
// without rows. The touched box is widened on each side by its own height, for example 12 pixels
// for 12-pixel text, and then clipped to the canvas.
void WinCanvas::DrawText(const char* s)
{
    if (!xVerify(s) || !CheckOpen())
        return;
    int font = CurrentFont();
    int x = m_position.x;
    xRect clip = m_rows ? m_bounds : xRect{};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        x += xFontDrawByte(font, *p, m_rows, clip, x, m_position.y, m_colorIndex);
    if (m_rows && x != m_position.x)
    {
        xRect box = TextBounds(m_position.x, m_position.y, s);
        box.left = static_cast<int16_t>(box.left - box.Height());
        box.right = static_cast<int16_t>(box.right + box.Height());
        box = xRectList::Intersection(box, m_bounds);
        if (!box.IsEmpty())
            Touched(box);
    }
    m_position.x = static_cast<int16_t>(x);
}

// Needs no open canvas. An italic named font adds ascent/4 + ascent/8; for example, an ascent of
// 16 adds 4 + 2 = 6.
int WinCanvas::TextWidth(const char* s)
{
    if (!s)
        return 0;
    int font = CurrentFont();
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
        width += xFontAdvance(font, *p);
    if (m_state.font.number != 0 && (m_state.font.style & cFontStyleItalic))
    {
        xFontMetrics m;
        xFontGetMetrics(font, &m);
        width += m.ascent / 4 + m.ascent / 8;
    }
    return width;
}
