// A bounded list of rectangles with their areas, kept small by merging: what the sprite engine must
// redraw, and what each sprite covered. Removing an entry moves the last one into its place. The storage
// is inline, so copying and using lists never allocates.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"

struct xRectEntry
{
    xRect rect;
    uint32_t area;
};

class xRectList
{
public:
    static constexpr uint16_t cMaxCapacity = 100;

    explicit xRectList(uint16_t capacity = cMaxCapacity);
    xRectList(const xRectList& other);
    xRectList& operator=(const xRectList& other);

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    const xRectEntry& Entry(int i) const { return m_entries[i]; }
    const xRect& operator[](int i) const { return m_entries[i].rect; }
    void Clear() { m_count = 0; }
    // Appends r as it is, when there is room.
    void Append(const xRect& r) { Append(r, Area(r)); }

    // Adds r (dropped when empty): with tolerance > 0 widened to 4-pixel columns first. Tolerance is the
    // number of wasted pixels a merge may add; depth bounds the recursion (callers pass 4, 6 or 10).
    void AddRect(const xRect& r, int32_t tolerance, int depth);
    // Adds every entry of src, in order, as it stands.
    void AddAll(const xRectList& src, int32_t tolerance, int depth);
    // Trims entries so that they overlap less; an entry another one covers is removed.
    void ReduceOverlaps();
    // Removes entries that do not overlap r and intersects the others with r; areas stay as they were.
    void ClipTo(const xRect& r);
    // This list := the pieces where an entry of a overlaps an entry of b.
    void Intersect(const xRectList& a, const xRectList& b, int32_t tolerance, int depth);
    bool Intersects(const xRectList& other) const;
    bool Overlaps(const xRect& r) const;

    static uint32_t Area(const xRect& r);
    static xRect Bounding(const xRect& a, const xRect& b);
    static xRect Intersection(const xRect& a, const xRect& b);

private:
    void AddCore(const xRect& r, int32_t tolerance, int depth);
    void Append(const xRect& r, uint32_t area);

    void Remove(int i);

    uint16_t m_count = 0;
    uint16_t m_capacity;
    xRectEntry m_entries[cMaxCapacity];
};
