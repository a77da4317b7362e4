// The font files the build makes with our renamer: names and weights as FreeType reads them, checksums,
// "Quor" choosing the regular file, and damaged input refused.
#include "FontRenamer.h"
#include "XPlat/X/Graphics/xFont.h"
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
// The whole file is read as bytes, and a missing file gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ReadBack
{
    std::map<std::pair<int, int>, std::string> names; // (platform, id) -> text
    int weight = 0;
    bool opened = false;
};

// FreeType parses the bytes from memory. If the face fails to open, opened stays false with no
// names and weight 0.
ReadBack Read(const std::vector<uint8_t>& bytes)
{
    ReadBack r;
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0)
    {
        r.opened = true;
        for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i)
        {
            FT_SfntName n;
            FT_Get_Sfnt_Name(face, i, &n);
            std::string text;
            // Platforms 0 and 3 store names as big-endian UTF-16, so starting at byte 1 and
            // stepping by 2 keeps the low byte of each code unit, which is enough for ASCII names.
            // Platform 1 uses one byte per character.
            const bool wide = n.platform_id == 0 || n.platform_id == 3;
            for (FT_UInt k = wide ? 1 : 0; k < n.string_len; k += wide ? 2 : 1)
                text.push_back(static_cast<char>(n.string[k]));
            // If a name id repeats under one platform, for example in another language, the later
            // entry overwrites the earlier one.
            r.names[{n.platform_id, n.name_id}] = text;
        }
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // The weight comes from the OS/2 table's usWeightClass and is 0 when the table is absent.
        r.weight = os2 ? os2->usWeightClass : 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return r;
}

// The file is summed as big-endian 32-bit words with wraparound, and a final partial word is
// padded with zero bytes. For example, the bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 =
// 0x06020304.
uint32_t WholeSum(const std::vector<uint8_t>& b)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < b.size(); i += 4)
        sum += (static_cast<uint32_t>(b[i]) << 24) | (i + 1 < b.size() ? b[i + 1] << 16 : 0) |
               (i + 2 < b.size() ? b[i + 2] << 8 : 0) | (i + 3 < b.size() ? b[i + 3] : 0);
    return sum;
}
} // namespace

TEST(FontFiles, TheBuildMakesTheRenamedPair)
{
    const std::vector<uint8_t> regular = ReadFile(QUOR_FONT_DIR "/Quor____.ttf");
    const std::vector<uint8_t> semibold = ReadFile(QUOR_FONT_DIR "/Quorsb__.ttf");
    const ReadBack r = Read(regular), s = Read(semibold);
    ASSERT_TRUE(r.opened);
    ASSERT_TRUE(s.opened);
    // The Mac (1) and Windows (3) platforms are both checked for name ids 1 family, 2 subfamily, 4
    // full name, 6 PostScript name and 16/17 typographic family and subfamily. The semibold file
    // keeps legacy family "Quor SemiBold" with subfamily Regular and puts "Quor" only in id 16.
    for (int platform : {1, 3})
    {
        EXPECT_EQ(r.names.at({platform, 1}), "Quor");
        EXPECT_EQ(r.names.at({platform, 2}), "Regular");
        EXPECT_EQ(r.names.at({platform, 4}), "Quor");
        EXPECT_EQ(r.names.at({platform, 6}), "Quor-Regular");
        EXPECT_EQ(r.names.count({platform, 16}), 0u);
        EXPECT_EQ(s.names.at({platform, 1}), "Quor SemiBold");
        EXPECT_EQ(s.names.at({platform, 2}), "Regular");
        EXPECT_EQ(s.names.at({platform, 4}), "Quor SemiBold");
        EXPECT_EQ(s.names.at({platform, 6}), "Quor-SemiBold");
        EXPECT_EQ(s.names.at({platform, 16}), "Quor");
        EXPECT_EQ(s.names.at({platform, 17}), "SemiBold");
    }
    // No name entry in either file may still contain "DejaVu Sans".
    for (const ReadBack* f : {&r, &s})
        for (const auto& [key, text] : f->names)
            EXPECT_EQ(text.find("DejaVu Sans"), std::string::npos) << "name " << key.second;
    EXPECT_EQ(r.weight, 400);
    EXPECT_EQ(s.weight, 600);
    // Both files must give this same whole-file total.
    EXPECT_EQ(WholeSum(regular), 0xB1B0AFBAu);
    EXPECT_EQ(WholeSum(semibold), 0xB1B0AFBAu);

    // "Quor" takes the regular file even with the semibold one (typographic family "Quor") beside it.
    xFontResetRegistry();
    // The semibold file is registered first, so the lookup of "Quor" cannot succeed merely by
    // taking the first file registered. The wider 'W' of the semibold face shows that the two
    // names opened different files.
    ASSERT_GT(xFontRegisterFile(QUOR_FONT_DIR "/Quorsb__.ttf"), 0);
    ASSERT_GT(xFontRegisterFile(QUOR_FONT_DIR "/Quor____.ttf"), 0);
    const int quor = xFontCreate("Quor", 40, false), bold = xFontCreate("Quor SemiBold", 40, false);
    ASSERT_NE(quor, 0);
    ASSERT_NE(bold, 0);
    EXPECT_LT(xFontAdvance(quor, 'W'), xFontAdvance(bold, 'W'));
    xFontDestroy(quor);
    xFontDestroy(bold);
    xFontResetRegistry();
}

TEST(FontFiles, DamagedInputIsRefused)
{
    const std::vector<uint8_t> sans = ReadFile(QUOR_FONT_DIR "/Quor____.ttf");
    const FontNames names = {"Quor", "Regular", "Quor-Regular", "", "", 400};
    std::vector<uint8_t> out;
    // The cases are an empty input, cuts at 11 and 300 bytes, half the file, and 40 bytes of 'x'.
    // Each must be refused with a non-empty reason.
    const std::vector<uint8_t> cases[] = {
        {},
        std::vector<uint8_t>(sans.begin(), sans.begin() + 11),
        std::vector<uint8_t>(sans.begin(), sans.begin() + 300),
        std::vector<uint8_t>(sans.begin(), sans.begin() + static_cast<long>(sans.size() / 2)),
        std::vector<uint8_t>(40, 'x'),
    };
    for (const std::vector<uint8_t>& input : cases)
    {
        std::string why;
        EXPECT_FALSE(FontRenamer::Rename(input, names, out, &why)) << input.size();
        EXPECT_FALSE(why.empty());
    }
}
