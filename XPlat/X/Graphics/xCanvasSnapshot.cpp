// Snapshots of canvases as indexed PNG files.
#include "XPlat/X/Graphics/WinCanvas.h"
#include "XPlat/X/Graphics/xPaletteTable.h"
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xTrace.h"

bool xCanvasSavePNG(xCanvas* canvas, const char* path)
{
    // Only screen and offscreen canvases carry row tables, and this check is what the static_cast
    // to WinCanvas rests on.
    if (!canvas ||
        (canvas->GetKind() != xCanvas::eKindScreen && canvas->GetKind() != xCanvas::eKindOffscreen))
    {
        xTrace("ERROR: Snapshot of a canvas that has no picture.");
        return false;
    }
    WinCanvas* picture = static_cast<WinCanvas*>(canvas);
    xBlitTarget target = picture->GetTarget();
    // A canvas with no rows or no palette is refused with the same trace.
    if (!target.rows || !picture->GetPalette())
    {
        xTrace("ERROR: Snapshot of a canvas that has no picture.");
        return false;
    }
    // The size comes from the target bounds, not the canvas bounds.
    return xWriteIndexedPNG(path, target.rows, target.bounds.Width(), target.bounds.Height(),
                            picture->GetPalette()->Platform());
}
