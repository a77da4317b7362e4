// Strips of the show's art; see the header.
#include "ContentArt.h"
#include "ArtPainter.h"
#include "ArtStripRows.h"
#include "ContentPalette.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Text/TextSlotTable.h"
#include "Off4StripBuilder.h"
#include <algorithm>

namespace
{
// True only when outer is a different row, covers strictly more area and encloses inner on all
// four sides. Two rows with the same rectangle never enclose each other, because their areas are
// equal. Example: outer 0,0,100,100 and inner 10,10,50,50 give 10000 > 1600 with every edge
// inside, so the result is true.
bool Contains(const ArtContractRow& outer, const ArtContractRow& inner)
{
    // Each width is widened to long before the multiply, so the product of a large width and
    // height is formed in long.
    const long outerArea = static_cast<long>(outer.right - outer.left) * (outer.bottom - outer.top);
    const long innerArea = static_cast<long>(inner.right - inner.left) * (inner.bottom - inner.top);
    return &outer != &inner && outerArea > innerArea && outer.left <= inner.left && outer.top <= inner.top &&
           outer.right >= inner.right && outer.bottom >= inner.bottom;
}

// Whether a style scene is its style's selected frame (the second of its name in the art).
bool IsSelectedStyle(const std::vector<const ArtContractRow*>& scenes, const ArtContractRow& row)
{
    // The first style row in scene order with this row's name decides the result. If that row is
    // the one asked about, it is the plain frame (false). Any other row with the name is the
    // selected frame (true), and so is a third or later row. Rows whose names are null never
    // match.
    for (const ArtContractRow* s : scenes)
        if (s->kind == eArtStyle && s->name && row.name && std::string(s->name) == row.name)
            return s != &row;
    // No style row carries this row's name, or the row has no name.
    return false;
}

// Below this relative luminance a text colour counts as dark.
constexpr double cDarkText = 0.18;

// The builder gets the canvas's pixel and mask buffers with its size and returns the index that
// frame parts use to name this cel.
int AddCanvas(Off4StripBuilder& builder, const ArtCanvas& canvas)
{
    return builder.AddCel(canvas.Pixels(), canvas.Mask(), canvas.Width(), canvas.Height());
}
} // namespace

// The strip is built in one pass. A shared clear cel comes first. Then, for each scene in the
// order ArtStripRows gives, the scene's cel or a one-pixel placeholder is added, the frame
// rectangle is widened to hold the scene's parts, the parts are moved to that rectangle, and the
// frames are handed over.
std::vector<uint8_t> ContentArt::ContractStrip(int32_t art, int layout) const
{
    const std::vector<const ArtContractRow*> scenes = ArtStripRows::Scenes(art, layout);
    if (scenes.empty())
        return {};
    Off4StripBuilder builder;
    // Scenes that play out end on this clear pixel: a closing panel, title or letter leaves nothing behind.
    const uint8_t clearPixel = 0, clearMask = 0;
    // This cel is added before any scene's cel and goes to every scene's AddFrames call, so each
    // scene can point at the same cel.
    const int clearCel = builder.AddCel(&clearPixel, &clearMask, 1, 1);
    for (const ArtContractRow* s : scenes)
    {
        const int width = s->right - s->left, height = s->bottom - s->top;
        Off4BuildPart cel;
        cel.channel = cCelChannel;
        // SceneCel gives nothing for clear looks and for rows with zero or negative width or
        // height, and those rows take the placeholder branch.
        if (std::optional<ArtCanvas> canvas = SceneCel(scenes, *s, layout))
        {
            cel.right = width;
            cel.bottom = height;
            cel.cel = AddCanvas(builder, *canvas);
        }
        else
        {
            // Areas draw nothing of their own (their rectangle and text parts count): one clear pixel
            // carries the frame's marker.
            const uint8_t pixel = 0, mask = 0;
            cel.right = 1;
            cel.bottom = 1;
            cel.cel = builder.AddCel(&pixel, &mask, 1, 1);
        }
        // The widening loop starts at index 1, so the first part never moves the frame's edges.
        // Area scenes keep their own rectangle. Parts lie relative to the scene's top-left.
        // Example: with s->left 100 and a part whose left is -20, the frame's left becomes 80.
        std::vector<Off4BuildPart> parts = ArtStripRows::Parts(cel, *s, layout);
        int left = s->left, top = s->top, right = s->right, bottom = s->bottom;
        if (s->kind != eArtArea)
            for (size_t i = 1; i < parts.size(); ++i)
            {
                left = std::min(left, s->left + parts[i].left);
                top = std::min(top, s->top + parts[i].top);
                right = std::max(right, s->left + parts[i].right);
                bottom = std::max(bottom, s->top + parts[i].bottom);
            }
        // Part rectangles are relative to the frame's top-left: keep them so when text reaches outside.
        for (Off4BuildPart& p : parts)
        {
            // Every part, the first included, moves by however far the frame's top-left moved.
            // Continuing the example, the frame's left moved from 100 to 80, so each part's left
            // gains 20 and the part at -20 now starts at 0.
            p.left += s->left - left;
            p.right += s->left - left;
            p.top += s->top - top;
            p.bottom += s->top - top;
        }
        ArtStripRows::AddFrames(builder, *s, parts, left, top, right, bottom, clearCel);
    }
    // The strip bytes hold every cel and frame added above.
    return builder.Build();
}

