// Painting primitives of our art; see the header.
#include "ArtCanvas.h"
#include "ContentPalette.h"
#include <algorithm>
#include <cmath>

namespace
{
// 4x4 ordered-dither thresholds: each value 0-15 appears once, so a level of k puts the second
// colour on k of every 16 pixels.
const int cBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

ArtRgb Scale(const ArtRgb& c, double k)
{
    // Each channel is scaled, rounded and clamped to 0-255: (200, 100, 50) times 1.6 gives (255,
    // 160, 80).
    auto s = [k](int v) { return std::clamp(static_cast<int>(std::lround(v * k)), 0, 255); };
    return {s(c.r), s(c.g), s(c.b)};
}
} // namespace

// Sizes below 1 become 1; every pixel starts as entry 245 with its mask 0, so nothing shows until
// painted.
ArtCanvas::ArtCanvas(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<size_t>(m_width) * m_height, 245), m_mask(m_pixels.size(), 0)
{
}

void ArtCanvas::Put(int x, int y, uint8_t index)
{
    // Coordinates outside the canvas are ignored, so the painting methods may pass rectangles that
    // run off its edges.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    const size_t at = static_cast<size_t>(y) * m_width + x;
    // Entry 0 is stored as 245 so that a visible pixel never holds the transparent value.
    m_pixels[at] = index ? index : 245;
    m_mask[at] = 1;
}

void ArtCanvas::Clear(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // Only the mask is reset; the stored colour is kept.
    m_mask[static_cast<size_t>(y) * m_width + x] = 0;
}

uint8_t ArtCanvas::Dither(const ArtRgb& a, const ArtRgb& b, double t, int x, int y)
{
    t = std::clamp(t, 0.0, 1.0);
    // t is rounded to sixteenths and b is used where that level exceeds the cell's threshold: t 0
    // always gives a, t 1 always b, t 0.5 (level 8) gives b on the 8 cells below 8.
    const int level = static_cast<int>(t * 16.0 + 0.5);
    const ArtRgb& c = level > cBayer[y & 3][x & 3] ? b : a;
    return ContentPalette::Index(c.r, c.g, c.b);
}

uint8_t ArtCanvas::DitherCube(double r, double g, double b, int x, int y)
{
    // Each channel is split into six levels, 0 to 255 in steps of 51, and rounded up where its
    // fraction exceeds the cell's threshold: 100 is 1.96 steps, so 102 on every cell except the
    // one of threshold 15.5/16, where it stays 51.
    const double threshold = (cBayer[y & 3][x & 3] + 0.5) / 16.0;
    auto level = [threshold](double v) {
        const double steps = std::clamp(v, 0.0, 255.0) / 51.0;
        const int k = static_cast<int>(steps);
        return std::min(5, k + (steps - k > threshold ? 1 : 0)) * 51;
    };
    return ContentPalette::Index(level(r), level(g), level(b));
}

void ArtCanvas::Fill(int left, int top, int right, int bottom, const ArtRgb& c)
{
    const uint8_t index = ContentPalette::Index(c.r, c.g, c.b);
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
            Put(x, y, index);
}

void ArtCanvas::Gradient(int left, int top, int right, int bottom, const std::vector<ArtRgb>& stops,
                         bool vertical)
{
    if (stops.empty())
        return;
    // span is the last offset along the direction, so the far edge reaches t = segments; s is
    // capped so that edge uses the last pair of stops with fraction 1.
    const int span = std::max(1, (vertical ? bottom - top : right - left) - 1);
    const int segments = std::max(1, static_cast<int>(stops.size()) - 1);
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
        {
            const double t = static_cast<double>(vertical ? y - top : x - left) / span * segments;
            const int s = std::min(static_cast<int>(t), segments - 1);
            const ArtRgb& a = stops[std::min<size_t>(s, stops.size() - 1)];
            const ArtRgb& b = stops[std::min<size_t>(s + 1, stops.size() - 1)];
            Put(x, y, Dither(a, b, t - s, x, y));
        }
}

void ArtCanvas::Glow(int left, int top, int right, int bottom, int cx, int cy, int radius,
                     const ArtRgb& inner, const ArtRgb& outer)
{
    radius = std::max(radius, 1);
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
        {
            // d is the distance in radii; Dither clamps it, so every pixel beyond the radius takes
            // outer.
            const double d = std::hypot(x - cx, y - cy) / radius;
            Put(x, y, Dither(inner, outer, d, x, y));
        }
}

bool ArtCanvas::InsideRounded(int x, int y, int left, int top, int right, int bottom, int radius)
{
    if (x < left || y < top || x >= right || y >= bottom)
        return false;
    // The radius is capped at half the shorter side; a corner point is tested against the circle
    // centred on the nearest point of the rectangle shrunk by the radius.
    radius = std::min({radius, (right - left) / 2, (bottom - top) / 2});
    if (radius <= 0)
        return true;
    const int cx = x < left + radius ? left + radius : x >= right - radius ? right - radius - 1 : x;
    const int cy = y < top + radius ? top + radius : y >= bottom - radius ? bottom - radius - 1 : y;
    const int dx = x - cx, dy = y - cy;
    // In 0-10 by 0-10 with radius 3, (0, 0) measures to (3, 3): 18 > 9, so it is outside.
    return dx * dx + dy * dy <= radius * radius;
}

