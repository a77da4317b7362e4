// LZ77 encoder for the LZB cel stream: three plain bytes, then groups of a flag byte and eight items
// (literal, or a match within the last 4095 bytes: 3-17 bytes in two, 18-273 bytes in three, the long
// form only at distance >= 4), ended by the match word 0x1000 and eight zero bytes. Deterministic.
#pragma once
#include <cstdint>
#include <vector>

class Off4LZBEncoder
{
public:
    static std::vector<uint8_t> Encode(const std::vector<uint8_t>& data);
};
