// Scaled copies between 8-bit pictures. Each destination pixel takes the source pixel reached by integer
// steps (rows and columns repeated or dropped evenly); equal sizes take a straight path.
#include "XPlat/X/Graphics/xBlit.h"
#include "XPlat/X/Graphics/xRectList.h"
#include <algorithm>
#include <cstring>

namespace
{
// Writes one pixel by kind; unknown kinds copy, though Stretch rejects them before any pixel is
// written.
inline void PutPixel(uint8_t* d, uint8_t s, int kind, uint8_t colorIndex, const uint8_t* table)
{
    switch (kind)
    {
    case eBlitColorKey:
        if (s)
            *d = colorIndex;
        break;
    // The table is 256 x 256, indexed by source pixel then destination pixel, so it needs 65536
    // bytes.
    case eBlitTable:
        *d = table[s * 256 + *d];
        break;
    case eBlitTransparent:
        if (s)
            *d = s;
        break;
    default:
        *d = s;
        break;
    }
}

// The same kinds as PutPixel over n pixels; here the fallback is the table kind, which Stretch
// lets through only with a table.
void CopyRow(uint8_t* d, const uint8_t* s, int n, int kind, uint8_t colorIndex, const uint8_t* table)
{
    // One loop per kind: rows are the inner loop of every sprite drawn.
    switch (kind)
    {
    case eBlitCopy:
        // memmove keeps the copy correct when source and destination rows overlap within one
        // picture.
        std::memmove(d, s, static_cast<size_t>(n));
        break;
    case eBlitTransparent:
        for (int i = 0; i < n; ++i)
            if (s[i])
                d[i] = s[i];
        break;
    case eBlitColorKey:
        for (int i = 0; i < n; ++i)
            if (s[i])
                d[i] = colorIndex;
        break;
    default:
        for (int i = 0; i < n; ++i)
            d[i] = table[s[i] * 256 + d[i]];
        break;
    }
}

// Source index along one axis for destination step i of a destination length dn over a source length sn.
inline int SourceStep(int i, int sn, int dn) { return static_cast<int>(static_cast<int64_t>(i) * sn / dn); }
} // namespace

xRect xBlit::Stretch(const xBlitTarget& dst, const xRect& dstRect, const xBlitTarget& src,
                     const xRect& srcRect, int kind, uint8_t colorIndex, int mirror, const uint8_t* table)
{
    xRect none;
    // Null row tables or empty rectangles write nothing and return an empty area.
    if (!dst.rows || !src.rows || dstRect.IsEmpty() || srcRect.IsEmpty())
        return none;
    if (kind == eBlitTable && !table)
        return none;
    if (kind != eBlitColorKey && kind != eBlitTable && kind != eBlitTransparent && kind != eBlitCopy)
        return none;
    const int dw = dstRect.Width(), dh = dstRect.Height();
    const int sw = srcRect.Width(), sh = srcRect.Height();
    // Equal sizes without mirroring skip the per-pixel stepping.
    if (dw == sw && dh == sh && mirror == 0)
    {
        // Straight copy: clip the destination by both pictures at once.
        xRect d = xRectList::Intersection(dstRect, dst.bounds);
        xRect shifted = src.bounds;
        // dx and dy map source coordinates to destination ones, so the shifted source bounds show
        // which destination pixels have a source: with dstRect at (10, 10) and srcRect at (0, 0),
        // source bounds (0, 0, 100, 50) become (10, 10, 110, 60).
        int dx = dstRect.left - srcRect.left, dy = dstRect.top - srcRect.top;
        // Clamped to the int16_t range so a large shift cannot wrap.
        xRect srcInDst = {static_cast<int16_t>(std::max(-32768, std::min(32767, shifted.left + dx))),
                          static_cast<int16_t>(std::max(-32768, std::min(32767, shifted.top + dy))),
                          static_cast<int16_t>(std::max(-32768, std::min(32767, shifted.right + dx))),
                          static_cast<int16_t>(std::max(-32768, std::min(32767, shifted.bottom + dy)))};
        d = xRectList::Intersection(d, srcInDst);
        if (d.IsEmpty())
            return none;
        // Destination row y reads source row y - dy, starting at column d.left - dx.
        for (int y = d.top; y < d.bottom; ++y)
            CopyRow(dst.rows[y] + d.left, src.rows[y - dy] + (d.left - dx), d.Width(), kind, colorIndex,
                    table);
        return d;
    }
    xRect d = xRectList::Intersection(dstRect, dst.bounds);
    if (d.IsEmpty())
        return none;
    // Starts inverted so the first written pixel sets every edge through min and max; if nothing
    // is written it stays empty.
    xRect written = {d.right, d.bottom, d.left, d.top};
    for (int y = d.top; y < d.bottom; ++y)
    {
        // j is the step along the destination, counted from the bottom when rows are mirrored;
        // SourceStep scales it, so a 3-row source on 6 rows reads rows 0, 0, 1, 1, 2, 2 and a
        // 6-row source on 3 rows reads 0, 2, 4.
        int j = (mirror & eMirrorRows) ? dstRect.bottom - 1 - y : y - dstRect.top;
        int sy = srcRect.top + SourceStep(j, sh, dh);
        // Rows and columns that map outside the source picture are left untouched and do not widen
        // the written area.
        if (sy < src.bounds.top || sy >= src.bounds.bottom)
            continue;
        const uint8_t* srow = src.rows[sy];
        uint8_t* drow = dst.rows[y];
        int firstX = -1, lastX = -1;
        for (int x = d.left; x < d.right; ++x)
        {
            int i = (mirror & eMirrorColumns) ? dstRect.right - 1 - x : x - dstRect.left;
            int sx = srcRect.left + SourceStep(i, sw, dw);
            if (sx < src.bounds.left || sx >= src.bounds.right)
                continue;
            PutPixel(drow + x, srow[sx], kind, colorIndex, table);
            if (firstX < 0)
                firstX = x;
            lastX = x;
        }
        if (firstX < 0)
            continue;
        // The written box grows only by rows that had at least one pixel written.
        written.left = std::min<int16_t>(written.left, static_cast<int16_t>(firstX));
        written.right = std::max<int16_t>(written.right, static_cast<int16_t>(lastX + 1));
        written.top = std::min<int16_t>(written.top, static_cast<int16_t>(y));
        written.bottom = std::max<int16_t>(written.bottom, static_cast<int16_t>(y + 1));
    }
    return written.IsEmpty() ? none : written;
}

