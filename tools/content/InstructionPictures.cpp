// The instructions' pictures; see the header.
#include "InstructionPictures.h"
#include "ArtPainter.h"
#include <algorithm>
#include <cmath>

namespace
{
// The faded fill of the struck-out star in NoVote.
const ArtRgb cFaint{102, 102, 153};

// Fills every pixel whose integer coordinates lie within r of the centre, scanning the bounding
// square widened by one pixel on each side so rounding cannot cut the edge.
void Disc(ArtCanvas& c, double cx, double cy, double r, const ArtRgb& colour)
{
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                c.Put(x, y, ArtCanvas::Dither(colour, colour, 0, x, y));
}

// Keeps the pixels whose distance from the centre lies between r - thickness and r, so the ring
// grows inward from radius r.
void Ring(ArtCanvas& c, double cx, double cy, double r, double thickness, const ArtRgb& colour)
{
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
        {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            if (d <= r && d >= r - thickness)
                c.Put(x, y, ArtCanvas::Dither(colour, colour, 0, x, y));
        }
}

// A line with round ends, `thickness` pixels wide.
void Line(ArtCanvas& c, double x0, double y0, double x1, double y1, double thickness, const ArtRgb& colour)
{
    // One disc per pixel of length, and at least one step so a zero-length line still draws a dot;
    // e.g. a 10-pixel line gives steps 10 and 11 discs of radius thickness / 2.
    const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0)));
    for (int i = 0; i <= steps; ++i)
        Disc(c, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, thickness / 2, colour);
}

void Star(ArtCanvas& c, double cx, double cy, double r, const ArtRgb& fill, const ArtRgb& edge)
{
    double px[10], py[10];
    // Ten points round the centre, 36 degrees apart starting straight up, alternating the full
    // radius and 0.45 of it for the inner corners.
    for (int i = 0; i < 10; ++i)
    {
        const double a = -3.14159265 / 2 + i * 3.14159265 / 5;
        const double k = i % 2 ? r * 0.45 : r;
        px[i] = cx + k * std::cos(a);
        py[i] = cy + k * std::sin(a);
    }
    for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
        for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
        {
            bool inside = false;
            // Even-odd ray test: each polygon edge crossed by a ray running right from the pixel
            // flips inside.
            for (int i = 0, j = 9; i < 10; j = i++)
                if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
                    inside = !inside;
            if (inside)
                c.Put(x, y, ArtCanvas::Dither(fill, edge, std::hypot(x - cx, y - cy) / r, x, y));
        }
}

// Copies only the visible pixels of a painted canvas, so a letter tile's transparent parts keep
// the background.
void Blit(ArtCanvas& to, const ArtCanvas& from, int left, int top)
{
    for (int y = 0; y < from.Height(); ++y)
        for (int x = 0; x < from.Width(); ++x)
            if (from.Visible(x, y))
                to.Put(left + x, top + y, from.At(x, y));
}

// Words as cream bars of the given widths (fractions of `width`) along a row.
void Words(ArtCanvas& c, int left, int top, int width, int height, std::initializer_list<double> parts)
{
    int x = left;
    for (double p : parts)
    {
        // e.g. width 200 and height 6 with parts 0.45 and 0.35 give bars of 90 and 70 pixels with
        // a gap of max(3, 3) = 3.
        const int w = static_cast<int>(width * p);
        c.Fill(x, top, x + w, top + height, ArtPainter::cCream);
        x += w + std::max(3, height / 2);
    }
}

void CheckBox(ArtCanvas& c, int left, int top, int size, bool ticked)
{
    // The tick is an inner panel inset by a quarter of the size on each side.
    c.Panel(left, top, left + size, top + size, ArtPainter::cDeepNavy, ArtPainter::cNavy, 3, &ArtPainter::cSteel);
    if (ticked)
        c.Panel(left + size / 4, top + size / 4, left + size - size / 4, top + size - size / 4, ArtPainter::cCyan,
                ArtPainter::cSteel, 2);
}
// The picture's size, centre and unit (its shorter side), and the painter for letter tiles.
struct Box
{
    int w, h;
    double cx, cy, u;
    ArtPainter& painter;
};

