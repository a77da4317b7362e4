// Language filter resource encoding: v becomes v + 48 below 10 and v + 55 otherwise, kept to 8 bits.
#include "FilterEncoder.h"

namespace
{
void PutLittleEndian(FilterEncoder::Bytes& out, uint32_t value)
{
    // Low byte first: 0x12345678 is written as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}
} // namespace

std::string FilterEncoder::JoinLines(const std::vector<std::string>& patterns)
{
    std::string text;
    for (const std::string& pattern : patterns)
        text += pattern + "\r\n";
    return text;
}

int32_t FilterEncoder::Checksum(const std::string& text)
{
    uint32_t sum = 0;
    uint32_t position = 0;
    // Bytes count as signed: "AB" gives 65 * 1 + 66 * 2 = 197, and a byte 0xFF adds -1 times its
    // position.
    for (char c : text)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))) * ++position;
    return static_cast<int32_t>(sum);
}

FilterEncoder::Bytes FilterEncoder::Encode(const std::string& text, std::string* error)
{
    Bytes out;
    // The checksum and length are those of the plain text, which has exactly as many bytes as its
    // encoding.
    PutLittleEndian(out, static_cast<uint32_t>(Checksum(text)));
    PutLittleEndian(out, static_cast<uint32_t>(text.size()));
    for (char c : text)
    {
        uint8_t v = static_cast<uint8_t>(c);
        // 249-255 would come out as digits and decode to 0-6.
        if (v >= 249)
        {
            if (error)
                *error = "byte " + std::to_string(v) + " cannot be encoded";
            return {};
        }
        // Values 0-9 become the digits '0'-'9', 10 becomes 'A', and 248 wraps round to 47.
        out.push_back(static_cast<uint8_t>(v < 10 ? v + 48 : v + 55));
    }
    return out;
}

FilterEncoder::Bytes FilterEncoder::EncodePatterns(const std::vector<std::string>& patterns,
                                                   std::string* error)
{
    return Encode(JoinLines(patterns), error);
}
