// Scene cels in the show's look; see the header.
#include "ArtPainter.h"
#include "GlyphWriter.h"
#include "InstructionPictures.h"
#include <algorithm>
#include <cmath>

const ArtRgb ArtPainter::cNavy{0, 0, 102}, ArtPainter::cDeepNavy{0, 0, 51}, ArtPainter::cIndigo{51, 0, 102},
    ArtPainter::cDusk{51, 51, 102}, ArtPainter::cGold{255, 204, 0}, ArtPainter::cAmber{255, 153, 0},
    ArtPainter::cDarkGold{204, 153, 0}, ArtPainter::cCyan{0, 204, 255}, ArtPainter::cSteel{51, 153, 204},
    ArtPainter::cCream{255, 255, 204}, ArtPainter::cRed{255, 51, 51};

namespace
{
constexpr int cRadius = 6;
const ArtRgb cBlack{0, 0, 0};
} // namespace

void ArtPainter::Stage(ArtCanvas& canvas, int left, int top, int right, int bottom)
{
    // Deep navy at the top and bottom, navy across the middle, and an indigo glow above the middle where
    // the light falls, all dithered over the colour cube.
    const int cx = (left + right) / 2, cy = top + (bottom - top) * 2 / 5;
    const double radius = std::max(right - left, bottom - top) * 0.55;
    const double h = std::max(1, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const double v = (y - top) / h;
            double blue = 51 + 51 * std::sin(v * 3.14159265);
            const double dx = x - cx, dy = (y - cy) * 1.3;
            const double d = std::sqrt(dx * dx + dy * dy) / radius;
            const double glow = d < 1 ? (1 - d) * (1 - d) : 0;
            blue += 20 * glow;
            canvas.Put(x, y, ArtCanvas::DitherCube(64 * glow, 0, blue, x, y));
        }
}

void ArtPainter::Wordmark(ArtCanvas& canvas, const std::string& text, int left, int top, int right,
                          int bottom, int pixels)
{
    if (!m_glyphs || text.empty())
        return;
    const int size = m_glyphs->Fit(text, pixels, (right - left) * 9 / 10);
    const int width = m_glyphs->Width(text, size), ascent = m_glyphs->Ascent(size);
    const int x = left + (right - left - width) / 2, y = top + (bottom - top + ascent) / 2;
    m_glyphs->Draw(canvas, x, y, text, size, cGold, cAmber, cDeepNavy, std::max(1, size / 24));
}

ArtCanvas ArtPainter::Paint(ArtLook look, int width, int height, const std::string& text, bool selected)
{
    ArtCanvas c(width, height);
    const int w = c.Width(), h = c.Height();
    switch (look)
    {
    case ArtLook::eClear:
        break;
    case ArtLook::eStage:
        Stage(c, 0, 0, w, h);
        break;
    case ArtLook::eWordmark:
        Stage(c, 0, 0, w, h);
        Wordmark(c, text, 0, 0, w, h, h / 5);
        break;
    case ArtLook::eBanner:
        Stage(c, 0, 0, w, h);
        // Below the screen's title line, above its bar.
        Wordmark(c, text, 0, h * 11 / 100, w, h * 22 / 100, h / 10);
        break;
    case ArtLook::ePanel:
        c.Panel(0, 0, w, h, cDusk, cDeepNavy, cRadius);
        break;
    case ArtLook::eInset:
        c.Panel(0, 0, w, h, cDeepNavy, cNavy, cRadius);
        break;
    case ArtLook::eButton: {
        const ArtRgb rim = selected ? cCyan : cSteel;
        c.Panel(0, 0, w, h, selected ? ArtRgb{0, 102, 153} : cDusk, selected ? ArtRgb{0, 51, 102} : cDeepNavy,
                cRadius, &rim);
        break;
    }
    case ArtLook::eCheck: {
        const ArtRgb rim = cSteel;
        c.Panel(0, 0, w, h, cDeepNavy, cNavy, 3, &rim);
        if (selected)
            c.Panel(w / 4, h / 4, w - w / 4, h - h / 4, cCyan, cSteel, 2);
        break;
    }
    case ArtLook::ePicture:
        InstructionPictures::Paint(c, text, *this);
        break;
    case ArtLook::eLevel:
        // Blocks 12 pixels wide every 14: a dim first one (silence), then one lit in the action colour per
        // step, so the wider the scene, the more are lit.
        for (int x = 0; x + 12 <= w; x += 14)
            c.Panel(x, 0, x + 12, h, x == 0 ? cDusk : cCyan, x == 0 ? cDeepNavy : cSteel, 2);
        break;
    case ArtLook::eCaret:
        c.Fill(0, 0, w, h, cCyan);
        break;
    case ArtLook::eRule:
        // A 2-pixel gold line along the middle of the strip; the rest stays clear.
        if (w >= h)
            c.Gradient(0, (h - 2) / 2, w, (h - 2) / 2 + std::min(h, 2), {cDarkGold, cGold, cDarkGold}, false);
        else
            c.Gradient((w - 2) / 2, 0, (w - 2) / 2 + std::min(w, 2), h, {cDarkGold, cGold, cDarkGold}, true);
        break;
    case ArtLook::eCapsule: {
        const ArtRgb rim = cDarkGold;
        c.Panel(0, 0, w, h, cDeepNavy, cDeepNavy, h / 2, &rim);
        break;
    }
    case ArtLook::eTimerBar:
        c.Gradient(0, 0, w, h, {ArtRgb{0, 204, 0}, cAmber, cRed}, false);
        for (int x = 0; x < w; ++x)
        {
            c.Put(x, 0, ArtCanvas::Dither(cBlack, cBlack, 0, 0, 0));
            c.Put(x, h - 1, ArtCanvas::Dither(cBlack, cBlack, 0, 0, 0));
        }
        break;
    case ArtLook::eLetter: {
        // The tile's face with a gold edge and a one-step shadow below right; the letter in navy.
        const ArtRgb shadow{0, 0, 51};
        c.Panel(3, 3, w, h, shadow, shadow, cRadius);
        const ArtRgb edge = cDarkGold;
        c.Panel(0, 0, w - 3, h - 3, cCream, ArtRgb{255, 255, 153}, cRadius, &edge);
        if (m_glyphs && !text.empty())
        {
            const int size = m_glyphs->Fit(text, (h - 3) * 3 / 4, w - 9);
            const int gw = m_glyphs->Width(text, size), ascent = m_glyphs->Ascent(size);
            m_glyphs->Draw(c, (w - 3 - gw) / 2, (h - 3 + ascent) / 2, text, size, cDeepNavy, cNavy, cDeepNavy,
                           0);
        }
        break;
    }
    }
    return c;
}