void Letters(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // Three letter tiles in a row, as a round deals them.
    const int s = static_cast<int>(u * 0.28), gap = std::max(4, s / 10);
    // Centres the row; e.g. a 400 x 400 picture gives u 400, tiles of 112, a gap of 11, left 21
    // and top 144.
    const int left = (w - 3 * s - 2 * gap) / 2, top = (h - s) / 2;
    const char* letters[] = {"Q", "R", "M"};
    for (int i = 0; i < 3; ++i)
        Blit(c, painter.Paint(ArtLook::eLetter, s, s, letters[i], false), left + i * (s + gap), top);
}

void Typing(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // The answer field with words and the caret, and the Enter key below it.
    const int fl = static_cast<int>(w * 0.08), fr = static_cast<int>(w * 0.92);
    // The field spans 8% to 92% of the width and 26% to 46% of the height; bar, a third of its
    // height, is both the height of the word bars and their inset from the top.
    const int ft = static_cast<int>(h * 0.26), fb = static_cast<int>(h * 0.46);
    c.Panel(fl, ft, fr, fb, ArtPainter::cDeepNavy, ArtPainter::cNavy, 4, &ArtPainter::cSteel);
    const int bar = (fb - ft) / 3;
    Words(c, fl + 8, ft + bar, fr - fl - 16, bar, {0.28, 0.2, 0.24});
    // The caret, 3 pixels wide near the field's right edge, reaches 3 pixels above and below the
    // words.
    c.Fill(fr - 16, ft + bar - 3, fr - 13, fb - bar + 3, ArtPainter::cCyan);
    const int kl = static_cast<int>(w * 0.52), kr = static_cast<int>(w * 0.86);
    const int kt = static_cast<int>(h * 0.56), kb = static_cast<int>(h * 0.82);
    c.Panel(kl, kt, kr, kb, ArtPainter::cDusk, ArtPainter::cDeepNavy, 5, &ArtPainter::cSteel);
    // The return arrow: down, then left, with its head.
    const double ax = kr - (kr - kl) * 0.28, ay0 = kt + (kb - kt) * 0.25, ay = kt + (kb - kt) * 0.62;
    // The stroke thickness grows with the picture but stays at least 3; the head is two strokes
    // 2.5 thicknesses long at 45 degrees to the shaft.
    const double al = kl + (kr - kl) * 0.25, t = std::max(3.0, u / 40);
    Line(c, ax, ay0, ax, ay, t, ArtPainter::cCream);
    Line(c, ax, ay, al, ay, t, ArtPainter::cCream);
    Line(c, al, ay, al + t * 2.5, ay - t * 2.5, t, ArtPainter::cCream);
    Line(c, al, ay, al + t * 2.5, ay + t * 2.5, t, ArtPainter::cCream);
}

void Voting(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // Three answers; the middle one chosen.
    const int rows = 3, rh = static_cast<int>(h * 0.17), gap = static_cast<int>(h * 0.06);
    // Centres the three rows; e.g. h 300 gives rows 51 high, gaps of 18 and a first top of 55.
    const int top0 = (h - rows * rh - (rows - 1) * gap) / 2;
    for (int i = 0; i < rows; ++i)
    {
        const bool chosen = i == 1;
        const int top = top0 + i * (rh + gap), left = static_cast<int>(w * 0.08), right = w - left;
        // The chosen row gets its own blue fill and a cyan edge; the others use dusk and the steel
        // edge.
        c.Panel(left, top, right, top + rh, chosen ? ArtRgb{0, 102, 153} : ArtPainter::cDusk,
                chosen ? ArtRgb{0, 51, 102} : ArtPainter::cDeepNavy, 5,
                chosen ? &ArtPainter::cCyan : &ArtPainter::cSteel);
        // The box is the row height less 12, set 6 pixels in, so 6 pixels of the row show below
        // it.
        const int box = rh - 12;
        CheckBox(c, left + 6, top + 6, box, chosen);
        Words(c, left + box + 14, top + rh / 2 - 3, right - left - box - 24, 6, {0.3, 0.25, 0.3});
    }
}

