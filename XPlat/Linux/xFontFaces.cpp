// Font faces through FreeType used directly: a registry of faces by family, full and typographic family
// names (no fontconfig), the system faces from a fixed table, sized fonts with their metrics and a cache
// of monochrome glyphs (TrueType interpreter 35, hinted advances, no kerning).
#include "XPlat/X/Graphics/xFont.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ft2build.h>
#include <memory>
#include <string>
#include <vector>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

namespace
{
// The pixel size of the font made by xFontCreateSystem.
constexpr int cSystemFontPixels = 14;
// The largest pixel size CreateFrom accepts.
constexpr int cMaxPixels = 2000;
// The alias given to the DejaVu face in the system table; it is already lower case, so FindFace
// can match it.
const char* const cSystemFaceName = "system";

using Bytes = std::shared_ptr<std::vector<uint8_t>>;

// A registry entry for one face of a file or of memory; data is shared with every font opened from
// it, so a font keeps its bytes even after the entry is erased, and index selects the face within
// a collection.
struct Face
{
    Bytes data;
    long index = 0;
    std::vector<std::string> names; // lower case
    int weight = 400;
    bool italic = false;
    bool system = false;
    std::string source; // the file it came from, if any
};

// The cache entry for one byte: loaded is set before loading, so a failed glyph is not tried
// again; advance is in whole pixels, left and top are FreeType's bitmap offsets, and bits holds
// one bit per pixel, pitch bytes per row.
struct Glyph
{
    bool loaded = false;
    bool drawable = false;
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint8_t> bits;
};

// A sized font; it keeps data because a FreeType memory face reads the caller's buffer for as long
// as the face lives.
struct Font
{
    Bytes data;
    FT_Face face = nullptr;
    bool oblique = false;
    xFontMetrics metrics;
    Glyph glyphs[256];
};

// Created by the first call to Library.
FT_Library sLibrary = nullptr;
std::vector<Face> sFaces;
bool sSystemFacesAdded = false;
// A handle is slot + 1, so 0 is never a valid handle; destroyed fonts leave null slots that
// CreateFrom reuses.
std::vector<std::unique_ptr<Font>> sFonts;

// Windows-1252 bytes 0x80-0x9F (0 where the code page has no character).
const uint16_t cHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x80 to 0x9F go through the table and every other byte stands for itself; a result of 0
// leads to glyph index 0.
uint32_t CodePoint(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? cHighControls[byte - 0x80] : byte; }

FT_Library Library()
{
    if (!sLibrary)
    {
        if (FT_Init_FreeType(&sLibrary) != 0)
        {
            xTrace("ERROR: FreeType could not start.");
            sLibrary = nullptr;
            return nullptr;
        }
        // The TrueType interpreter version is set once, when the library is created, and holds for
        // every face opened afterwards.
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        FT_Property_Set(sLibrary, "truetype", "interpreter-version", &version);
    }
    return sLibrary;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A name record as Latin-1 text (UTF-16BE for Windows and Unicode platforms, bytes otherwise).
std::string NameText(const FT_SfntName& name)
{
    std::string text;
    bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    if (wide)
    {
        // Each pair of bytes is read high byte first; code units above 255 become '?', and an odd
        // trailing byte is ignored.
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2)
        {
            unsigned c = (name.string[i] << 8) | name.string[i + 1];
            text.push_back(c < 256 ? static_cast<char>(c) : '?');
        }
    }
    else
        text.assign(reinterpret_cast<const char*>(name.string), name.string_len);
    return text;
}

void ReadNames(FT_Face face, Face& entry)
{
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i)
    {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0)
            continue;
        if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_FULL_NAME &&
            name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY)
            continue;
        std::string text = Lower(NameText(name));
        // Empty names and names already present are dropped, so a name found in several records is
        // stored once.
        if (!text.empty() && std::find(entry.names.begin(), entry.names.end(), text) == entry.names.end())
            entry.names.push_back(text);
    }
    if (face->family_name)
    {
        std::string family = Lower(face->family_name);
        if (std::find(entry.names.begin(), entry.names.end(), family) == entry.names.end())
            entry.names.push_back(family);
    }
}

