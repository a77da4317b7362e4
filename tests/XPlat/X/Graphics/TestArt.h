// Sprite art for the engine tests: a colour-keyed box whose pattern follows its parameter, with a 4 x 4
// block that follows its frame. With flags 4 a frame change reports only that block, and clipped drawing
// stays inside the dirty rectangles.
#pragma once
#include "XPlat/X/Graphics/xSpriteArt.h"

class TestArt : public xSpriteArt
{
public:
    void Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param) override;
    void DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param,
                     const xRectList& dirty) override;
    void GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                      int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                      int32_t paramB) override;

    static xRect Block(const xRect& placement);

private:
    void Paint(xCanvas* canvas, const xRect& placement, int16_t frame, int32_t param, const xRectList* clip);
};
