// The show's Offset4 strips: every contract scene of an art id (its frames, pause markers, external text
// parts, areas and button styles) painted in the show's look, the background tile, the category
// backdrops, and a one-frame strip for an art id the contract does not name.
#pragma once
#include "ArtCanvas.h"
#include "ArtLooks.h"
#include "ArtStripRows.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GlyphWriter;

struct CategoryLook
{
    int32_t art;
    std::string name;
    int r, g, b; // the category's hue
    int motif;   // ArtCanvas::Motif kind
};

class ContentArt
{
public:
    static constexpr int cTileArt = 7140;
    static constexpr int cTileWidth = 320, cTileHeight = 240;
    // The first frame of the category backdrop for the 800 x 600 client area.
    static constexpr int cCategoryFrame800 = 25;
    // One channel for a frame's own cel, the next ones for its text parts.
    static constexpr int cCelChannel = ArtStripRows::cCelChannel;
    static constexpr int cMaxChannels = ArtStripRows::cMaxChannels;

    ContentArt(const ArtLooks& looks, GlyphWriter* glyphs) : m_looks(looks), m_glyphs(glyphs) {}

    // Every scene the contract names for the art in a layout; empty when it names none.
    std::vector<uint8_t> ContractStrip(int32_t art, int layout) const;
    // The cel a contract scene shows (nothing for areas and clear looks): its look, and a light plate
    // under each of its text boxes whose text is dark. scenes are the art's scene rows in the layout.
    std::optional<ArtCanvas> SceneCel(const std::vector<const ArtContractRow*>& scenes,
                                      const ArtContractRow& scene, int layout) const;
    std::vector<uint8_t> TileStrip() const;
    std::vector<uint8_t> CategoryStrip(const CategoryLook& category) const;
    // One frame of the show's backdrop (art the contract does not name yet).
    std::vector<uint8_t> PlainStrip() const;
    // An ad from the contract rows of art 30000: scene 200 the ad's picture with its wordmark and notice
    // band (held), scenes 1 and 100 the wipes that reveal it and take it away (their frames are rectangles
    // only: blinds opening, then a box growing from the centre).
    std::vector<uint8_t> AdStrip(const std::string& wordmark, int motif, int r, int g, int b) const;

private:
    const ArtLooks& m_looks;
    GlyphWriter* m_glyphs;
};
