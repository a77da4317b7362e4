// Builds SRF images: resources grouped by type in a big-endian directory, their bytes after it.
// The output depends only on what was added, in the order it was added (byte-for-byte deterministic).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class SrfWriter
{
public:
    using Bytes = std::vector<uint8_t>;

    // version 1 ("srf1") or 2 ("srf2").
    explicit SrfWriter(int version = 1);
    int Version() const { return m_version; }

    // Consecutive resources of one type share a directory group; a type that comes back after another
    // type opens a new group.
    void Add(uint32_t type, int32_t id, Bytes data);
    // Version 2 only: a stored form whose loaded size differs from its bytes on disk (method byte first).
    void AddStored(uint32_t type, int32_t id, uint32_t loadedSize, Bytes stored);
    // The file's version text as resource 'Ver ' 1, NUL-terminated.
    void AddVersionText(const std::string& text);
    size_t Count() const { return m_items.size(); }
    // Whether a resource of this type and ID was added already.
    bool Has(uint32_t type, int32_t id) const;

    // The whole image; empty (with the reason in error) when it cannot be represented.
    Bytes Build(std::string* error = nullptr) const;
    bool WriteFile(const std::string& path, std::string& error) const;

private:
    struct Item
    {
        uint32_t type;
        int32_t id;
        uint32_t loadedSize;
        Bytes bytes;
    };
    int m_version;
    std::vector<Item> m_items;
};

// Four characters (the first is the most significant byte) as a type code; false unless exactly four.
bool SrfTypeFromText(const std::string& text, uint32_t& type);
std::string SrfTypeToText(uint32_t type);