std::optional<ArtCanvas> ContentArt::SceneCel(const std::vector<const ArtContractRow*>& scenes,
                                              const ArtContractRow& s, int layout) const
{
    std::string text;
    // LookOf chooses the look and may also fill text.
    ArtLook look = m_looks.LookOf(s, text);
    // A panel becomes an inset when any scene that is neither an area nor a style strictly
    // encloses it. One enclosing row is enough.
    if (look == ArtLook::ePanel)
        for (const ArtContractRow* other : scenes)
            if (other->kind != eArtArea && other->kind != eArtStyle && Contains(*other, s))
                look = ArtLook::eInset;
    // A letter tile that has no text of its own shows the scene's name.
    if (look == ArtLook::eLetter && text.empty() && s.name)
        text = s.name;
    const int width = s.right - s.left, height = s.bottom - s.top;
    // The size test comes after the look is chosen, so a clear look and an empty rectangle both
    // give no cel.
    if (look == ArtLook::eClear || width <= 0 || height <= 0)
        return std::nullopt;
    ArtPainter painter(m_glyphs);
    ArtCanvas canvas = painter.Paint(look, width, height, text, IsSelectedStyle(scenes, s));
    // Text whose colour is dark (the slot table fixes it) gets a light plate, so that it reads.
    for (const ArtContractRow* t : ArtContract::TextRows(s.art, s.scene, layout))
    {
        const TextSlotRow* slot = TextSlotTable::Find(t->box);
        // Boxes that have no slot row, or whose first three colour values give a luminance of 0.18
        // or more, get no plate.
        if (!slot || ContentPalette::LuminanceOf(slot->colors[0], slot->colors[1], slot->colors[2]) >= cDarkText)
            continue;
        // The plate's rim lies just outside the box where the scene has room.
        const int rim = 3;
        // The plate reaches 3 pixels past the box on each side, clipped to the scene. Example:
        // scene left 100 and box left 102 give 102 - 100 - 3 = -1, which is clamped to 0.
        const int left = std::max(0, t->left - s.left - rim), top = std::max(0, t->top - s.top - rim);
        const int right = std::min(width, t->right - s.left + rim);
        const int bottom = std::min(height, t->bottom - s.top + rim);
        // After clipping, a plate is drawn only if it is more than 4 pixels in each direction. It
        // is drawn after the look, so it covers the look beneath it.
        if (right - left > 4 && bottom - top > 4)
            canvas.Panel(left, top, right, bottom, ArtPainter::cCream, ArtPainter::cCream, 4);
    }
    return canvas;
}