void Point(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // A vote becomes a point: the ticked box, an arrow, a gold star.
    const int box = static_cast<int>(u * 0.24);
    CheckBox(c, static_cast<int>(w * 0.08), static_cast<int>(cy - box / 2.0), box, true);
    const double t = std::max(4.0, u / 30);
    // The shaft starts 8 pixels right of the box and ends at 56% of the width, where the head
    // points.
    const double x0 = w * 0.08 + box + 8, x1 = w * 0.56;
    Line(c, x0, cy, x1, cy, t, ArtPainter::cCyan);
    Line(c, x1, cy, x1 - t * 2.5, cy - t * 2.5, t, ArtPainter::cCyan);
    Line(c, x1, cy, x1 - t * 2.5, cy + t * 2.5, t, ArtPainter::cCyan);
    Star(c, w * 0.77, cy, u * 0.18, ArtPainter::cGold, ArtPainter::cAmber);
}

void Winner(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // A trophy: the cup narrowing downwards, handles, stem and base, a star above.
    const double top = h * 0.3, bottom = h * 0.58, half = u * 0.2;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y)
    {
        // k runs from 0 at the rim to 1 at the cup's bottom, so the half width falls from half to
        // about 0.39 of it (the square root of 0.15).
        const double k = (y - top) / (bottom - top);
        const double hw = half * std::sqrt(1 - k * k * 0.85);
        // Each row shades horizontally from gold at its left end to amber at its right.
        for (int x = static_cast<int>(cx - hw); x <= static_cast<int>(cx + hw); ++x)
            c.Put(x, y, ArtCanvas::Dither(ArtPainter::cGold, ArtPainter::cAmber, (x - (cx - hw)) / (2 * hw), x, y));
    }
    // The handles are rings centred on the rim's two edges, 35% of the way down the cup.
    Ring(c, cx - half, top + (bottom - top) * 0.35, u * 0.08, std::max(3.0, u / 45), ArtPainter::cDarkGold);
    Ring(c, cx + half, top + (bottom - top) * 0.35, u * 0.08, std::max(3.0, u / 45), ArtPainter::cDarkGold);
    // The stem runs from the cup's bottom to 70% of the height, and the base panel from there to
    // 80%.
    c.Fill(static_cast<int>(cx - u * 0.03), static_cast<int>(bottom), static_cast<int>(cx + u * 0.03),
           static_cast<int>(h * 0.7), ArtPainter::cDarkGold);
    c.Panel(static_cast<int>(cx - u * 0.15), static_cast<int>(h * 0.7), static_cast<int>(cx + u * 0.15),
            static_cast<int>(h * 0.8), ArtPainter::cAmber, ArtPainter::cDarkGold, 3);
    Star(c, cx, h * 0.17, u * 0.09, ArtPainter::cCream, ArtPainter::cGold);
}

