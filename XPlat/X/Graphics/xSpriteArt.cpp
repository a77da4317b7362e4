// Default behaviour of sprite art.
#include "XPlat/X/Graphics/xSpriteArt.h"
#include "XPlat/X/Graphics/xRectList.h"

void xSpriteArt::DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags,
                             int32_t param, const xRectList& dirty)
{
    // The default draws the whole frame whenever a non-empty placement meets the dirty list.
    if (!placement.IsEmpty() && dirty.Overlaps(placement))
        Draw(canvas, placement, frame, flags, param);
}

void xSpriteArt::GetRects(xRectList& out, const xRect& placement, int16_t, uint16_t, int32_t)
{
    // The same merge settings as the engine's whole-world adds.
    out.AddRect(placement, 9000, 4);
}

void xSpriteArt::GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                              int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                              int32_t paramB)
{
    // Any difference in frame, flags, param or placement adds A's whole placement; equal states
    // add nothing, and B's area is not added here.
    if (frameA != frameB || flagsA != flagsB || paramA != paramB || !(placementA == placementB))
        GetRects(out, placementA, frameA, flagsA, paramA);
}