std::vector<uint8_t> ContentArt::TileStrip() const
{
    // The tile is one 320 x 240 cel. It is filled with dithered dark blue, and the motif is then
    // drawn over that fill.
    ArtCanvas c(cTileWidth, cTileHeight);
    // Even colour and a motif whose step divides the tile, so neighbouring tiles meet without a seam.
    for (int y = 0; y < cTileHeight; ++y)
        for (int x = 0; x < cTileWidth; ++x)
            c.Put(x, y, ArtCanvas::DitherCube(0, 0, 70, x, y));
    c.Motif(0, 0, cTileWidth, cTileHeight, 5, 40, ArtPainter::cIndigo);
    Off4StripBuilder builder;
    Off4BuildPart part;
    part.channel = cCelChannel;
    part.right = cTileWidth;
    part.bottom = cTileHeight;
    part.cel = AddCanvas(builder, c);
    // The strip holds a single frame, numbered 1, whose one part shows the whole tile.
    builder.AddFrame(1, {part}, 0, 0, cTileWidth, cTileHeight);
    return builder.Build();
}

// Both colours come from the category's hue. Dark is a fifth of it with 51 more blue, and mid is
// two fifths with 20 more blue. Example: hue 200,100,50 gives dark 40,20,61, mid 80,40,40, and a
// motif colour halfway between hue and mid of 140,70,45. The gradient runs dark, mid, dark.
std::vector<uint8_t> ContentArt::CategoryStrip(const CategoryLook& category) const
{
    const int w = 800, h = 600;
    ArtCanvas c(w, h);
    const ArtRgb hue{category.r, category.g, category.b};
    const ArtRgb dark{category.r / 5, category.g / 5, category.b / 5 + 51};
    const ArtRgb mid{category.r * 2 / 5, category.g * 2 / 5, category.b * 2 / 5 + 20};
    c.Gradient(0, 0, w, h, {dark, mid, dark}, true);
    c.Motif(0, 0, w, h, category.motif, 32,
            ArtRgb{(hue.r + mid.r) / 2, (hue.g + mid.g) / 2, (hue.b + mid.b) / 2});
    Off4StripBuilder builder;
    Off4BuildPart part;
    part.channel = cCelChannel;
    part.right = w;
    part.bottom = h;
    part.cel = AddCanvas(builder, c);
    // The single frame takes the number of the 800 x 600 backdrop's first frame.
    builder.AddFrame(cCategoryFrame800, {part}, 0, 0, w, h);
    return builder.Build();
}

// The strip is a single 640 x 480 stage cel in frame 1. The painter's glyph writer is never used
// here, because only Stage is called.
std::vector<uint8_t> ContentArt::PlainStrip() const
{
    ArtPainter painter(m_glyphs);
    ArtCanvas c(640, 480);
    painter.Stage(c, 0, 0, 640, 480);
    Off4StripBuilder builder;
    Off4BuildPart part;
    part.channel = cCelChannel;
    part.right = 640;
    part.bottom = 480;
    part.cel = AddCanvas(builder, c);
    part.marker = 4;
    builder.AddFrame(1, {part}, 0, 0, 640, 480);
    return builder.Build();
}

