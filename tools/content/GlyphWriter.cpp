// FreeType glyphs into art; see the header.
#include "GlyphWriter.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <vector>

GlyphWriter::~GlyphWriter()
{
    // The face is released before the library that created it; either may still be null when Open
    // was never called or failed.
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

bool GlyphWriter::Open(const std::string& fontPath, std::string& error)
{
    // The library starts once and is kept for later Open calls; a face that fails to open stays
    // null, so Width, Ascent and Draw return early.
    if (!m_library && FT_Init_FreeType(&m_library) != 0)
    {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(m_library, fontPath.c_str(), 0, &m_face) != 0)
    {
        m_face = nullptr;
        error = "cannot open the font " + fontPath;
        return false;
    }
    return true;
}

int GlyphWriter::Width(const std::string& text, int pixels)
{
    if (!m_face || FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return 0;
    // Advances are in 26.6 fixed point, so shifting by 6 gives whole pixels; characters that fail
    // to load add nothing, and a missing face or refused size gives 0.
    long width = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) == 0)
            width += m_face->glyph->advance.x >> 6;
    return static_cast<int>(width);
}

int GlyphWriter::Ascent(int pixels)
{
    if (!m_face || FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return 0;
    // The height of a capital, which is what wordmarks and letters show.
    if (FT_Load_Char(m_face, 'H', FT_LOAD_DEFAULT) != 0)
        return pixels;
    // horiBearingY of 'H' is the capital's height above the baseline in 26.6 units; if 'H' will
    // not load, the pixel size itself is returned instead.
    return static_cast<int>(m_face->glyph->metrics.horiBearingY >> 6);
}

int GlyphWriter::Fit(const std::string& text, int pixels, int width)
{
    // Shrinks one pixel size at a time and stops at 8 even when the text is still too wide, so 8
    // is returned for any text that fits at no size.
    while (pixels > 8 && Width(text, pixels) > width)
        --pixels;
    return pixels;
}

void GlyphWriter::Draw(ArtCanvas& canvas, int x, int y, const std::string& text, int pixels,
                       const ArtRgb& top, const ArtRgb& bottom, const ArtRgb& outline, int outlineWidth)
{
    if (!m_face || FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return;
    const int w = canvas.Width(), h = canvas.Height();
    // Draw works in two passes: the glyphs first mark a one-byte ink mask the size of the canvas,
    // then every canvas pixel is coloured from the mask, so the outline can see the ink of the
    // whole text at once.
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h, 0);
    int pen = x;
    for (unsigned char c : text)
    {
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = m_face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col)
            {
                // bitmap_left and bitmap_top place the glyph's bitmap against the pen and the
                // baseline; pixels falling off the canvas are dropped.
                const int px = pen + g->bitmap_left + static_cast<int>(col);
                const int py = y - g->bitmap_top + static_cast<int>(row);
                if (px >= 0 && py >= 0 && px < w && py < h &&
                    g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] >= 128)
                    ink[static_cast<size_t>(py) * w + px] = 1;
            }
        // A character that fails to render is skipped without moving the pen.
        pen += static_cast<int>(g->advance.x >> 6);
    }
    // The gradient runs from t 0 at the capital's top to t 1 at the baseline; the max keeps the
    // divisor at least 1.
    const int capTop = y - Ascent(pixels);
    // One index, taken once, serves every outline pixel.
    const uint8_t outlineIndex = ArtCanvas::Dither(outline, outline, 0, 0, 0);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            if (ink[static_cast<size_t>(py) * w + px])
            {
                const double t = static_cast<double>(py - capTop) / std::max(1, y - capTop);
                canvas.Put(px, py, ArtCanvas::Dither(top, bottom, t, px, py));
                continue;
            }
            // A non-ink pixel becomes outline when any ink lies in the square reaching
            // outlineWidth pixels each way; with outlineWidth 0 no outline is drawn, and pixels
            // that are neither keep what the canvas had.
            bool near = false;
            for (int dy = -outlineWidth; dy <= outlineWidth && !near; ++dy)
                for (int dx = -outlineWidth; dx <= outlineWidth && !near; ++dx)
                {
                    const int qx = px + dx, qy = py + dy;
                    near = qx >= 0 && qy >= 0 && qx < w && qy < h && ink[static_cast<size_t>(qy) * w + qx];
                }
            if (near)
                canvas.Put(px, py, outlineIndex);
        }
}