// Adds every usable face of the bytes; alias (when given) becomes one more name of each.
int AddFaces(const Bytes& data, const char* alias, bool system)
{
    FT_Library library = Library();
    if (!library || data->empty())
        return 0;
    int added = 0;
    // The count starts at 1 and is replaced by the first face's num_faces; at most 64 faces are
    // scanned, and a face that fails to open ends the scan.
    long faceCount = 1;
    for (long index = 0; index < faceCount && index < 64; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, data->data(), static_cast<FT_Long>(data->size()), index, &face) != 0)
            break;
        faceCount = face->num_faces;
        // Bitmap-only faces are skipped, but the scan goes on to the next index.
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        {
            FT_Done_Face(face);
            continue;
        }
        Face entry;
        entry.data = data;
        entry.index = index;
        entry.system = system;
        entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // The OS/2 weight is used when FreeType gives that table with a version other than 0xFFFF;
        // otherwise only the bold flag decides between 700 and 400.
        if (os2 && os2->version != 0xFFFF)
            entry.weight = os2->usWeightClass;
        else
            entry.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
        ReadNames(face, entry);
        if (alias)
            entry.names.push_back(Lower(alias));
        // Only the bytes and the index are kept; CreateFrom opens the face again.
        FT_Done_Face(face);
        sFaces.push_back(std::move(entry));
        ++added;
    }
    return added;
}

Bytes ReadFile(const char* path)
{
    Bytes data = std::make_shared<std::vector<uint8_t>>();
    // A null path or an unopenable file gives an empty vector, which AddFaces turns into 0 faces.
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data->insert(data->end(), buffer, buffer + n);
    std::fclose(file);
    return data;
}

// The faces installed with the system that stand for the names of the font list.
void AddSystemFaces()
{
    // Runs once per process even when files are missing, so fonts installed later are not seen.
    if (sSystemFacesAdded)
        return;
    sSystemFacesAdded = true;
    struct SystemFace
    {
        const char* alias;
        const char* file;
    };
    const SystemFace table[] = {
        {"Times New Roman", "liberation2/LiberationSerif-Regular.ttf"},
        {"Times New Roman", "liberation2/LiberationSerif-Bold.ttf"},
        {"Times New Roman", "liberation2/LiberationSerif-Italic.ttf"},
        {"Times New Roman", "liberation2/LiberationSerif-BoldItalic.ttf"},
        {"Arial", "liberation2/LiberationSans-Regular.ttf"},
        {"Arial", "liberation2/LiberationSans-Bold.ttf"},
        {"Arial", "liberation2/LiberationSans-Italic.ttf"},
        {"Arial", "liberation2/LiberationSans-BoldItalic.ttf"},
        {"Courier New Bold", "liberation2/LiberationMono-Bold.ttf"},
        {"Courier New Bold", "liberation2/LiberationMono-BoldItalic.ttf"},
        {cSystemFaceName, "dejavu/DejaVuSans-Bold.ttf"},
    };
    for (const SystemFace& f : table)
    {
        std::string path = std::string("/usr/share/fonts/truetype/") + f.file;
        // A missing file is only traced, and the other entries still load.
        if (AddFaces(ReadFile(path.c_str()), f.alias, true) == 0)
            xTrace("Attention: System font file %s is missing.", path.c_str());
    }
}

const Face* FindFace(const char* name, bool italic)
{
    AddSystemFaces();
    std::string wanted = Lower(name ? name : "");
    const Face* best = nullptr;
    // Any match beats none; then a matching italic flag wins; then weight decides.
    auto better = [&](const Face& f) {
        if (!best)
            return true;
        if (f.italic != best->italic)
            return f.italic == italic;
        // The weight closer to 200 wins: of 400 and 700, 400 wins (200 against 500), and a tie
        // keeps the face found first.
        return std::abs(f.weight - 200) < std::abs(best->weight - 200);
    };
    for (const Face& f : sFaces)
        if (std::find(f.names.begin(), f.names.end(), wanted) != f.names.end() && better(f))
            best = &f;
    return best;
}

long Scaled(long units, int ppem, int unitsPerEm)
{
    // lround rounds halves away from zero: 5 units at 16 ppem with 32 units per em give 2.5, which
    // rounds to 3.
    return std::lround(static_cast<double>(units) * ppem / unitsPerEm);
}