// The scene rows are always taken from art 30000 in layout 800. Play rows become wipe frames that
// only point at the clear cel. Every other row gets one painted picture cel.
std::vector<uint8_t> ContentArt::AdStrip(const std::string& wordmark, int motif, int r, int g, int b) const
{
    const std::vector<const ArtContractRow*> scenes = ArtStripRows::Scenes(30000, 800);
    ArtPainter painter(m_glyphs);
    Off4StripBuilder builder;
    const uint8_t clearPixel = 0, clearMask = 0;
    const int clearCel = builder.AddCel(&clearPixel, &clearMask, 1, 1);
    for (const ArtContractRow* s : scenes)
    {
        const int w = s->right - s->left, h = s->bottom - s->top;
        if (s->kind == eArtPlay)
        {
            // A wipe: only its parts' rectangles count, each frame uncovering more of the screen.
            const int frames = std::max<int>(1, s->frames);
            for (int f = 0; f < frames; ++f)
            {
                std::vector<Off4BuildPart> parts;
                Off4BuildPart part;
                part.cel = clearCel;
                if (s->scene == 1)
                {
                    // Blinds: twelve bands, each open a little further every frame.
                    const int bands = 12, band = (h + bands - 1) / bands;
                    const int open = band * (f + 1) / frames;
                    for (int i = 0; i < bands; ++i)
                    {
                        part.channel = ArtStripRows::cCelChannel + i;
                        part.left = 0;
                        part.right = w;
                        part.top = i * band;
                        part.bottom = std::min(h, i * band + open);
                        parts.push_back(part);
                    }
                }
                else
                {
                    // A box growing from the centre to the whole screen.
                    part.channel = ArtStripRows::cCelChannel;
                    // Example: w 800 and 10 frames give left 400 - 800*1/20 = 360 and right 440 at
                    // frame 0, and left 0 and right 800 at frame 9.
                    part.left = w / 2 - w * (f + 1) / (2 * frames);
                    part.right = w - part.left;
                    part.top = h / 2 - h * (f + 1) / (2 * frames);
                    part.bottom = h - part.top;
                    parts.push_back(part);
                }
                // The frame's rectangle is its parts' bounds; parts lie relative to its top-left.
                int left = w, top = h, right = 0, bottom = 0;
                for (const Off4BuildPart& p : parts)
                {
                    left = std::min(left, p.left);
                    top = std::min(top, p.top);
                    right = std::max(right, p.right);
                    bottom = std::max(bottom, p.bottom);
                }
                for (Off4BuildPart& p : parts)
                {
                    p.left -= left;
                    p.right -= left;
                    p.top -= top;
                    p.bottom -= top;
                }
                // Frame numbers run on from the scene's number, one per wipe step. The rectangle
                // goes back to screen coordinates by adding the scene's top-left.
                builder.AddFrame(s->scene + f, parts, s->left + left, s->top + top, s->left + right,
                                 s->top + bottom);
            }
            continue;
        }
        ArtCanvas c(w, h);
        // Example: h 600 puts the hue-rimmed panel at y 150 to 375, with a wordmark at most 100
        // pixels high inside it, and the notice band from y 500 to 600.
        const ArtRgb hue{r, g, b}, dark{r / 4, g / 4, b / 4 + 40};
        c.Gradient(0, 0, w, h, {dark, ArtRgb{r / 2, g / 2, b / 2}, dark}, true);
        c.Motif(0, 0, w, h, motif, 40, ArtRgb{(r + dark.r) / 2, (g + dark.g) / 2, (b + dark.b) / 2});
        c.Panel(w / 8, h / 4, w - w / 8, h / 2 + h / 8, ArtPainter::cDusk, ArtPainter::cDeepNavy, 6, &hue);
        painter.Wordmark(c, wordmark, w / 8, h / 4, w - w / 8, h / 2 + h / 8, h / 6);
        // The notice band along the bottom.
        c.Panel(0, h - h / 6, w, h, ArtPainter::cDusk, ArtPainter::cDeepNavy, 6, &hue);
        const int cel = AddCanvas(builder, c);
        Off4BuildPart part;
        part.channel = ArtStripRows::cCelChannel;
        part.right = w;
        part.bottom = h;
        part.cel = cel;
        // As with Scenes above, the parts are built for layout 800.
        ArtStripRows::AddFrames(builder, *s, ArtStripRows::Parts(part, *s, 800), s->left, s->top, s->right,
                                s->bottom);
    }
    return builder.Build();
}
