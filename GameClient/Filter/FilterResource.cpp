// The language filter resource's header, decoding, lines and checksum.
#include "GameClient/Filter/FilterResource.h"

namespace
{
uint32_t ReadLittleEndian(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

uint8_t FilterResource::DecodeByte(uint8_t encoded)
{
    if (encoded >= '0' && encoded <= '9')
        return static_cast<uint8_t>(encoded - '0');
    return static_cast<uint8_t>(encoded - 55);
}

FilterResource::Result FilterResource::Parse(const uint8_t* data, size_t size, Contents& out)
{
    out = Contents();
    if (!data || size < cHeaderSize)
        return eBadLength;
    out.stored = static_cast<int32_t>(ReadLittleEndian(data));
    out.encodedLength = ReadLittleEndian(data + 4);
    // A length taken as signed below 2 is refused along with one that runs past the resource.
    if (static_cast<int32_t>(out.encodedLength) < 2 || out.encodedLength > size - cHeaderSize)
        return eBadLength;

    std::vector<std::string> patterns;
    uint32_t sum = 0; // the signed sum, wrapping in 32 bits
    std::string line;
    size_t lineNumber = 0;
    const uint8_t* encoded = data + cHeaderSize;
    for (uint32_t i = 0; i < out.encodedLength;)
    {
        line.clear();
        ++lineNumber;
        // One line: up to and including its line feed, or to the end of the text.
        while (i < out.encodedLength)
        {
            char c = static_cast<char>(DecodeByte(encoded[i]));
            ++i;
            sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))) * i;
            line.push_back(c);
            if (c == '\n')
                break;
            // Room for the line and its CR LF; anything longer is refused below without growing further.
            if (line.size() > cMaxLineLength + 2)
                break;
        }
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > cMaxLineLength)
        {
            out.badLine = lineNumber;
            return eLongLine;
        }
        if (line.empty())
            continue;
        for (char& c : line)
            c = LowerAscii(c);
        patterns.push_back(line);
    }
    out.computed = static_cast<int32_t>(sum);
    if (out.computed != out.stored)
        return eBadChecksum;
    out.patterns = std::move(patterns);
    return eOk;
}
