// Skeleton art made from the art contract: for each scene one flat-coloured frame (every frame of its run),
// a pause marker (kind 4) on the frame where the scene holds or waits, one external text part per text box,
// and area frames of the exact rectangle. Only what the contract lists is drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ArtSkeleton
{
public:
    // The 'off4' resource of an art id in a layout (640, 800 or 1024); empty when the contract has no row.
    // colourArt: draw the flat frames in the colours of another art id (a visibly different edition of the
    // same scenes); 0 for the art's own.
    static std::vector<uint8_t> BuildStrip(int32_t art, int layout, int32_t colourArt = 0);
    // An SRF image (version 2, with a version text) holding the strips of these art ids.
    static std::vector<uint8_t> BuildSrf(const std::vector<int32_t>& arts, int layout);
    // The colour index a scene's flat frame is drawn in (never 0, the transparent value).
    static uint8_t SceneColour(int32_t art, int16_t scene);
};
