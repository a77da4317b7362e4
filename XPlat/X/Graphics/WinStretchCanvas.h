// The offscreen canvas the sprite engine and the text strips draw with: scaled copies with per-pixel
// kinds and mirroring, and a row writer for pictures delivered one row at a time.
#pragma once
#include "XPlat/X/Graphics/WinMixCanvas.h"

class WinStretchCanvas : public WinMixCanvas
{
public:
    // Scales srcRect of src onto dstRect of this canvas (kinds and mirror flags of xBlit). Kind 6 without
    // a table draws nothing.
    virtual void Stretch(const xRect& dstRect, xCanvas* src, const xRect& srcRect, uint8_t colorIndex,
                         int mirror, const uint8_t* table, int kind);
    // Stretch with kind 12: source pixels of 0 are transparent.
    virtual void StretchTransparent(const xRect& dstRect, xCanvas* src, const xRect& srcRect, int mirror);
    // Row writer (see xBlit::BeginRows and xBlit::NextRow).
    virtual uint16_t BeginRows(const xRect& dstRect, const xRect& clip, int srcWidth, int srcHeight,
                               int mirror, const uint8_t* line, xRowWriter& state);
    virtual uint16_t NextRow(xRowWriter& state);
};
