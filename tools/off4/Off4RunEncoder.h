// Encodes an 8-bit picture with a transparency mask as skip/copy runs (runs continue over row ends).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Off4RunEncoder
{
public:
    // mask[i] != 0 marks pixel i visible (null: every pixel). A visible pixel of index 0 is refused
    // (error set, empty result) unless allowZero.
    static std::vector<uint8_t> Encode(const uint8_t* pixels, const uint8_t* mask, int width, int height,
                                       bool allowZero, std::string* error);
};
