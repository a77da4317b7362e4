// The value types of drawing: points, rectangles (right column and bottom row outside), colours, font
// specifications, the canvas state and the 256-colour palette.
#pragma once
#include <cstdint>

struct xPoint
{
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const xPoint&) const = default;
};

struct xRect
{
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    bool operator==(const xRect&) const = default;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    // Strict overlap: the two share at least one pixel.
    bool Overlaps(const xRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

struct xColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t pad = 0;
    bool operator==(const xColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

// Font number: 1-based index into the font-name list, 0 = the system font. Style value 2 = italic.
struct xFontSpec
{
    int16_t number = 0;
    int16_t size = 0;
    int16_t style = 0;
    bool operator==(const xFontSpec&) const = default;
};
constexpr int16_t cFontStyleItalic = 2;

struct xCanvasState
{
    xColor color;
    int16_t penWidth = 0;
    xFontSpec font;
};

struct xPalette
{
    uint8_t colors[256][3] = {};
    uint32_t extra = 0;
};
