// The art contract's rows of one art as a strip carries them; see the header.
#include "ArtStripRows.h"
#include "GameClient/Animate/ArtContract.h"
#include <set>

std::vector<const ArtContractRow*> ArtStripRows::Scenes(int32_t art, int layout)
{
    // Each scene number is taken once, at its first row, which sets its place in the output.
    std::set<int16_t> seen;
    std::vector<const ArtContractRow*> out;
    for (int i = 0; i < ArtContract::Count(); ++i)
    {
        const ArtContractRow& r = ArtContract::Rows()[i];
        if (r.art != art || r.kind == eArtText || !seen.insert(r.scene).second)
            continue;
        // The row kept is the one FindScene gives for the layout, not necessarily r; a scene with
        // no row there is left out.
        if (const ArtContractRow* s = ArtContract::FindScene(art, r.scene, layout))
            out.push_back(s);
    }
    return out;
}

std::vector<Off4BuildPart> ArtStripRows::Parts(const Off4BuildPart& cel, const ArtContractRow& scene,
                                               int layout)
{
    std::vector<Off4BuildPart> parts{cel};
    int channel = cCelChannel;
    for (const ArtContractRow* t : ArtContract::TextRows(scene.art, scene.scene, layout))
    {
        // Channel 1 is the cel's, so at most 47 text rows get a part; later ones are dropped.
        if (++channel > cMaxChannels)
            break;
        Off4BuildPart text;
        text.channel = channel;
        text.external = true;
        // A scene at (100, 50) with a box from (120, 60) to (220, 80) gives the part 20, 10, 120,
        // 30.
        text.left = t->left - scene.left;
        text.top = t->top - scene.top;
        text.right = t->right - scene.left;
        text.bottom = t->bottom - scene.top;
        text.cel = static_cast<int>(t->box);
        parts.push_back(text);
    }
    return parts;
}

void ArtStripRows::AddFrames(Off4StripBuilder& builder, const ArtContractRow& scene,
                             const std::vector<Off4BuildPart>& parts, int left, int top, int right,
                             int bottom, int clearCel)
{
    for (int f = 0; f < scene.frames; ++f)
    {
        // A one-frame scene carrying text keeps it: its text is what the scene shows on its way out.
        const bool carriesText = scene.frames == 1 && parts.size() > 1;
        // The clear frame replaces the last frame's parts, with one-pixel bounds at the scene's
        // top-left.
        if (clearCel > 0 && f + 1 == scene.frames && !EndsShown(scene) && !carriesText)
        {
            Off4BuildPart clear;
            clear.channel = cCelChannel;
            clear.right = clear.bottom = 1;
            clear.cel = clearCel;
            builder.AddFrame(scene.scene + f, {clear}, left, top, left + 1, top + 1);
            continue;
        }
        std::vector<Off4BuildPart> frameParts = parts;
        // rest counts from 1, so rest 0 marks no frame.
        if (scene.rest == f + 1)
            frameParts.front().marker = 4;
        builder.AddFrame(scene.scene + f, frameParts, left, top, right, bottom);
    }
}

bool ArtStripRows::EndsShown(const ArtContractRow& scene)
{
    if (scene.kind == eArtPlay)
        return false;
    // With 5 frames, rest 5 ends shown; rest 3 plays on, so with a clear cel it ends on the clear
    // frame.
    if (scene.kind == eArtWait)
        return scene.rest >= scene.frames;
    return true;
}