void Speed(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // A stopwatch with motion lines behind it.
    const double r = u * 0.28, sx = cx + u * 0.08, sy = cy + u * 0.04;
    for (int i = 0; i < 3; ++i)
    {
        // Motion lines at r / 2 above, level with and r / 2 below the dial's centre, ending 6
        // pixels short of its left edge.
        const double y = sy - r * 0.5 + i * r * 0.5;
        Line(c, w * 0.08, y, sx - r - 6, y, std::max(3.0, u / 45), ArtPainter::cSteel);
    }
    Disc(c, sx, sy, r, ArtPainter::cNavy);
    Ring(c, sx, sy, r, std::max(4.0, u / 30), ArtPainter::cCream);
    // The crown: a small bar above the dial that reaches 2 pixels into the ring.
    c.Fill(static_cast<int>(sx - u * 0.04), static_cast<int>(sy - r - u * 0.08), static_cast<int>(sx + u * 0.04),
           static_cast<int>(sy - r + 2), ArtPainter::cCream);
    const double t = std::max(3.0, u / 45);
    // Two hands, the longer straight up, and a small disc over their common pivot.
    Line(c, sx, sy, sx, sy - r * 0.7, t, ArtPainter::cGold);
    Line(c, sx, sy, sx + r * 0.55, sy - r * 0.3, t, ArtPainter::cGold);
    Disc(c, sx, sy, t, ArtPainter::cAmber);
}

void NoVote(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // No tick, no point: the empty box and a faded star struck through.
    const int box = static_cast<int>(u * 0.24);
    CheckBox(c, static_cast<int>(w * 0.08), static_cast<int>(cy - box / 2.0), box, false);
    const double sx = w * 0.68, r = u * 0.2;
    Star(c, sx, cy, r, cFaint, ArtPainter::cDusk);
    const double t = std::max(5.0, u / 25);
    // Two diagonals across the star's bounding square make the cross.
    Line(c, sx - r, cy - r, sx + r, cy + r, t, ArtPainter::cRed);
    Line(c, sx - r, cy + r, sx + r, cy - r, t, ArtPainter::cRed);
}

void Categories(ArtCanvas& c, const Box& pic)
{
    const auto& [w, h, cx, cy, u, painter] = pic;
    // The category board: four buttons, one picked in gold.
    const int bw = static_cast<int>(w * 0.38), bh = static_cast<int>(h * 0.22);
    const int gx = static_cast<int>(w * 0.06), gy = static_cast<int>(h * 0.08);
    // Centres the 2 x 2 grid in the picture.
    const int left0 = (w - 2 * bw - gx) / 2, top0 = (h - 2 * bh - gy) / 2;
    for (int i = 0; i < 4; ++i)
    {
        const int left = left0 + (i % 2) * (bw + gx), top = top0 + (i / 2) * (bh + gy);
        const bool picked = i == 1;
        c.Panel(left, top, left + bw, top + bh, picked ? ArtPainter::cAmber : ArtPainter::cDusk,
                picked ? ArtPainter::cDarkGold : ArtPainter::cDeepNavy, 5,
                picked ? &ArtPainter::cCream : &ArtPainter::cSteel);
        Words(c, left + 8, top + bh / 2 - 3, bw - 16, 6, {0.45, 0.35});
    }
}

struct Subject
{
    const char* name;
    void (*paint)(ArtCanvas& c, const Box& pic);
};
// The names Find matches exactly; Known and Paint both look subjects up here.
const Subject cSubjects[] = {{"letters", Letters}, {"typing", Typing},   {"voting", Voting},
                             {"point", Point},     {"winner", Winner},   {"speed", Speed},
                             {"novote", NoVote},   {"categories", Categories}};

const Subject* Find(const std::string& subject)
{
    // A linear, case-sensitive comparison; null for a name not in the table.
    for (const Subject& s : cSubjects)
        if (subject == s.name)
            return &s;
    return nullptr;
}
} // namespace

bool InstructionPictures::Known(const std::string& subject) { return Find(subject) != nullptr; }

void InstructionPictures::Paint(ArtCanvas& c, const std::string& subject, ArtPainter& painter)
{
    const int w = c.Width(), h = c.Height();
    // The background panel is painted for every subject, before the subject's own shapes.
    c.Panel(0, 0, w, h, ArtPainter::cDeepNavy, ArtPainter::cNavy, 6);
    if (const Subject* s = Find(subject))
        s->paint(c, Box{w, h, w / 2.0, h / 2.0, static_cast<double>(std::min(w, h)), painter});
}
