// Frame costs of the show as multiples of copying one 800 x 600 frame with memcpy ("x_memcpy", measured
// in the same run): a sprite frame (100 moving 64 x 48 colour-keyed sprites, the engine's update and the
// conversion of what it made dirty), a full conversion through the palette, and a frame sent to the window
// on each present path. Target: the sprite frame within 60 memcpy frames.
#include "XPlat/Linux/xScreenPresenter.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xSpriteArt.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int cWidth = 800;
constexpr int cHeight = 600;

// Seconds per memcpy frame as BM_FrameMemcpy measured it (it runs first), else measured here.
double sMeasuredMemcpy = 0;

double MemcpySeconds()
{
    if (sMeasuredMemcpy > 0)
        return sMeasuredMemcpy;
    static double seconds = [] {
        std::vector<uint8_t> a(cWidth * cHeight, 1), b(cWidth * cHeight);
        const int rounds = 400;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
        {
            std::memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }();
    return seconds;
}

void ReportMultiple(benchmark::State& state, double seconds)
{
    state.counters["x_memcpy"] = seconds / static_cast<double>(state.iterations()) / MemcpySeconds();
}

WinScreenCanvas& Screen()
{
    static WinScreenCanvas* screen = [] {
        if (!std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto* s = new WinScreenCanvas();
        s->Init("Quorumatic Vidcast");
        return s;
    }();
    return *screen;
}

// A 64 x 48 picture drawn with colour 0 transparent.
class PictureArt : public xSpriteArt
{
public:
    explicit PictureArt(WinScreenCanvas& screen)
    {
        m_picture.Init(&screen, 64, 48);
        xBlitTarget t = m_picture.GetTarget();
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                t.rows[y][x] =
                    ((x - 32) * (x - 32) / 2 + (y - 24) * (y - 24) < 500) ? static_cast<uint8_t>(10 + x) : 0;
    }
    void Draw(xCanvas* canvas, const xRect& placement, int16_t, uint16_t, int32_t) override
    {
        static_cast<WinStretchCanvas*>(canvas)->StretchTransparent(placement, &m_picture, {0, 0, 64, 48}, 0);
    }

private:
    WinStretchCanvas m_picture;
};
} // namespace

static void BM_FrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> a(cWidth * cHeight, 1), b(cWidth * cHeight);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sMeasuredMemcpy = seconds / static_cast<double>(state.iterations());
    ReportMultiple(state, seconds);
}
BENCHMARK(BM_FrameMemcpy);

static void BM_SpriteFrame100(benchmark::State& state)
{
    WinScreenCanvas& screen = Screen();
    PictureArt art(screen);
    xSpriteEngine engine;
    engine.Init(&screen, {0, 0, cWidth, cHeight});
    struct Mover
    {
        int16_t index;
        int x, y, dx, dy;
    };
    std::vector<Mover> movers;
    for (int i = 0; i < 100; ++i)
    {
        Mover m{0, (i * 53) % (cWidth - 64), (i * 37) % (cHeight - 48), 1 + i % 3, 1 + (i / 3) % 3};
        m.index = engine.AddSprite(&art, 0,
                                   {static_cast<int16_t>(m.x), static_cast<int16_t>(m.y),
                                    static_cast<int16_t>(m.x + 64), static_cast<int16_t>(m.y + 48)},
                                   static_cast<int16_t>(i % 8), 0, 0);
        movers.push_back(m);
    }
    engine.Update();
    xScreenConvertPending(xShowSDLRenderer());
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (Mover& m : movers)
        {
            if (m.x + m.dx < 0 || m.x + m.dx > cWidth - 64)
                m.dx = -m.dx;
            if (m.y + m.dy < 0 || m.y + m.dy > cHeight - 48)
                m.dy = -m.dy;
            m.x += m.dx;
            m.y += m.dy;
            engine.SetSpriteRect(m.index, {static_cast<int16_t>(m.x), static_cast<int16_t>(m.y),
                                           static_cast<int16_t>(m.x + 64), static_cast<int16_t>(m.y + 48)});
        }
        engine.Update();
        xScreenConvertPending(xShowSDLRenderer());
    }
    ReportMultiple(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_SpriteFrame100);

static void BM_FrameConvert(benchmark::State& state)
{
    WinScreenCanvas& screen = Screen();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        xScreenExposed();
        xScreenConvertPending(xShowSDLRenderer());
    }
    ReportMultiple(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(&screen);
}
BENCHMARK(BM_FrameConvert);

// One frame sent to the window on each present path (see xShowPresentPath; "accelerated" is how frames were
// sent before), with the whole picture changed or a sprite frame's hundred 64 x 48 areas. On the X display
// named by DISPLAY when there is one (an Xvfb), else on SDL's dummy driver.
static void BM_FramePresent(benchmark::State& state)
{
    WinScreenCanvas& screen = Screen();
    auto path = static_cast<xShowPresentPath>(state.range(0));
    int areas = static_cast<int>(state.range(1));
    xShowWindowDestroy();
    xShowSetPresentPath(path);
    if (!xShowWindowCreate("Quorumatic Vidcast"))
    {
        state.SkipWithError("no window");
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(xShowSDLRenderer(), &info);
    state.SetLabel(std::string(xShowPresentPathName(path)) + " on " + SDL_GetCurrentVideoDriver() + ", " +
                   info.name);
    xScreenExposed();
    xShowRenderFrame();
    int frame = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (areas == 0)
            xScreenExposed();
        for (int i = 0; i < areas; ++i)
        {
            int x = (i * 53 + frame) % (cWidth - 64), y = (i * 37 + frame) % (cHeight - 48);
            screen.ShowRect({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 64),
                             static_cast<int16_t>(y + 48)});
        }
        xShowRenderFrame();
        ++frame;
    }
    ReportMultiple(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_FramePresent)->ArgNames({"path", "areas"})->ArgsProduct({{0, 1, 2}, {0, 100}});
