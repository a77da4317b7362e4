/*
 * Renames a TrueType font in memory. The input's table directory is read into copies of each
 * table, the name table is rebuilt with the given names on every platform, encoding and language
 * that had a family name, the OS/2 weight is set and the head checksum adjustment zeroed. The font
 * is then written afresh with its directory sorted by tag, each table padded to 4 bytes and every
 * checksum and the adjustment recomputed. Last, FreeType must open the result from memory;
 * otherwise out is emptied and the call fails.
 */
#include "FontRenamer.h"
#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <map>

namespace
{
uint16_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    // Font data is big-endian: bytes 01 02 read as 0x0102.
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return (static_cast<uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}
void Append16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
uint32_t Checksum(const std::vector<uint8_t>& b, size_t at, size_t length)
{
    uint32_t sum = 0;
    // Sums big-endian 32-bit words, zero-padding the last; e.g. the five bytes 01 02 03 04 05 give
    // 0x01020304 + 0x05000000, wrapping in 32 bits.
    for (size_t i = 0; i < length; i += 4)
    {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < length ? b[at + i + k] : 0);
        sum += word;
    }
    return sum;
}

struct NameRecord
{
    uint16_t platform, encoding, language, id;
    std::vector<uint8_t> bytes;
};

// Platforms 0 and 3 store names as 16-bit units; the others are taken one byte per character.
bool IsUtf16(uint16_t platform) { return platform == 0 || platform == 3; }

std::vector<uint8_t> Encode(const std::string& text, uint16_t platform)
{
    std::vector<uint8_t> out;
    for (unsigned char c : text)
    {
        // Each byte becomes one 16-bit unit with a zero high byte, so only single-byte characters
        // keep their meaning.
        if (IsUtf16(platform))
            out.push_back(0);
        out.push_back(c);
    }
    return out;
}

std::string Decode(const std::vector<uint8_t>& bytes, uint16_t platform)
{
    std::string text;
    if (IsUtf16(platform))
    {
        // Any unit above 255 reads as '?', and an odd trailing byte is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text.push_back(bytes[i] == 0 ? static_cast<char>(bytes[i + 1]) : '?');
    }
    else
        text.assign(bytes.begin(), bytes.end());
    return text;
}

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}
} // namespace

