/*
 * Turns art contract rows into placeholder strips and SRF images. BuildSrf calls BuildStrip for
 * each art id. BuildStrip gets the art's scene rows from ArtStripRows, makes one cel per scene in
 * the flat colour SceneColour gives, and lets ArtStripRows add the frames with their text parts
 * and pause markers. No clear cel is passed, so every scene's frames show its cel to the end.
 */
#include "ArtSkeleton.h"
#include "ArtStripRows.h"
#include "GameClient/Animate/ArtContract.h"
#include "Off4StripBuilder.h"
#include "SrfWriter.h"
#include "XPlat/X/xSrf.h"

uint8_t ArtSkeleton::SceneColour(int32_t art, int16_t scene)
{
    // For non-negative art and scene the value lies in 16-239: art 1203, scene 2 gives 16 + (12 *
    // 7 + 26) % 224 = 126.
    return static_cast<uint8_t>(16 + (art / 100 * 7 + scene * 13) % 224);
}

std::vector<uint8_t> ArtSkeleton::BuildStrip(int32_t art, int layout, int32_t colourArt)
{
    const int32_t colours = colourArt ? colourArt : art;
    const std::vector<const ArtContractRow*> scenes = ArtStripRows::Scenes(art, layout);
    if (scenes.empty())
        return {};
    Off4StripBuilder builder;
    for (const ArtContractRow* s : scenes)
    {
        const int width = s->right - s->left, height = s->bottom - s->top;
        Off4BuildPart cel;
        cel.channel = ArtStripRows::cCelChannel;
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
        ArtStripRows::AddFrames(builder, *s, ArtStripRows::Parts(cel, *s, layout), s->left, s->top, s->right,
                                s->bottom);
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
        // Art ids with no scene row in the layout are left out of the image rather than written
        // empty.
        if (!strip.empty())
            writer.Add(xSrfMakeType("off4"), art, std::move(strip));
    }
    return writer.Build();
}
