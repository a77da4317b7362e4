// Fuzz target for Offset4 strips: any bytes as an 'off4' resource are loaded; a strip that loads has
// every frame drawn unclipped, clipped, scaled and mirrored into a small canvas, and the difference
// rectangles of neighbouring frames taken. Nothing may crash or write outside the canvas.
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xRectList.h"
#include <cstdint>
#include <cstdlib>

namespace
{
WinScreenCanvas* sScreen = nullptr;
WinStretchCanvas* sCanvas = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QUOR_NONINTERACTIVE", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sScreen = new WinScreenCanvas();
    sScreen->Init("offset4_fuzz");
    sCanvas = new WinStretchCanvas();
    sCanvas->Init(sScreen, 160, 120);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xOf4Strp strip;
    if (!strip.LoadImage(data, size, nullptr))
        return 0;
    xRectList dirty;
    dirty.Append({10, 10, 40, 30});
    dirty.Append({60, 50, 70, 90});
    const int last = strip.GetLastFrame() < 64 ? strip.GetLastFrame() : 64;
    strip.GetBounds();
    for (int f = 0; f <= last + 1; ++f)
    {
        const int16_t frame = static_cast<int16_t>(f);
        const xRect r = strip.GetFrameRect(frame);
        const xRect placed = {0, 0, static_cast<int16_t>(r.Width()), static_cast<int16_t>(r.Height())};
        strip.Draw(sCanvas, placed, frame, 0, 0);
        strip.Draw(sCanvas, {-5, -7, 30, 20}, frame, 3, 0);
        strip.DrawClipped(sCanvas, placed, frame, 1, 0, dirty);
        xRectList out;
        strip.GetDiffRects(out, placed, frame, 0, 0, placed, static_cast<int16_t>(f + 1), 0, 0);
        strip.AddFrameRects(out, frame, {3, 4});
        strip.FindMarker(frame, 4);
    }
    for (int c = 0; c <= strip.GetNumCels() && c < 64; ++c)
    {
        strip.DrawPart(sCanvas, {150, 110, 170, 130}, c, 0, sCanvas->GetBounds());
        strip.DrawPart(sCanvas, {-3, -3, 13, 9}, c, 2, sCanvas->GetBounds());
    }
    return 0;
}
