// Nearest-colour look-ups over the platform palette of the built-in palette.
#include "ContentPalette.h"
#include "XPlat/X/Graphics/xPaletteTable.h"
#include <cmath>
#include <unordered_map>

namespace
{
const xPaletteTable& Table()
{
    static const xPaletteTable sTable;
    return sTable;
}

double Linear(int c)
{
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
} // namespace

uint8_t ContentPalette::Index(int r, int g, int b)
{
    // Art asks for few distinct colours many times over: remember the answers.
    static std::unordered_map<uint32_t, uint8_t> sCache;
    const uint32_t key = (static_cast<uint32_t>(r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
    if (auto hit = sCache.find(key); hit != sCache.end())
        return hit->second;
    const auto& p = Table().Platform();
    int best = 245;
    long bestDistance = -1;
    // Entry 0 is never chosen: it is the transparent value. Lowest index wins ties (deterministic).
    for (int i = 1; i < 256; ++i)
    {
        const long dr = p[i][0] - r, dg = p[i][1] - g, db = p[i][2] - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    sCache[key] = static_cast<uint8_t>(best);
    return static_cast<uint8_t>(best);
}

void ContentPalette::Rgb(uint8_t index, int& r, int& g, int& b)
{
    const auto& p = Table().Platform();
    r = p[index][0];
    g = p[index][1];
    b = p[index][2];
}

double ContentPalette::LuminanceOf(int r, int g, int b)
{
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

double ContentPalette::Luminance(uint8_t index)
{
    int r, g, b;
    Rgb(index, r, g, b);
    return LuminanceOf(r, g, b);
}
