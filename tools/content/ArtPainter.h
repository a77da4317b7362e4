// Paints one scene's cel in the show's look: the stage's indigo and navy, gold for what matters, cyan for
// what the player can act on, bevelled panels lit from the top left, ordered dithering only.
#pragma once
#include "ArtCanvas.h"
#include "ArtLooks.h"
#include <string>

class GlyphWriter;

class ArtPainter
{
public:
    // glyphs (may be null: wordmarks and letters are then left out) sets wordmarks and letters.
    explicit ArtPainter(GlyphWriter* glyphs) : m_glyphs(glyphs) {}

    // A cel of width x height in a look; selected picks a style's selected frame.
    ArtCanvas Paint(ArtLook look, int width, int height, const std::string& text, bool selected);
    // The backdrop of the whole show with a glow behind its focus.
    void Stage(ArtCanvas& canvas, int left, int top, int right, int bottom);
    // A wordmark centred in the rectangle, at most `pixels` high.
    void Wordmark(ArtCanvas& canvas, const std::string& text, int left, int top, int right, int bottom,
                  int pixels);

    static const ArtRgb cNavy, cDeepNavy, cIndigo, cDusk, cGold, cAmber, cDarkGold, cCyan, cSteel, cCream,
        cRed;

private:
    GlyphWriter* m_glyphs;
};