void ComputeMetrics(Font& font, int ppem)
{
    FT_Face face = font.face;
    int upem = face->units_per_EM;
    TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long ascender = hhea ? hhea->Ascender : face->ascender;
    long descender = hhea ? hhea->Descender : face->descender;
    long lineGap = hhea ? hhea->Line_Gap : 0;
    long winAscent = ascender, winDescent = -descender;
    if (os2 && os2->version != 0xFFFF)
    {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // The line gap, less the amount by which the OS/2 extents exceed the hhea extents, with 0 as
    // the floor: with ascender 800, descender -200, gap 90, winAscent 900 and winDescent 250, this
    // is 90 - 150, so 0; at 20 ppem and 1000 units, ascent is 18 and descent 5.
    long leading = std::max(0L, lineGap - ((winAscent + winDescent) - (ascender - descender)));
    font.metrics.ascent = static_cast<int>(Scaled(winAscent, ppem, upem));
    font.metrics.descent = static_cast<int>(Scaled(winDescent, ppem, upem));
    font.metrics.leading = static_cast<int>(Scaled(leading, ppem, upem));
}

int CreateFrom(const Face& entry, int pixelSize, bool oblique)
{
    FT_Library library = Library();
    // Sizes outside 1 to cMaxPixels give handle 0.
    if (!library || pixelSize <= 0 || pixelSize > cMaxPixels)
        return 0;
    auto font = std::make_unique<Font>();
    font->data = entry.data;
    if (FT_New_Memory_Face(library, entry.data->data(), static_cast<FT_Long>(entry.data->size()), entry.index,
                           &font->face) != 0)
        return 0;
    if (font->face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        FT_Done_Face(font->face);
        return 0;
    }
    // A Unicode charmap is preferred; otherwise the first charmap is used, which LoadGlyph's
    // symbol fallback relies on.
    if (FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) != 0 && font->face->num_charmaps > 0)
        FT_Set_Charmap(font->face, font->face->charmaps[0]);
    font->oblique = oblique;
    ComputeMetrics(*font, pixelSize);
    // The first empty slot is reused before the list grows.
    for (size_t i = 0; i < sFonts.size(); ++i)
        if (!sFonts[i])
        {
            sFonts[i] = std::move(font);
            return static_cast<int>(i) + 1;
        }
    sFonts.push_back(std::move(font));
    return static_cast<int>(sFonts.size());
}

Font* Get(int handle)
{
    // A destroyed slot holds null, so its old handle gives null here too.
    if (handle < 1 || handle > static_cast<int>(sFonts.size()))
        return nullptr;
    return sFonts[static_cast<size_t>(handle) - 1].get();
}

const Glyph& LoadGlyph(Font& font, uint8_t byte)
{
    Glyph& g = font.glyphs[byte];
    if (g.loaded)
        return g;
    g.loaded = true;
    FT_Face face = font.face;
    uint32_t cp = CodePoint(byte);
    // Byte 0 and the bytes the table maps to 0 load glyph index 0.
    FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
    if (!index && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face, 0xF000 + byte);
    // A failed load or render leaves the glyph cached with advance 0 and not drawable.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    if (font.oblique && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        // The slant of an oblique face: x += y * 0.21.
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    // The advance is in 26.6 fixed point and rounds to the nearest pixel: 672 gives (672 + 32) >>
    // 6 = 11.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // Blank glyphs such as a space keep their advance but are not drawable.
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.rows == 0 || bm.width == 0 || !bm.buffer)
    {
        g.drawable = false;
        return g;
    }
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    // Only (width + 7) / 8 bytes of each row are copied, whatever FreeType's row stride is; a
    // negative pitch makes the row order flip as they are copied.
    g.pitch = (g.width + 7) / 8;
    g.bits.resize(static_cast<size_t>(g.pitch) * static_cast<size_t>(g.height));
    for (int y = 0; y < g.height; ++y)
    {
        const uint8_t* src = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch
                                           : bm.buffer + static_cast<ptrdiff_t>(g.height - 1 - y) * -bm.pitch;
        std::copy(src, src + g.pitch, g.bits.begin() + static_cast<ptrdiff_t>(y) * g.pitch);
    }
    g.drawable = true;
    return g;
}
} // namespace

