// The art contract table and its look-ups.
#include "GameClient/Animate/ArtContract.h"
#include <algorithm>
#include <cstring>

namespace
{
const ArtContractRow cRows[] = {
#include "ArtContractScenes.inc"
};
const ArtKerningPair cKerning[] = {
#include "ArtContractKerning.inc"
};

// Whether the layout has rows of its own for this art and scene (they then replace the every-layout rows).
bool HasOwnLayout(int32_t art, int16_t scene, int layout)
{
    // Layout 0 never counts as its own layout, so a request for layout 0 always falls back to the
    // every-layout rows.
    return std::any_of(std::begin(cRows), std::end(cRows), [&](const ArtContractRow& r) {
        return r.art == art && r.scene == scene && r.layout == layout && layout != 0;
    });
}

bool Applies(const ArtContractRow& r, int32_t art, int16_t scene, int layout)
{
    if (r.art != art || r.scene != scene)
        return false;
    // If the contract has rows for art and scene at layout 800, a layout 800 request takes only
    // those rows, while a 640 request with no rows of its own takes the layout 0 rows.
    return HasOwnLayout(art, scene, layout) ? r.layout == layout : r.layout == 0;
}
} // namespace

const ArtContractRow* ArtContract::Rows() { return cRows; }

int ArtContract::Count() { return static_cast<int>(std::size(cRows)); }

const ArtKerningPair* ArtContract::KerningPairs() { return cKerning; }

int ArtContract::KerningCount() { return static_cast<int>(std::size(cKerning)); }

int ArtContract::LayoutFor(int width, int height)
{
    // Both sides must reach a size: 1024 x 700 gives 800, because 700 is under 768 but not under
    // 600.
    if (width >= 1024 && height >= 768)
        return 1024;
    if (width >= 800 && height >= 600)
        return 800;
    return 640;
}

const ArtContractRow* ArtContract::FindScene(int32_t art, int16_t scene, int layout)
{
    // Returns the first matching non-text row in table order.
    for (const ArtContractRow& r : cRows)
        if (r.kind != eArtText && Applies(r, art, scene, layout))
            return &r;
    return nullptr;
}

std::vector<const ArtContractRow*> ArtContract::TextRows(int32_t art, int16_t scene, int layout)
{
    std::vector<const ArtContractRow*> out;
    for (const ArtContractRow& r : cRows)
        if (r.kind == eArtText && Applies(r, art, scene, layout))
            out.push_back(&r);
    return out;
}

int32_t ArtContract::LabelBox(int32_t art, int16_t scene, int layout)
{
    const ArtContractRow* area = FindScene(art, scene, layout);
    // Only an area scene has a label box, and it is the box of its first text row.
    if (!area || area->kind != eArtArea)
        return 0;
    const std::vector<const ArtContractRow*> texts = TextRows(art, scene, layout);
    return texts.empty() ? 0 : texts.front()->box;
}

bool ArtContract::FindStyle(const char* name, int32_t& art, int16_t& normal, int16_t& selected)
{
    // The first matching row sets art and normal, and the next row of the same art sets selected.
    // Rows of the same name under another art are counted but skipped. Selected is written only
    // when such a second row exists or exactly one row matches.
    int found = 0;
    for (const ArtContractRow& r : cRows)
    {
        // A null name matches no row, so the result is false.
        if (r.kind != eArtStyle || !name || std::strcmp(r.name, name) != 0)
            continue;
        if (found == 0)
        {
            art = r.art;
            normal = r.scene;
        }
        else if (r.art == art)
        {
            selected = r.scene;
            return true;
        }
        ++found;
    }
    if (found == 1)
        selected = normal;
    return found > 0;
}

std::vector<int32_t> ArtContract::Arts()
{
    std::vector<int32_t> out;
    // Linear de-duplication keeps each art at the place it first appears in the table.
    for (const ArtContractRow& r : cRows)
        if (std::find(out.begin(), out.end(), r.art) == out.end())
            out.push_back(r.art);
    return out;
}

int ArtContract::Kerning(char left, char right)
{
    const ArtKerningPair* best = nullptr;
    int bestScore = -1;
    for (const ArtKerningPair& k : cKerning)
    {
        const bool l = k.left == left, r = k.right == right;
        if ((!l && k.left != '*') || (!r && k.right != '*'))
            continue;
        // Exact left scores 2 and exact right 1. For the pair A, B, the row (A, '*') scores 2 and
        // beats ('*', B) at 1. On a tie the earlier row stays, because the comparison is strict.
        const int score = (l ? 2 : 0) + (r ? 1 : 0);
        if (score > bestScore)
        {
            best = &k;
            bestScore = score;
        }
    }
    return best ? best->gap : 0;
}
