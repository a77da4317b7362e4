// Offset4 drawing beside a plain copy: a strip whose frame covers 640 x 480 with sixteen 160 x 120 cels
// (about a fifth of each transparent) decoded and drawn into the compose canvas, against a colour-keyed
// copy of the same pixels. "x_colourkey" is the strip frame's time as a multiple of the copy's (measured in
// the same run). Target: within 12.
#include "Off4StripBuilder.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xBlit.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
// The grid divides evenly, 640 / 160 = 4 columns by 480 / 120 = 4 rows, so the cels tile the frame
// with no uncovered margin at the right or bottom.
constexpr int cWidth = 640, cHeight = 480, cCelWidth = 160, cCelHeight = 120;
// Per-iteration seconds of the colour-keyed copy, left here by BM_ColourKeyCopy for
// BM_Offset4FullScreen; it stays 0 if the copy has not run, and then no ratio is reported.
double sCopySeconds = 0;

WinScreenCanvas& Screen()
{
    // Built once on first call and never deleted, so every canvas shares one screen; the dummy
    // video driver is set before Init so no display is needed.
    static WinScreenCanvas* screen = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto* s = new WinScreenCanvas();
        s->Init("Quorumatic Vidcast");
        return s;
    }();
    return *screen;
}

// The picture: bands and gradients with transparent (0) holes, as the show's art has.
uint8_t PixelAt(int x, int y)
{
    // Cells of 23 x 17 pixels whose summed cell indices are a multiple of 5 are holes, one cell
    // diagonal in five: for x = 0..22 and y = 0..16, (0 + 0) % 5 = 0, so those pixels are 0.
    if (((x / 23) + (y / 17)) % 5 == 0)
        return 0;
    // Opaque values lie in 16..215 and are never 0, so the mask built from p != 0 and the colour
    // key 0 mark the same holes.
    return static_cast<uint8_t>(16 + ((x / 3) ^ (y / 5)) % 200);
}

struct Fixture
{
    // The strip holds the encoded frame; source holds the same picture as plain pixels for the
    // copy; target receives both draws.
    xOf4Strp strip;
    WinStretchCanvas source, target;
    Fixture()
    {
        Off4StripBuilder b;
        std::vector<Off4BuildPart> parts;
        for (int cy = 0; cy < cHeight / cCelHeight; ++cy)
            for (int cx = 0; cx < cWidth / cCelWidth; ++cx)
            {
                // The mask is 1 wherever the pixel is opaque, so each cel carries its transparency
                // beside its pixels.
                std::vector<uint8_t> pixels(cCelWidth * cCelHeight), mask(pixels.size());
                for (int y = 0; y < cCelHeight; ++y)
                    for (int x = 0; x < cCelWidth; ++x)
                    {
                        const uint8_t p = PixelAt(cx * cCelWidth + x, cy * cCelHeight + y);
                        pixels[y * cCelWidth + x] = p;
                        mask[y * cCelWidth + x] = p != 0;
                    }
                Off4BuildPart part;
                // Channels are numbered from 1 in row-major order, one per cel, since parts.size()
                // grows with each part pushed.
                part.channel = 1 + static_cast<int>(parts.size());
                part.cel = b.AddCel(pixels.data(), mask.data(), cCelWidth, cCelHeight);
                // For cx = 2, cy = 1 the part spans left 320, top 120, right 480, bottom 240; the
                // sixteen rectangles together cover the whole frame.
                part.left = cx * cCelWidth;
                part.top = cy * cCelHeight;
                part.right = part.left + cCelWidth;
                part.bottom = part.top + cCelHeight;
                parts.push_back(part);
            }
        // All parts go into a single frame numbered 1, the frame that BM_Offset4FullScreen draws.
        b.AddFrame(1, parts);
        const std::vector<uint8_t> image = b.Build();
        strip.LoadImage(image.data(), image.size(), nullptr);
        source.Init(&Screen(), cWidth, cHeight);
        target.Init(&Screen(), cWidth, cHeight);
        const xBlitTarget s = source.GetTarget();
        // The copy source gets exactly the pixels the cels were built from, so both benchmarks put
        // the same picture on the target.
        for (int y = 0; y < cHeight; ++y)
            for (int x = 0; x < cWidth; ++x)
                s.rows[y][x] = PixelAt(x, y);
    }
};

Fixture& Shared()
{
    // Made on first use and never deleted, so both benchmarks reuse it and the build cost falls
    // before either timer starts.
    static Fixture* f = new Fixture();
    return *f;
}

void BM_ColourKeyCopy(benchmark::State& state)
{
    Fixture& f = Shared();
    const xRect all = {0, 0, cWidth, cHeight};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Colour-keyed with key 0 over the full rectangle, the copy skips the same holes the cels'
        // masks mark.
        xBlit::Stretch(f.target.GetTarget(), all, f.source.GetTarget(), all, eBlitTransparent, 0, 0, nullptr);
        // Keeps the writes into the target canvas from being optimised away.
        benchmark::ClobberMemory();
    }
    // Timed by hand over the whole loop and divided by the iterations, the same way as the strip
    // draw below, so the two figures can be divided.
    sCopySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
}
BENCHMARK(BM_ColourKeyCopy)->Unit(benchmark::kMicrosecond);

void BM_Offset4FullScreen(benchmark::State& state)
{
    Fixture& f = Shared();
    const xRect all = {0, 0, cWidth, cHeight};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        f.strip.Draw(&f.target, all, 1, 0, 0);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    // For example, 900 microseconds per strip frame against 100 per copy reports 9, inside the
    // target of 12.
    if (sCopySeconds > 0)
        state.counters["x_colourkey"] = seconds / sCopySeconds;
}
BENCHMARK(BM_Offset4FullScreen)->Unit(benchmark::kMicrosecond);
} // namespace
