// Pixel copies between 8-bit pictures given by their row tables: the scaled copy with its clipping and
// per-pixel kinds, and the row writer that scales a picture delivered one source row at a time.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"

struct xBlitTarget
{
    uint8_t* const* rows = nullptr; // one pointer per row, top row first
    xRect bounds;                   // (0, 0, width, height)
};

enum : int
{
    // Per-pixel kinds: 0 writes the colour index where the source is not 0; 6 writes
    // table[source * 256 + destination]; 12 copies source pixels that are not 0; copy copies every pixel.
    eBlitColorKey = 0,
    eBlitTable = 6,
    eBlitTransparent = 12,
    eBlitCopy = 0x100,
};
// Mirror flags: 1 runs the columns right to left, 2 the rows bottom to top.
enum : int
{
    eMirrorColumns = 1,
    eMirrorRows = 2,
};

// The state of one row writer (see xBlit::BeginRows).
struct xRowWriter
{
    xRect dst;
    xRect clip;
    int srcWidth = 0;
    int srcHeight = 0;
    int mirror = 0;
    const uint8_t* line = nullptr;
    int step = 0; // next destination row, counted in source order
    int srcRow = 0;
    uint8_t* const* rows = nullptr;
};

constexpr uint16_t cRowsDone = 0xFFFF;

class xBlit
{
public:
    // Scales srcRect of src onto dstRect of dst; destination pixels whose source lies outside src are
    // left alone. Returns the destination area written (empty when nothing). Kind 6 without a table does
    // nothing.
    static xRect Stretch(const xBlitTarget& dst, const xRect& dstRect, const xBlitTarget& src,
                         const xRect& srcRect, int kind, uint8_t colorIndex, int mirror,
                         const uint8_t* table);

    // Prepares to write a srcWidth x srcHeight picture, delivered one source row at a time into line,
    // scaled onto dstRect within clip. Returns how many source rows to pass over before the first one
    // that is needed, or cRowsDone when nothing is to be written.
    static uint16_t BeginRows(xRowWriter& w, const xBlitTarget& dst, const xRect& dstRect, const xRect& clip,
                              int srcWidth, int srcHeight, int mirror, const uint8_t* line);
    // Writes the line (0 is transparent) to every destination row it makes; returns how many source rows
    // to pass over before the next one needed, or cRowsDone when the destination is complete.
    static uint16_t NextRow(xRowWriter& w);
};
