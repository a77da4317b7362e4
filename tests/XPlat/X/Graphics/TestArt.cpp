// Test sprite art.
#include "TestArt.h"
#include "XPlat/X/Graphics/WinCanvas.h"
#include "XPlat/X/Graphics/xRectList.h"

// Gives the 4 x 4 square that starts two pixels right of and below the placement's top-left
// corner, cut to the placement; for placement (10,20)-(30,40) it is (12,22)-(16,26).
xRect TestArt::Block(const xRect& p)
{
    return xRectList::Intersection(p, {static_cast<int16_t>(p.left + 2), static_cast<int16_t>(p.top + 2),
                                       static_cast<int16_t>(p.left + 6), static_cast<int16_t>(p.top + 6)});
}

void TestArt::Paint(xCanvas* canvas, const xRect& p, int16_t frame, int32_t param, const xRectList* clip)
{
    // Paint writes bytes straight into the target's rows, so the canvas must be a WinCanvas; a
    // target with no rows is left untouched.
    xBlitTarget t = static_cast<WinCanvas*>(canvas)->GetTarget();
    if (!t.rows)
        return;
    // Limiting the loop to both the placement and the target bounds keeps every write inside the
    // rows.
    const xRect area = xRectList::Intersection(p, t.bounds);
    const xRect block = Block(p);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // With a clip list a pixel is drawn only if it lies in at least one rectangle, right
            // and bottom edges excluded.
            if (clip)
            {
                bool inside = false;
                for (int i = 0; i < clip->Count() && !inside; ++i)
                    inside = x >= (*clip)[i].left && x < (*clip)[i].right && y >= (*clip)[i].top &&
                             y < (*clip)[i].bottom;
                if (!inside)
                    continue;
            }
            int u = x - p.left, v = y - p.top;
            uint8_t value;
            // Block pixels carry the frame's low six bits as 100..163. Elsewhere a pixel is
            // skipped when (u + 2v + param) is a multiple of 5 (param 0: u=1, v=2 gives 5,
            // skipped); the rest get 10 + ((7 param + u/3) & 0x7F).
            if (x >= block.left && x < block.right && y >= block.top && y < block.bottom)
                value = static_cast<uint8_t>(100 + (frame & 0x3F));
            else if ((u + 2 * v + param) % 5 == 0)
                continue; // colour key: the picture below shows through
            else
                value = static_cast<uint8_t>(10 + ((param * 7 + u / 3) & 0x7F));
            t.rows[y][x] = value;
        }
}

void TestArt::Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t, int32_t param)
{
    Paint(canvas, placement, frame, param, nullptr);
}

void TestArt::DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t, int32_t param,
                          const xRectList& dirty)
{
    // An empty placement, or one no dirty rectangle touches, draws nothing at all.
    if (!placement.IsEmpty() && dirty.Overlaps(placement))
        Paint(canvas, placement, frame, param, &dirty);
}

void TestArt::GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                           int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                           int32_t paramB)
{
    // Only the frame may differ when placement, flags and param all match; if the frame matches
    // too there is nothing to redraw.
    bool onlyFrame = placementA == placementB && flagsA == flagsB && paramA == paramB;
    if (onlyFrame && frameA == frameB)
        return;
    // With the diff flag only the block, the one part that follows the frame, is reported; any
    // other change reports the rectangles GetRects gives for the first state.
    if (onlyFrame && (flagsA & cSpriteFlagDiff))
        out.AddRect(Block(placementA), 0, 4);
    else
        GetRects(out, placementA, frameA, flagsA, paramA);
}