int xFontRegisterFile(const char* path)
{
    int added = AddFaces(ReadFile(path), nullptr, false);
    if (!added)
        xTrace("ERROR: Font file %s has no usable face.", path ? path : "(none)");
    // The added faces are the last ones in sFaces, so only they get the path.
    for (size_t i = sFaces.size() - static_cast<size_t>(added); i < sFaces.size(); ++i)
        sFaces[i].source = path;
    return added;
}

void xFontUnregisterFile(const char* path)
{
    if (!path)
        return;
    // System faces are never removed; fonts already made from a removed face keep working through
    // their shared bytes.
    sFaces.erase(std::remove_if(sFaces.begin(), sFaces.end(),
                                [&](const Face& f) { return !f.system && f.source == path; }),
                 sFaces.end());
}

int xFontRegisterMemory(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return 0;
    // The bytes are copied, so the caller may free its buffer after the call.
    return AddFaces(std::make_shared<std::vector<uint8_t>>(data, data + size), nullptr, false);
}

void xFontResetRegistry()
{
    sFaces.erase(std::remove_if(sFaces.begin(), sFaces.end(), [](const Face& f) { return !f.system; }),
                 sFaces.end());
}

int xFontAddedFaceCount()
{
    return static_cast<int>(
        std::count_if(sFaces.begin(), sFaces.end(), [](const Face& f) { return !f.system; }));
}

const char* xFontAddedFaceName(int index)
{
    // The index counts only faces that are not system faces; the name returned is the first one
    // stored, and an index out of range gives null.
    for (const Face& f : sFaces)
        if (!f.system && index-- == 0)
            return f.names.empty() ? "" : f.names.front().c_str();
    return nullptr;
}

int xFontCreate(const char* faceName, int pixelSize, bool italic)
{
    const Face* face = FindFace(faceName, italic);
    if (!face)
        return 0;
    // A slant is applied only when italic is asked for and the best face is upright.
    return CreateFrom(*face, pixelSize, italic && !face->italic);
}

int xFontCreateSystem() { return xFontCreate(cSystemFaceName, cSystemFontPixels, false); }

void xFontDestroy(int handle)
{
    Font* font = Get(handle);
    if (!font)
        return;
    FT_Done_Face(font->face);
    // The handle stays invalid until CreateFrom reuses the slot.
    sFonts[static_cast<size_t>(handle) - 1].reset();
}

bool xFontGetMetrics(int handle, xFontMetrics* metrics)
{
    Font* font = Get(handle);
    if (!font || !metrics)
        return false;
    *metrics = font->metrics;
    return true;
}

int xFontAdvance(int handle, uint8_t byte)
{
    Font* font = Get(handle);
    return font ? LoadGlyph(*font, byte).advance : 0;
}

int xFontDrawByte(int handle, uint8_t byte, uint8_t* const* rows, const xRect& clip, int x, int y,
                  uint8_t colorIndex)
{
    Font* font = Get(handle);
    if (!font)
        return 0;
    const Glyph& g = LoadGlyph(*font, byte);
    if (!g.drawable || !rows || clip.IsEmpty())
        return g.advance;
    // y is the baseline: with a glyph top of 10 and y of 20, the first row is drawn at 20 - 10 =
    // 10.
    const int left = x + g.left, top = y - g.top;
    for (int row = 0; row < g.height; ++row)
    {
        int py = top + row;
        // The clip's right and bottom edges are exclusive; rows must have an entry for every row
        // inside the clip.
        if (py < clip.top || py >= clip.bottom)
            continue;
        const uint8_t* bits = g.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(g.pitch);
        uint8_t* out = rows[py];
        for (int col = 0; col < g.width; ++col)
        {
            int px = left + col;
            if (px < clip.left || px >= clip.right)
                continue;
            // Bits are read high bit first; set bits write colorIndex, and clear bits leave the
            // pixel as it was.
            if (bits[col >> 3] & (0x80 >> (col & 7)))
                out[px] = colorIndex;
        }
    }
    return g.advance;
}
