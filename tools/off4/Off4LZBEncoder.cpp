/*
 * Compresses bytes with LZ77. The first three bytes go out plain. Then a hash chain over
 * three-byte prefixes finds, for each position, the longest earlier match within the window.
 * GroupWriter packs the literals and matches eight to a flag byte. Every consumed position must go
 * through insert so that later positions can match against it.
 */
#include "Off4LZBEncoder.h"
#include <algorithm>

namespace
{
// 4095 is the largest distance that fits in 12 bits.
constexpr int cWindow = 4095;
// The short form stores length - 2 in four bits, so lengths 3 to 17 become 1 to 15.
constexpr int cMaxShort = 17;
constexpr int cMaxLong = 273;
constexpr int cChainDepth = 128;

class GroupWriter
{
public:
    explicit GroupWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void Literal(uint8_t b)
    {
        Item(false);
        m_out.push_back(b);
    }
    void Match(int distance, int length)
    {
        Item(true);
        if (length <= cMaxShort)
        {
            // For distance 100 and length 5, w = 100 | (3 << 12) = 0x3064, written low byte first
            // as 0x64 0x30.
            const int w = distance | ((length - 2) << 12);
            m_out.push_back(static_cast<uint8_t>(w));
            m_out.push_back(static_cast<uint8_t>(w >> 8));
        }
        else
        {
            // The distance is at most 4095, so the top four bits of this word are 0, while the
            // short form's are at least 1. The length byte holds length - 18, so 18 to 273 become
            // 0 to 255.
            m_out.push_back(static_cast<uint8_t>(distance));
            m_out.push_back(static_cast<uint8_t>(distance >> 8));
            m_out.push_back(static_cast<uint8_t>(length - 18));
        }
    }
    void End()
    {
        // 0x1000 reads as a short-form word with distance 0, which no real match produces.
        Item(true);
        m_out.push_back(0x00);
        m_out.push_back(0x10);
        m_out.insert(m_out.end(), 8, 0);
    }

private:
    // The first item of each group reserves a flag byte. Flags fill from bit 7 down, so if the
    // third item of a group is a match, it sets bit 5.
    void Item(bool match)
    {
        if (m_items == 0)
        {
            m_flagAt = m_out.size();
            m_out.push_back(0);
            m_items = 8;
        }
        if (match)
            m_out[m_flagAt] |= static_cast<uint8_t>(1 << (m_items - 1));
        --m_items;
    }
    std::vector<uint8_t>& m_out;
    size_t m_flagAt = 0;
    int m_items = 0;
};
} // namespace

std::vector<uint8_t> Off4LZBEncoder::Encode(const std::vector<uint8_t>& input)
{
    std::vector<uint8_t> data = input;
    // A one-byte input therefore encodes three bytes.
    while (data.size() < 3)
        data.push_back(0); // the decoder always takes three plain bytes
    std::vector<uint8_t> out(data.begin(), data.begin() + 3);
    GroupWriter groups(out);

    const int n = static_cast<int>(data.size());
    // head holds the newest position for each 16-bit hash, and prev links each position to the one
    // before it with the same hash.
    std::vector<int> head(1 << 16, -1);
    std::vector<int> prev(n, -1);
    // Reads i + 2, so it is only called when i + 2 < n.
    auto hash = [&](int i) { return ((data[i] << 8) ^ (data[i + 1] << 4) ^ data[i + 2]) & 0xFFFF; };
    auto insert = [&](int i) {
        if (i + 2 < n)
        {
            const int h = hash(i);
            prev[i] = head[h];
            head[h] = i;
        }
    };
    for (int i = 0; i < 3 && i < n; ++i)
        insert(i);

    int i = 3;
    while (i < n)
    {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < n)
        {
            int depth = 0;
            // The chain runs newest first, and only a strictly longer match replaces the best one,
            // so ties keep the nearest distance. cChainDepth bounds the search at each position.
            for (int j = head[hash(i)]; j >= 0 && i - j <= cWindow && depth < cChainDepth;
                 j = prev[j], ++depth)
            {
                const int distance = i - j;
                // Distances below 4 are capped at the short length. A match may overlap the
                // current position: at distance 1 it repeats one byte up to 17 times.
                const int limit = std::min(n - i, distance >= 4 ? cMaxLong : cMaxShort);
                int length = 0;
                while (length < limit && data[j + length] == data[i + length])
                    ++length;
                if (length > bestLength)
                {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == limit && limit == cMaxLong)
                        break;
                }
            }
        }
        // Matches of 1 or 2 bytes cost more than literals, so they are written as literals.
        if (bestLength >= 3)
        {
            groups.Match(bestDistance, bestLength);
            for (int k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        }
        else
        {
            groups.Literal(data[i]);
            insert(i);
            ++i;
        }
    }
    groups.End();
    return out;
}