bool FontRenamer::Rename(const std::vector<uint8_t>& in, const FontNames& names, std::vector<uint8_t>& out,
                         std::string* error)
{
    out.clear();
    if (in.size() < 12)
        return Fail(error, "shorter than a font header");
    const uint32_t version = Get32(in, 0);
    if (version != 0x00010000 && version != 0x74727565)
        return Fail(error, "not a TrueType font");
    const uint16_t numTables = Get16(in, 4);
    // A font with more than 64 tables, or a directory running past the end, is refused.
    if (numTables == 0 || numTables > 64 || 12 + 16 * static_cast<size_t>(numTables) > in.size())
        return Fail(error, "bad table directory");
    struct Table
    {
        uint32_t tag;
        std::vector<uint8_t> data;
    };
    std::vector<Table> tables;
    for (int i = 0; i < numTables; ++i)
    {
        const size_t at = 12 + 16 * static_cast<size_t>(i);
        const uint32_t offset = Get32(in, at + 8), length = Get32(in, at + 12);
        // Compared by subtraction so that offset + length cannot overflow.
        if (offset > in.size() || length > in.size() - offset)
            return Fail(error, "table outside the file");
        // The tables are copied, so edits leave in untouched and out can be laid out afresh.
        tables.push_back(
            {Get32(in, at), std::vector<uint8_t>(in.begin() + offset, in.begin() + offset + length)});
    }
    auto find = [&](const char* tag) -> std::vector<uint8_t>* {
        // Packs the four tag characters big-endian, to compare with the directory's tags.
        const uint32_t t = (static_cast<uint32_t>(tag[0]) << 24) | (tag[1] << 16) | (tag[2] << 8) | tag[3];
        for (Table& table : tables)
            if (table.tag == t)
                return &table.data;
        return nullptr;
    };
    std::vector<uint8_t>* name = find("name");
    std::vector<uint8_t>* os2 = find("OS/2");
    std::vector<uint8_t>* head = find("head");
    if (!name || !os2 || !head || name->size() < 6 || os2->size() < 6 || head->size() < 12)
        return Fail(error, "missing name, OS/2 or head table");

    // Read the name records.
    const std::vector<uint8_t>& n = *name;
    const uint16_t count = Get16(n, 2), storage = Get16(n, 4);
    // The records are 12 bytes each after a 6-byte header, and storage is the offset of their
    // strings within the table.
    if (6 + 12 * static_cast<size_t>(count) > n.size() || storage > n.size())
        return Fail(error, "bad name table");
    std::vector<NameRecord> records;
    for (int i = 0; i < count; ++i)
    {
        const size_t at = 6 + 12 * static_cast<size_t>(i);
        const uint16_t length = Get16(n, at + 8), offset = Get16(n, at + 10);
        if (static_cast<size_t>(storage) + offset + length > n.size())
            return Fail(error, "name string outside its table");
        const auto from = n.begin() + storage + offset;
        records.push_back({Get16(n, at), Get16(n, at + 2), Get16(n, at + 4), Get16(n, at + 6),
                           std::vector<uint8_t>(from, from + length)});
    }
    std::string oldFamily;
    // The first id 1 record in table order gives the old family name, whose mentions are dropped
    // below.
    for (const NameRecord& r : records)
        if (r.id == 1 && oldFamily.empty())
            oldFamily = Decode(r.bytes, r.platform);
    if (oldFamily.empty())
        return Fail(error, "no family name");

    // Rewrite: the names we set on every platform that had a family name, the rest kept unless it
    // names the old family.
    std::map<uint16_t, std::string> ours = {{1, names.family},
                                            {2, names.subfamily},
                                            {3, names.postScript},
                                            {4, names.family},
                                            {6, names.postScript}};
    if (!names.typoFamily.empty())
        ours[16] = names.typoFamily;
    if (!names.typoSubfamily.empty())
        ours[17] = names.typoSubfamily;
    std::vector<NameRecord> rewritten;
    for (const NameRecord& r : records)
    {
        // Every id 1 record yields a full set of the new names in its own platform, encoding and
        // language; e.g. family records on two platforms give at least ten records.
        if (r.id == 1)
            for (const auto& [id, text] : ours)
                rewritten.push_back({r.platform, r.encoding, r.language, id, Encode(text, r.platform)});
        // The old records of the ids being set are dropped, and ids 16 and 17 are dropped even
        // when no typographic name is given.
        if (ours.count(r.id) || r.id == 16 || r.id == 17)
            continue;
        // Any other record that mentions the old family is dropped as well.
        if (Decode(r.bytes, r.platform).find(oldFamily) != std::string::npos)
            continue;
        rewritten.push_back(r);
    }
    // Sorted by platform, encoding, language and id, the order the name table requires.
    std::sort(rewritten.begin(), rewritten.end(), [](const NameRecord& a, const NameRecord& b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) <
               std::tie(b.platform, b.encoding, b.language, b.id);
    });
    std::vector<uint8_t> table;
    Append16(table, 0);
    Append16(table, static_cast<uint32_t>(rewritten.size()));
    Append16(table, static_cast<uint32_t>(6 + 12 * rewritten.size()));
    std::vector<uint8_t> strings;
    for (const NameRecord& r : rewritten)
    {
        // String offsets are 16-bit, so all strings together must stay within 65,535 bytes.
        if (strings.size() + r.bytes.size() > 0xFFFF)
            return Fail(error, "names too long");
        Append16(table, r.platform);
        Append16(table, r.encoding);
        Append16(table, r.language);
        Append16(table, r.id);
        Append16(table, static_cast<uint32_t>(r.bytes.size()));
        Append16(table, static_cast<uint32_t>(strings.size()));
        strings.insert(strings.end(), r.bytes.begin(), r.bytes.end());
    }
    table.insert(table.end(), strings.begin(), strings.end());
    *name = table;
    // OS/2 offset 4 holds the weight class; head offset 8 is the checksum adjustment, zeroed so
    // that the head table's own checksum is taken with it at 0.
    Put16(*os2, 4, names.weight);
    Put32(*head, 8, 0);

    // Write the font: the directory in tag order, tables 4-byte aligned, every checksum recomputed.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    // power is the largest power of two not above the table count; e.g. 10 tables give power 8,
    // log 3, a search range of 128 and a range shift of 32.
    uint16_t power = 1, log = 0;
    while (power * 2 <= tables.size())
        power = static_cast<uint16_t>(power * 2), ++log;
    out.assign(12 + 16 * tables.size(), 0);
    Put32(out, 0, version);
    Put16(out, 4, static_cast<uint32_t>(tables.size()));
    Put16(out, 6, power * 16u);
    Put16(out, 8, log);
    Put16(out, 10, static_cast<uint32_t>(tables.size() * 16 - power * 16u));
    size_t headAt = 0;
    for (size_t i = 0; i < tables.size(); ++i)
    {
        const size_t at = out.size();
        out.insert(out.end(), tables[i].data.begin(), tables[i].data.end());
        while (out.size() % 4)
            out.push_back(0);
        const size_t dir = 12 + 16 * i;
        Put32(out, dir, tables[i].tag);
        // The checksum covers the table's own length; the padding zeros would add nothing to it.
        Put32(out, dir + 4, Checksum(out, at, tables[i].data.size()));
        Put32(out, dir + 8, static_cast<uint32_t>(at));
        Put32(out, dir + 12, static_cast<uint32_t>(tables[i].data.size()));
        if (tables[i].tag == 0x68656164) // 'head'
            headAt = at;
    }
    // The whole-file sum, taken with the adjustment still 0, sets the adjustment so the whole file
    // sums to 0xB1B0AFBA.
    Put32(out, headAt + 8, 0xB1B0AFBAu - Checksum(out, 0, out.size()));
    // What we write must be a font FreeType opens.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool opens = FT_Init_FreeType(&library) == 0 &&
                 FT_New_Memory_Face(library, out.data(), static_cast<FT_Long>(out.size()), 0, &face) == 0;
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
    if (!opens)
    {
        out.clear();
        return Fail(error, "the renamed font does not open");
    }
    return true;
}
