// Sets wordmarks and acronym letters into art with FreeType: glyphs rendered at a pixel size, kept where
// their coverage is at least half (the palette has no room for smooth edges), filled with a vertical
// gradient and ringed by an outline.
#pragma once
#include "ArtCanvas.h"
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class GlyphWriter
{
public:
    GlyphWriter() = default;
    ~GlyphWriter();
    GlyphWriter(const GlyphWriter&) = delete;
    GlyphWriter& operator=(const GlyphWriter&) = delete;

    bool Open(const std::string& fontPath, std::string& error);
    // The advance width and the ink height above the baseline of a text at a pixel size.
    int Width(const std::string& text, int pixels);
    int Ascent(int pixels);
    // Draws text with its baseline at y, starting at x.
    void Draw(ArtCanvas& canvas, int x, int y, const std::string& text, int pixels, const ArtRgb& top,
              const ArtRgb& bottom, const ArtRgb& outline, int outlineWidth);
    // The largest pixel size (at most `pixels`) at which the text fits a width.
    int Fit(const std::string& text, int pixels, int width);

private:
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
};
