// Builds language filter resources: the banned-word list as text, encoded byte by byte behind a header of
// its checksum and encoded length (both 32-bit little-endian).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FilterEncoder
{
public:
    using Bytes = std::vector<uint8_t>;

    // The patterns as text, one line each, every line ended by CR LF.
    static std::string JoinLines(const std::vector<std::string>& patterns);
    // Sum over the bytes of the text, numbered from 1, of the byte (signed 8-bit) times its number,
    // wrapping in 32 bits.
    static int32_t Checksum(const std::string& text);
    // The resource for the text; empty (with the reason in error) when a byte cannot be encoded (the
    // encoding cannot carry 249-255).
    static Bytes Encode(const std::string& text, std::string* error = nullptr);
    // The same for a pattern list.
    static Bytes EncodePatterns(const std::vector<std::string>& patterns, std::string* error = nullptr);
};
