// Reads the language filter resource: a stored checksum and the count N of encoded bytes (both 32-bit
// little-endian), then N encoded bytes of text, one pattern a line. Nothing in the resource is trusted:
// N must fit the resource, lines are bounded, and the checksum must match.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FilterResource
{
public:
    static constexpr size_t cHeaderSize = 8;
    static constexpr size_t cMaxLineLength = 512;

    enum Result
    {
        eOk,
        eBadLength,   // N below 2 or beyond the resource
        eLongLine,    // a line longer than cMaxLineLength characters
        eBadChecksum, // the decoded text does not sum to the stored checksum
    };

    struct Contents
    {
        std::vector<std::string> patterns; // lower case, non-empty, in file order
        int32_t stored = 0;
        int32_t computed = 0;
        uint32_t encodedLength = 0;
        size_t badLine = 0; // 1-based number of the long line
    };

    // Reads size bytes at data; patterns are filled only when the result is eOk.
    static Result Parse(const uint8_t* data, size_t size, Contents& out);
    // One encoded byte: "0"-"9" give 0-9, any other b gives b - 55, kept to 8 bits.
    static uint8_t DecodeByte(uint8_t encoded);
};