namespace
{
int DestinationY(const xRowWriter& w, int step)
{
    // Step 0 is the top destination row, or the bottom one when rows are mirrored.
    return (w.mirror & eMirrorRows) ? w.dst.bottom - 1 - step : w.dst.top + step;
}

bool InClip(const xRowWriter& w, int y) { return y >= w.clip.top && y < w.clip.bottom; }

// Moves step to the next destination row inside the clip; false when none is left.
bool SeekClippedRow(xRowWriter& w)
{
    // Passes over destination rows outside the clip, above or below it depending on the direction.
    int dh = w.dst.Height();
    while (w.step < dh && !InClip(w, DestinationY(w, w.step)))
        ++w.step;
    return w.step < dh;
}
} // namespace

uint16_t xBlit::BeginRows(xRowWriter& w, const xBlitTarget& dst, const xRect& dstRect, const xRect& clip,
                          int srcWidth, int srcHeight, int mirror, const uint8_t* line)
{
    w = xRowWriter{};
    w.dst = dstRect;
    // The clip is also cut to the destination rectangle and the picture, so nothing outside either
    // is written.
    w.clip = xRectList::Intersection(xRectList::Intersection(dstRect, clip), dst.bounds);
    w.srcWidth = srcWidth;
    w.srcHeight = srcHeight;
    w.mirror = mirror;
    w.line = line;
    w.rows = dst.rows;
    // Any unusable input ends the writer before a single row is requested.
    if (!dst.rows || !line || w.clip.IsEmpty() || srcWidth <= 0 || srcHeight <= 0 || dstRect.IsEmpty())
        return cRowsDone;
    if (!SeekClippedRow(w))
        return cRowsDone;
    // The first needed source row doubles as the count of rows to pass over, since rows before it
    // make no destination row.
    w.srcRow = SourceStep(w.step, srcHeight, dstRect.Height());
    return static_cast<uint16_t>(w.srcRow);
}

uint16_t xBlit::NextRow(xRowWriter& w)
{
    if (!w.rows || w.clip.IsEmpty())
        return cRowsDone;
    const int dh = w.dst.Height(), dw = w.dst.Width();
    // Writes the current line to every destination step that maps to srcRow; when enlarging, one
    // source row fills several destination rows.
    while (w.step < dh && SourceStep(w.step, w.srcHeight, dh) == w.srcRow)
    {
        int y = DestinationY(w, w.step);
        if (InClip(w, y))
        {
            uint8_t* row = w.rows[y];
            for (int x = w.clip.left; x < w.clip.right; ++x)
            {
                int i = (w.mirror & eMirrorColumns) ? w.dst.right - 1 - x : x - w.dst.left;
                // Columns scale with the same SourceStep, mirrored from the right edge when asked;
                // pixels of 0 leave the destination alone.
                uint8_t v = w.line[SourceStep(i, w.srcWidth, dw)];
                if (v)
                    row[x] = v;
            }
        }
        ++w.step;
    }
    if (!SeekClippedRow(w))
        return cRowsDone;
    // need is the source row of the next destination step, and the rows between are passed over:
    // with 6 source rows on 3 destination rows, after row 0 need is 2 and 1 row is skipped; with 3
    // on 6, need is 1 and none is skipped.
    int need = SourceStep(w.step, w.srcHeight, dh);
    int skip = need - w.srcRow - 1;
    w.srcRow = need;
    return static_cast<uint16_t>(std::max(0, skip));
}
