// An 8-bit picture with a visibility mask that our art is painted on: flat fills, ordered-dither gradients
// and glows between palette entries, rounded panels with a bevel and an outline, procedural patterns.
// Pixels outside the mask become skip runs of the cel; a visible pixel is never entry 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct ArtRgb
{
    int r, g, b;
};

class ArtCanvas
{
public:
    ArtCanvas(int width, int height); // every pixel transparent
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const uint8_t* Pixels() const { return m_pixels.data(); }
    const uint8_t* Mask() const { return m_mask.data(); }
    uint8_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    bool Visible(int x, int y) const { return m_mask[static_cast<size_t>(y) * m_width + x] != 0; }

    void Put(int x, int y, uint8_t index);
    void Clear(int x, int y);
    // The entry for a colour, or the ordered dither of two colours at fraction t (0-1) at (x, y).
    static uint8_t Dither(const ArtRgb& a, const ArtRgb& b, double t, int x, int y);
    // Any colour as the ordered dither of the colour cube's neighbouring levels at (x, y).
    static uint8_t DitherCube(double r, double g, double b, int x, int y);

    void Fill(int left, int top, int right, int bottom, const ArtRgb& c);
    // Top-to-bottom (or left-to-right) gradient through the stops, dithered between neighbouring stops.
    void Gradient(int left, int top, int right, int bottom, const std::vector<ArtRgb>& stops, bool vertical);
    // A soft glow: colour `inner` at (cx, cy) fading to `outer` at radius, over the whole rectangle.
    void Glow(int left, int top, int right, int bottom, int cx, int cy, int radius, const ArtRgb& inner,
              const ArtRgb& outer);
    // A rounded panel: gradient face, 2-pixel bevel lit from the top left, 1-pixel dark outline, the
    // corners outside the radius left transparent.
    void Panel(int left, int top, int right, int bottom, const ArtRgb& faceTop, const ArtRgb& faceBottom,
               int radius, const ArtRgb* rim = nullptr);
    // A motif over the visible pixels of the rectangle: kind 0-7 (stripes, dots, waves, stars, checks,
    // chevrons, rings, diagonal grid) in `ink` over what is there, every `step` pixels.
    void Motif(int left, int top, int right, int bottom, int kind, int step, const ArtRgb& ink);
    // Marks every pixel of the rectangle visible without changing its colour (used before painting).
    void Frame(int left, int top, int right, int bottom, const ArtRgb& c, int thickness);

    // Whether (x, y) lies inside the rounded rectangle.
    static bool InsideRounded(int x, int y, int left, int top, int right, int bottom, int radius);

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels, m_mask;
};
