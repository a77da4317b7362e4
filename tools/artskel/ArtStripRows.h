// The art contract's rows of one art as an Offset4 strip carries them: its scenes in contract order, each
// scene's text boxes as external parts after the frame's own cel, and each scene's run of frames with its
// pause marker. The skeleton art and the content builder draw their strips from these rows.
#pragma once
#include "Off4StripBuilder.h"
#include <cstdint>
#include <vector>

struct ArtContractRow;

class ArtStripRows
{
public:
    // One channel for a frame's own cel, the next ones for its text parts (at most 48 in all).
    static constexpr int cCelChannel = 1;
    static constexpr int cMaxChannels = 48;

    // The scene rows (not text rows) of an art in a layout, one per scene, in contract order.
    static std::vector<const ArtContractRow*> Scenes(int32_t art, int layout);
    // The parts of a scene's frames: the cel, then one external part per text row of the scene in the
    // next channels (as many as there are channels), placed relative to the scene's top-left.
    static std::vector<Off4BuildPart> Parts(const Off4BuildPart& cel, const ArtContractRow& scene,
                                            int layout);
    // Adds the scene's run of frames with these parts, the pause marker (4) on the cel of its rest frame;
    // the frames' bounds in strip coordinates. With a clear cel (one transparent pixel), a scene that plays
    // out (a play scene, or a wait scene with frames after its rest) ends on a frame of that cel alone, so
    // nothing of it stays on screen once it is done.
    static void AddFrames(Off4StripBuilder& builder, const ArtContractRow& scene,
                          const std::vector<Off4BuildPart>& parts, int left, int top, int right, int bottom,
                          int clearCel = 0);
    // Whether the scene's last frame is the one it leaves showing when done.
    static bool EndsShown(const ArtContractRow& scene);
};
