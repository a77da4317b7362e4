// Rectangle lists: merging additions, overlap reduction, clipping and intersection. Areas and savings are
// computed in 64 bits: placements far out in the 16-bit plane have areas beyond 32 bits.
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/xAssert.h"
#include <algorithm>
#include <cstring>

// The capacity is capped at cMaxCapacity, the size of the fixed entry array.
xRectList::xRectList(uint16_t capacity) : m_capacity(std::min(capacity, cMaxCapacity)) {}

// Only the first m_count entries are copied.
xRectList::xRectList(const xRectList& other) : m_count(other.m_count), m_capacity(other.m_capacity)
{
    std::memcpy(m_entries, other.m_entries, sizeof(xRectEntry) * m_count);
}

xRectList& xRectList::operator=(const xRectList& other)
{
    if (this == &other)
        return *this;
    m_capacity = other.m_capacity;
    m_count = other.m_count;
    std::memcpy(m_entries, other.m_entries, sizeof(xRectEntry) * m_count);
    return *this;
}

// The product is taken in 64 bits. The widest span, -32768..32767, is 65535, and 65535^2 =
// 4294836225 still fits in 32 bits.
uint32_t xRectList::Area(const xRect& r)
{
    if (r.IsEmpty())
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top));
}

xRect xRectList::Bounding(const xRect& a, const xRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The result is inverted when a and b do not meet, so callers test Overlaps or IsEmpty first.
xRect xRectList::Intersection(const xRect& a, const xRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// An entry added to a full list is dropped without notice.
void xRectList::Append(const xRect& r, uint32_t area)
{
    if (m_count >= m_capacity)
        return;
    m_entries[m_count++] = {r, area};
}

// Moves the last entry into slot i, so order is not kept, and loops that remove do not advance
// their index.
void xRectList::Remove(int i) { m_entries[i] = m_entries[--m_count]; }

// Empty rectangles are ignored. A positive tolerance widens the rectangle to multiples of 4
// horizontally: left 5 and right 13 become 4 and 16, with right capped at 32767.
void xRectList::AddRect(const xRect& r, int32_t tolerance, int depth)
{
    if (r.IsEmpty())
        return;
    xRect w = r;
    if (tolerance > 0)
    {
        int left = r.left & ~3;
        int right = std::min((r.right + 3) & ~3, 32767);
        w.left = static_cast<int16_t>(left);
        w.right = static_cast<int16_t>(right);
    }
    AddCore(w, tolerance, depth);
}

void xRectList::AddAll(const xRectList& src, int32_t tolerance, int depth)
{
    for (int i = 0; i < src.m_count; ++i)
        AddCore(src.m_entries[i].rect, tolerance, depth);
}

void xRectList::AddCore(const xRect& r, int32_t tolerance, int depth)
{
    // The depth guard bounds the recursion below.
    if (!xVerify(depth > -20))
        return;
    // Once depth runs out, the merge test below always merges r into the best entry, if there is
    // one.
    if (depth < 1)
        tolerance = -1;
    const int64_t a = Area(r);
    int best = -1;
    int64_t bestSaving = -2000000000;
    int64_t waste = 2000000000;
    for (int i = 0; i < m_count; ++i)
    {
        xRectEntry& e = m_entries[i];
        xRect box = Bounding(e.rect, r);
        int64_t boxArea = Area(box);
        int64_t saving = a + e.area - boxArea;
        // Saving of at least a means the box is no bigger than e, so r lies within e. Saving of at
        // least e.area means e lies within r. Either way e becomes the box and nothing is added.
        if (saving >= a || saving >= static_cast<int64_t>(e.area))
        {
            e.rect = box;
            e.area = static_cast<uint32_t>(boxArea);
            return;
        }
        if (saving > bestSaving)
        {
            best = i;
            bestSaving = saving;
            int64_t overlap = e.rect.Overlaps(r) ? Area(Intersection(e.rect, r)) : 0;
            // Waste is the part of the box covered by neither rectangle. Example: two 10x10
            // squares side by side give a box of 200, overlap 0 and waste 0, so they merge even
            // with tolerance -1.
            waste = boxArea - (a + e.area - overlap);
        }
    }
    bool full = m_count >= m_capacity;
    bool merge = full || (depth < 1 && best >= 0) || (tolerance >= 0 && waste <= tolerance) ||
                 (tolerance < 0 && waste <= 0);
    if (merge && best >= 0)
    {
        xRect m = Bounding(m_entries[best].rect, r);
        // At the last level with a nonzero tolerance the merge replaces the entry in place.
        // Otherwise the merged box is added again one level deeper, so it can absorb or merge with
        // other entries.
        if (depth <= 1 && tolerance != 0)
        {
            m_entries[best] = {m, Area(m)};
            return;
        }
        Remove(best);
        AddCore(m, tolerance, depth - 1);
        return;
    }
    int over = -1;
    // Without a merge, the split below needs an overlapping entry, and the best entry is tried
    // first. With no overlap, r is simply appended.
    if (best >= 0 && m_entries[best].rect.Overlaps(r))
        over = best;
    else
        for (int i = 0; i < m_count && over < 0; ++i)
            if (i != best && m_entries[i].rect.Overlaps(r))
                over = i;
    if (over < 0)
    {
        Append(r, static_cast<uint32_t>(a));
        return;
    }
    // Cut the union of the overlapping entry and r into three horizontal bands.
    const xRect e = m_entries[over].rect;
    xRect upper = e.top <= r.top ? e : r;
    xRect lower = e.top <= r.top ? r : e;
    xRect band;
    band.left = std::min(upper.left, lower.left);
    band.right = std::max(upper.right, lower.right);
    if (lower.bottom < upper.bottom)
    {
        int16_t oldLowerBottom = lower.bottom;
        lower = {upper.left, lower.top, upper.right, upper.bottom};
        upper.bottom = oldLowerBottom;
    }
    band.top = (band.left == upper.left && band.right == upper.right) ? upper.top : lower.top;
    band.bottom = (band.left == lower.left && band.right == lower.right)
                      ? std::max(upper.bottom, lower.bottom)
                      : std::min(upper.bottom, lower.bottom);
    upper.bottom = band.top;
    lower.top = band.bottom;
    // A zero-height top or bottom piece means two additions are enough. With three pieces and only
    // one free slot, r is appended whole, overlap included, because a split would need two more
    // slots.
    if (upper.bottom - upper.top < 1)
    {
        Remove(over);
        AddCore(band, tolerance, depth - 1);
        AddCore(lower, tolerance, depth - 1);
    }
    else if (lower.bottom - lower.top < 1)
    {
        Remove(over);
        AddCore(upper, tolerance, depth - 1);
        AddCore(band, tolerance, depth - 1);
    }
    else if (m_count + 1 == m_capacity)
        Append(r, static_cast<uint32_t>(a));
    else
    {
        Remove(over);
        AddCore(upper, tolerance, depth - 1);
        AddCore(band, tolerance, depth - 1);
        AddCore(lower, tolerance, depth - 1);
    }
}

// Trims each entry k against every other entry o. An entry is removed when some o covers it, and
// its area is updated when it was trimmed.
void xRectList::ReduceOverlaps()
{
    int k = 0;
    while (k < m_count)
    {
        bool removed = false;
        bool trimmed = false;
        for (int o = 0; o < m_count && !removed; ++o)
        {
            if (o == k)
                continue;
            xRect& K = m_entries[k].rect;
            const xRect& O = m_entries[o].rect;
            bool wholeHeight = O.top <= K.top && K.bottom <= O.bottom;
            bool wholeWidth = O.left <= K.left && K.right <= O.right;
            // When o spans k's full height and covers one of its sides, that side is cut back to
            // o's edge.
            if (wholeHeight && !wholeWidth)
            {
                if (O.left <= K.left && K.left < O.right)
                    K.left = O.right, trimmed = true;
                else if (O.left < K.right && K.right <= O.right)
                    K.right = O.left, trimmed = true;
            }
            else if (wholeWidth)
            {
                if (K.top < O.top && O.top < K.bottom && K.bottom <= O.bottom)
                    K.bottom = O.top, trimmed = true;
                if (O.top <= K.top)
                {
                    // When o also spans k's full width and height, k lies inside o and is removed.
                    if (K.bottom <= O.bottom)
                        removed = true;
                    else if (K.top < O.bottom)
                        K.top = O.bottom, trimmed = true;
                }
            }
        }
        if (removed)
        {
            Remove(k);
            // k is not advanced because Remove moved the last entry into slot k.
            continue;
        }
        if (trimmed)
            m_entries[k].area = Area(m_entries[k].rect);
        ++k;
    }
}

// Drops entries that miss r and cuts the rest down to r.
void xRectList::ClipTo(const xRect& r)
{
    int i = 0;
    while (i < m_count)
    {
        if (!m_entries[i].rect.Overlaps(r))
        {
            Remove(i);
            continue;
        }
        m_entries[i].rect = Intersection(m_entries[i].rect, r);
        ++i;
    }
}

// Clears the list, then adds every overlapping pair's intersection, with overlaps reduced after
// each entry of a.
void xRectList::Intersect(const xRectList& a, const xRectList& b, int32_t tolerance, int depth)
{
    Clear();
    for (int i = 0; i < a.m_count; ++i)
    {
        const xRect& x = a.m_entries[i].rect;
        for (int j = 0; j < b.m_count; ++j)
            if (x.Overlaps(b.m_entries[j].rect))
                AddRect(Intersection(x, b.m_entries[j].rect), tolerance, depth);
        ReduceOverlaps();
    }
}

// True when any entry here overlaps any entry of other.
bool xRectList::Intersects(const xRectList& other) const
{
    for (int i = 0; i < m_count; ++i)
        if (other.Overlaps(m_entries[i].rect))
            return true;
    return false;
}

bool xRectList::Overlaps(const xRect& r) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_entries[i].rect.Overlaps(r))
            return true;
    return false;
}
