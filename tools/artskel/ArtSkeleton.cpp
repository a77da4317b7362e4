#include "ArtSkeleton.h"
#include "GameClient/Animate/ArtContract.h"
#include "Off4StripBuilder.h"
#include "SrfWriter.h"
#include "XPlat/X/xSrf.h"
#include <set>

namespace
{
// One channel for the frame's own cel, the next ones for its text parts (at most 48 in all).
constexpr int cCelChannel = 1;
constexpr int cMaxChannels = 48;

std::vector<const ArtContractRow*> ScenesOf(int32_t art, int layout)
{
    std::set<int16_t> seen;
    std::vector<const ArtContractRow*> out;
    for (int i = 0; i < ArtContract::Count(); ++i)
    {
        const ArtContractRow& r = ArtContract::Rows()[i];
        if (r.art != art || r.kind == eArtText || !seen.insert(r.scene).second)
            continue;
        if (const ArtContractRow* s = ArtContract::FindScene(art, r.scene, layout))
            out.push_back(s);
    }
    return out;
}
} // namespace

uint8_t ArtSkeleton::SceneColour(int32_t art, int16_t scene)
{
    return static_cast<uint8_t>(16 + (art / 100 * 7 + scene * 13) % 224);
}

std::vector<uint8_t> ArtSkeleton::BuildStrip(int32_t art, int layout, int32_t colourArt)
{
    const int32_t colours = colourArt ? colourArt : art;
    const std::vector<const ArtContractRow*> scenes = ScenesOf(art, layout);
    if (scenes.empty())
        return {};
    Off4StripBuilder builder;
    for (const ArtContractRow* s : scenes)
    {
        const int width = s->right - s->left, height = s->bottom - s->top;
        std::vector<Off4BuildPart> parts;
        Off4BuildPart cel;
        cel.channel = cCelChannel;
        if (s->kind != eArtArea && width > 0 && height > 0)
        {
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, SceneColour(colours, s->scene));
            cel.right = width;
            cel.bottom = height;
            cel.cel = builder.AddCel(pixels.data(), nullptr, width, height);
        }
        else
        {
            // Area frames draw nothing of their own (only their rectangle and text parts count): one clear
            // pixel carries the frame's marker.
            const uint8_t pixel = 0, mask = 0;
            cel.right = 1;
            cel.bottom = 1;
            cel.cel = builder.AddCel(&pixel, &mask, 1, 1);
        }
        parts.push_back(cel);
        int channel = cCelChannel;
        for (const ArtContractRow* t : ArtContract::TextRows(art, s->scene, layout))
        {
            if (++channel > cMaxChannels)
                break;
            Off4BuildPart text;
            text.channel = channel;
            text.external = true;
            text.left = t->left - s->left;
            text.top = t->top - s->top;
            text.right = t->right - s->left;
            text.bottom = t->bottom - s->top;
            text.cel = static_cast<int>(t->box);
            parts.push_back(text);
        }
        for (int f = 0; f < s->frames; ++f)
        {
            std::vector<Off4BuildPart> frameParts = parts;
            if (s->rest == f + 1)
                frameParts.front().marker = 4;
            builder.AddFrame(s->scene + f, frameParts, s->left, s->top, s->right, s->bottom);
        }
    }
    return builder.Build();
}

std::vector<uint8_t> ArtSkeleton::BuildSrf(const std::vector<int32_t>& arts, int layout)
{
    SrfWriter writer(2);
    writer.AddVersionText("1.0.0.1");
    for (int32_t art : arts)
    {
        std::vector<uint8_t> strip = BuildStrip(art, layout);
        if (!strip.empty())
            writer.Add(xSrfMakeType("off4"), art, std::move(strip));
    }
    return writer.Build();
}
