// SRF image builder: header, directory of type groups, resource bytes each padded to a 4-byte boundary.
#include "SrfWriter.h"
#include <cstdio>
#include <set>
#include <utility>

namespace
{
constexpr uint32_t cMaxDirectorySize = 0xFFFC;
constexpr uint32_t cHeaderSize = 12;
constexpr uint32_t cVersionType = 0x56657220; // 'Ver '

// Big-endian: 0x01020304 is appended as the bytes 01 02 03 04.
void Put32(SrfWriter::Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Set32 overwrites four bytes already in out, so at + 3 must lie inside it.
void Set32(SrfWriter::Bytes& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

SrfWriter::Bytes Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return {};
}
} // namespace

bool SrfTypeFromText(const std::string& text, uint32_t& type)
{
    if (text.size() != 4)
        return false;
    type = 0;
    // The first character lands in the top byte, so "abcd" becomes 0x61626364; SrfTypeToText
    // reverses this.
    for (unsigned char c : text)
        type = (type << 8) | c;
    return true;
}

std::string SrfTypeToText(uint32_t type)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((type >> shift) & 0xFF);
    return text;
}

SrfWriter::SrfWriter(int version) : m_version(version) {}

void SrfWriter::Add(uint32_t type, int32_t id, Bytes data)
{
    // A plain resource loads to exactly its bytes, so its loaded size is its byte count. Build
    // requires this equality for version 1.
    uint32_t size = static_cast<uint32_t>(data.size());
    m_items.push_back(Item{type, id, size, std::move(data)});
}

void SrfWriter::AddStored(uint32_t type, int32_t id, uint32_t loadedSize, Bytes stored)
{
    m_items.push_back(Item{type, id, loadedSize, std::move(stored)});
}

void SrfWriter::AddVersionText(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    Add(cVersionType, 1, std::move(bytes));
}

bool SrfWriter::Has(uint32_t type, int32_t id) const
{
    for (const Item& item : m_items)
        if (item.type == type && item.id == id)
            return true;
    return false;
}

SrfWriter::Bytes SrfWriter::Build(std::string* error) const
{
    // The version is checked here and not in the constructor, so any version can be stored and
    // only Build rejects it.
    if (m_version != 1 && m_version != 2)
        return Fail(error, "the version must be 1 or 2");
    const uint32_t entryWords = m_version == 2 ? 4 : 3;

    // Groups: runs of consecutive resources of one type.
    std::vector<std::pair<size_t, size_t>> groups; // first item, count
    std::set<std::pair<uint32_t, int32_t>> seen;
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const Item& item = m_items[i];
        // Add does not check for duplicates, so Build checks them here. The manifest reader also
        // checks with Has before adding.
        if (!seen.insert({item.type, item.id}).second)
            return Fail(error, "resource '" + SrfTypeToText(item.type) + "' " + std::to_string(item.id) +
                                   " is given twice");
        if (m_version == 1 && item.loadedSize != item.bytes.size())
            return Fail(error, "stored forms need version 2");
        if (item.bytes.size() > 0xFFFFFFFFu)
            return Fail(error, "a resource is larger than 4 GB");
        // Only the last group can grow, so the types A, A, B, A make three groups. A group is also
        // closed at 0xFFFF items, and the next item of that type opens a new one.
        if (!groups.empty() && m_items[groups.back().first].type == item.type &&
            groups.back().second < 0xFFFF)
            ++groups.back().second;
        else
            groups.push_back({i, 1});
    }
    // Each group takes two words (type and count) and each item takes entryWords. For example,
    // version 2 with two groups and three items gives 4 * (4 + 12) = 64 bytes.
    uint64_t dirSize = 4ull * (groups.size() * 2 + m_items.size() * entryWords);
    if (dirSize >= cMaxDirectorySize)
        return Fail(error, "too many resources for one directory");

    uint64_t total = cHeaderSize + dirSize;
    std::vector<uint32_t> offsets;
    for (const Item& item : m_items)
    {
        // Offsets count from the start of the image. The first item starts at 12 + dirSize, and
        // each item takes its size rounded up to four, so a 5-byte item advances the next offset
        // by 8.
        offsets.push_back(static_cast<uint32_t>(total));
        total += (item.bytes.size() + 3) & ~size_t(3);
        if (total > 0xFFFFFFFFull)
            return Fail(error, "the file would be larger than 4 GB");
    }

    Bytes out;
    out.reserve(static_cast<size_t>(total));
    // Header: the magic, the total size, then the directory size in bytes.
    Put32(out, m_version == 2 ? 0x73726632 : 0x73726631); // "srf2" / "srf1"
    Put32(out, static_cast<uint32_t>(total));
    Put32(out, static_cast<uint32_t>(dirSize));
    for (const auto& [first, count] : groups)
    {
        Put32(out, m_items[first].type);
        Put32(out, static_cast<uint32_t>(count));
        for (size_t i = first; i < first + count; ++i)
        {
            const Item& item = m_items[i];
            Put32(out, static_cast<uint32_t>(item.id));
            Put32(out, offsets[i]);
            Put32(out, item.loadedSize);
            if (m_version == 2)
                Put32(out, static_cast<uint32_t>(item.bytes.size()));
        }
    }
    for (const Item& item : m_items)
    {
        out.insert(out.end(), item.bytes.begin(), item.bytes.end());
        // Padding with zeros keeps each item at the offset computed above.
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    // Rewrites the total-size field with the number of bytes actually produced.
    Set32(out, 4, static_cast<uint32_t>(out.size()));
    return out;
}

bool SrfWriter::WriteFile(const std::string& path, std::string& error) const
{
    Bytes image = Build(&error);
    // A built image always holds at least the 12-byte header, so an empty one means Build failed
    // and error holds why.
    if (image.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        error = "cannot create " + path;
        return false;
    }
    bool ok = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    // fclose runs even when fwrite wrote too little, and a failed close also fails the write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        error = "cannot write " + path;
    return ok;
}