void ArtCanvas::Panel(int left, int top, int right, int bottom, const ArtRgb& faceTop,
                      const ArtRgb& faceBottom, int radius, const ArtRgb* rim)
{
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return;
    Gradient(left, top, right, bottom, {faceTop, faceBottom}, true);
    const uint8_t outline = ContentPalette::Index(0, 0, 0);
    const ArtRgb light = Scale(faceTop, 1.6), dark = Scale(faceBottom, 0.55);
    const uint8_t lightIndex = ContentPalette::Index(light.r, light.g, light.b);
    const uint8_t darkIndex = ContentPalette::Index(dark.r, dark.g, dark.b);
    const uint8_t rimIndex = rim ? ContentPalette::Index(rim->r, rim->g, rim->b) : 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            if (!InsideRounded(x, y, left, top, right, bottom, radius))
            {
                Clear(x, y);
                continue;
            }
            // Distance to the edge of the rounded shape, in whole pixels (0 on the outline); the inside,
            // clear of the corners, is far from every edge.
            const int margin = std::min({x - left, y - top, right - 1 - x, bottom - 1 - y});
            const int cornerZone = radius + 4;
            const bool nearCorner = (x - left < cornerZone || right - 1 - x < cornerZone) &&
                                    (y - top < cornerZone || bottom - 1 - y < cornerZone);
            // Away from the corners the distance is the margin itself, capped at 4; near them it
            // grows while all four neighbours at the next distance stay inside the rounded shape.
            int edge = nearCorner ? 0 : std::min(margin, 4);
            while (nearCorner && edge < 4 &&
                   InsideRounded(x - edge - 1, y, left, top, right, bottom, radius) &&
                   InsideRounded(x + edge + 1, y, left, top, right, bottom, radius) &&
                   InsideRounded(x, y - edge - 1, left, top, right, bottom, radius) &&
                   InsideRounded(x, y + edge + 1, left, top, right, bottom, radius))
                ++edge;
            // Outline on the edge, then the rim one pixel in, then the bevel up to two pixels in;
            // panels 2 pixels or less on a side get no outline, 6 or less no bevel, and with a rim
            // only the second ring is bevelled.
            if (edge == 0 && w > 2 && h > 2)
                Put(x, y, outline);
            else if (rim && edge == 1)
                Put(x, y, rimIndex);
            else if (edge <= 2 && w > 6 && h > 6)
            {
                // Lit from the top left: which side is nearer decides light or dark.
                const bool lit = std::min(x - left, y - top) < std::min(right - 1 - x, bottom - 1 - y);
                if (!rim || edge == 2)
                    Put(x, y, lit ? lightIndex : darkIndex);
            }
        }
}

void ArtCanvas::Motif(int left, int top, int right, int bottom, int kind, int step, const ArtRgb& ink)
{
    const uint8_t index = ContentPalette::Index(ink.r, ink.g, ink.b);
    // step is at least 4, so half is at least 2 and the modulo by half in kind 5 stays defined.
    step = std::max(step, 4);
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
        {
            if (!Visible(x, y))
                continue;
            const int u = x - left, v = y - top, mu = u % step, mv = v % step, half = step / 2;
            bool on = false;
            // Only the low three bits of kind count, so 8 draws like 0.
            switch (kind & 7)
            {
            case 0:
                on = (u + v) % step < 2;
                break; // stripes
            case 1:
                on = (mu - half) * (mu - half) + (mv - half) * (mv - half) <= 4;
                break; // dots
            case 2:
                on = std::abs(mv - half - static_cast<int>(3 * std::sin(u * 6.2832 / step))) < 1;
                break;
            case 3:
                on = (mu == half && std::abs(mv - half) <= 2) || (mv == half && std::abs(mu - half) <= 2);
                break;
            case 4:
                on = ((u / step) + (v / step)) % 2 == 0 && (mu + mv) % 2 == 0;
                break; // checks
            case 5:
                on = std::abs(mu - half) == mv % half;
                break; // chevrons
            case 6: {
                const int d = (mu - half) * (mu - half) + (mv - half) * (mv - half);
                on = d >= (half - 2) * (half - 2) && d <= (half - 1) * (half - 1);
                break;
            } // rings
            default:
                on = mu == 0 || mv == 0;
                break; // grid
            }
            if (on)
                Put(x, y, index);
        }
}

// Four bands of the given thickness along the rectangle's inside edges, painted in c; the corners
// are painted twice.
void ArtCanvas::Frame(int left, int top, int right, int bottom, const ArtRgb& c, int thickness)
{
    Fill(left, top, right, top + thickness, c);
    Fill(left, bottom - thickness, right, bottom, c);
    Fill(left, top, left + thickness, bottom, c);
    Fill(right - thickness, top, right, bottom, c);
}
