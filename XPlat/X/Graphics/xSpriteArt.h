// Anything the sprite engine can draw given a placement, a frame, flags and a parameter. The defaults
// report the placement as the covered area and redraw whole.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"

class xCanvas;
class xRectList;

// Flags value that lets the engine redraw a sprite through its difference rectangles.
constexpr uint16_t cSpriteFlagDiff = 4;

class xSpriteArt
{
public:
    virtual ~xSpriteArt() = default;
    virtual void Release() {}
    virtual xRect GetFrameBounds(int16_t) { return {}; }
    virtual xRect GetBounds() { return {}; }
    virtual int16_t GetLastFrame() { return 32767; }
    virtual bool IsFrameValid(int16_t) { return true; }
    virtual void Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags,
                      int32_t param) = 0;
    // Draws when the placement overlaps the dirty list; art that can draws only inside it.
    virtual void DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags,
                             int32_t param, const xRectList& dirty);
    // Adds what the sprite covers (the placement by default).
    virtual void GetRects(xRectList& out, const xRect& placement, int16_t frame, uint16_t flags,
                          int32_t param);
    // Adds what differs between two states (placement A when anything differs, by default).
    virtual void GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                              int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                              int32_t paramB);
    virtual void Notify(int32_t) {}
};
