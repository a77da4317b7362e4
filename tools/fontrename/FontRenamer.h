// Renames a TrueType font: rewrites its name table on every platform (family, subfamily, full and
// PostScript names, typographic family and subfamily when asked; other records that name the old family
// are rewritten or dropped) and its OS/2 weight, then recomputes every checksum.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FontNames
{
    std::string family;        // ID 1 and 4
    std::string subfamily;     // ID 2
    std::string postScript;    // ID 6 (and the unique ID 3)
    std::string typoFamily;    // ID 16, none when empty
    std::string typoSubfamily; // ID 17, none when empty
    uint16_t weight = 400;
};

class FontRenamer
{
public:
    // False (with the reason) when the input is not a TrueType font it can rewrite.
    static bool Rename(const std::vector<uint8_t>& in, const FontNames& names, std::vector<uint8_t>& out,
                       std::string* error);
};
