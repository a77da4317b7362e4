// Scaled copies and the row writer on offscreen canvases.
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/xAssert.h"

void WinStretchCanvas::Stretch(const xRect& dstRect, xCanvas* src, const xRect& srcRect, uint8_t colorIndex,
                               int mirror, const uint8_t* table, int kind)
{
    // Only screen and offscreen canvases are taken as sources; the static_cast to WinCanvas below
    // rests on this kind check.
    if (!xVerify(src) || (src->GetKind() != eKindScreen && src->GetKind() != eKindOffscreen))
        return;
    // The copy kind draws nothing through this method; only the per-pixel kinds reach xBlit.
    if (kind == eBlitCopy)
        return;
    // The written area that xBlit returns is dropped.
    xBlit::Stretch(GetTarget(), dstRect, static_cast<WinCanvas*>(src)->GetTarget(), srcRect, kind, colorIndex,
                   mirror, table);
}

void WinStretchCanvas::StretchTransparent(const xRect& dstRect, xCanvas* src, const xRect& srcRect,
                                          int mirror)
{
    Stretch(dstRect, src, srcRect, 0, mirror, nullptr, eBlitTransparent);
}

uint16_t WinStretchCanvas::BeginRows(const xRect& dstRect, const xRect& clip, int srcWidth, int srcHeight,
                                     int mirror, const uint8_t* line, xRowWriter& state)
{
    // The writer targets this canvas's rows, and state carries everything NextRow needs.
    return xBlit::BeginRows(state, GetTarget(), dstRect, clip, srcWidth, srcHeight, mirror, line);
}

uint16_t WinStretchCanvas::NextRow(xRowWriter& state) { return xBlit::NextRow(state); }
