/*
 * Collects cels, each an encoded stream with its size and numbered from 1 in the order added.
 * Frames are kept by number, and a later frame with the same number replaces the earlier one.
 * Build writes big-endian 16- and 32-bit words in this order: a header, an index word per frame
 * number, one fixed-size record per frame, and a cel table whose offsets point at the streams
 * appended after it.
 */
#include "Off4StripBuilder.h"
#include "Off4LZBEncoder.h"
#include "Off4RunEncoder.h"
#include <algorithm>

namespace
{
// High byte first.
void Put16(std::vector<uint8_t>& out, size_t at, int v)
{
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    Put16(out, at, static_cast<int>(v >> 16));
    Put16(out, at + 2, static_cast<int>(v & 0xFFFF));
}
} // namespace

int Off4StripBuilder::AddCel(const uint8_t* pixels, const uint8_t* mask, int width, int height,
                             bool allowZero, std::string* error)
{
    std::string why;
    std::vector<uint8_t> runs = Off4RunEncoder::Encode(pixels, mask, width, height, allowZero, &why);
    // The error text tells a refusal apart, because a valid cel can also give empty runs.
    if (!why.empty())
    {
        if (error)
            *error = why;
        return 0;
    }
    return AddRawCel(width, height, Off4LZBEncoder::Encode(runs));
}

int Off4StripBuilder::AddRawCel(int width, int height, const std::vector<uint8_t>& stream)
{
    m_cels.push_back({width, height, stream});
    // The new count is the 1-based number of the cel just added.
    return static_cast<int>(m_cels.size());
}

void Off4StripBuilder::AddFrame(int frame, const std::vector<Off4BuildPart>& parts, int left, int top,
                                int right, int bottom)
{
    Frame f;
    f.parts = parts;
    // Parts ending at (30,20) and (50,10) give bounds 0,0,50,20. The parts' left and top do not
    // move the origin.
    if (left >= right || top >= bottom)
    {
        // The parts' union, placed at the strip origin.
        int r = 0, b = 0;
        for (const Off4BuildPart& p : parts)
        {
            r = std::max(r, p.right);
            b = std::max(b, p.bottom);
        }
        left = 0;
        top = 0;
        right = r;
        bottom = b;
    }
    f.bounds[0] = left;
    f.bounds[1] = top;
    f.bounds[2] = right;
    f.bounds[3] = bottom;
    m_frames[frame] = f;
}

void Off4StripBuilder::AddSharedFrame(int frame, int partsOfFrame, int left, int top, int right, int bottom)
{
    Frame f;
    f.sharedFrom = partsOfFrame;
    f.bounds[0] = left;
    f.bounds[1] = top;
    f.bounds[2] = right;
    f.bounds[3] = bottom;
    m_frames[frame] = f;
}

std::vector<uint8_t> Off4StripBuilder::Build() const
{
    // The map is sorted, so its last key is the highest frame number.
    const int n = m_frames.empty() ? 0 : m_frames.rbegin()->first;
    // r is the record size in words: 6 header words plus 6 per part, set by the frame with the
    // most parts. A frame with 3 parts gives 24.
    int r = 6;
    for (const auto& [number, f] : m_frames)
        r = std::max(r, 6 + 6 * static_cast<int>(f.parts.size()));
    // Record numbers follow frame order; shared frames point at their source's record.
    std::map<int, int> recordOf;
    int records = 0;
    for (const auto& [number, f] : m_frames)
        recordOf[number] = ++records;

    // The header takes 5 words, the index n words, and the records records × r words. With n = 3,
    // 2 records and r = 12, that is 2 × (5 + 3 + 24) = 64 bytes.
    const size_t firstBlock = 2 * (5 + static_cast<size_t>(n) + static_cast<size_t>(records) * r);
    std::vector<uint8_t> out(firstBlock, 0);
    Put32(out, 0, static_cast<uint32_t>(firstBlock));
    Put16(out, 4, 400);
    Put16(out, 6, r);
    Put16(out, 8, n);
    for (const auto& [number, f] : m_frames)
    {
        const int k = recordOf[number];
        // Frame 1's index word sits at byte 10, right after the header. Numbers with no frame keep
        // 0.
        Put16(out, 2 * (4 + number), k);
        const size_t at = 2 * (5 + static_cast<size_t>(n) + static_cast<size_t>(k - 1) * r);
        auto shared = recordOf.find(f.sharedFrom);
        // A shared frame has no parts of its own, so its part count is 0. Its source record is
        // written only when the source frame exists; otherwise 0 is written.
        Put16(out, at, f.sharedFrom && shared != recordOf.end() ? shared->second : 0);
        for (int i = 0; i < 4; ++i)
            Put16(out, at + 2 + 2 * i, f.bounds[i]);
        Put16(out, at + 10, static_cast<int>(f.parts.size()));
        size_t p = at + 12;
        for (const Off4BuildPart& part : f.parts)
        {
            // Bits 0-1 hold the orientation, bits 2-4 the marker, bit 5 external, and the high
            // byte the channel. Channel 2, mirror 1, marker 3 gives 1 | 12 | 0x200 = 0x020D.
            const int code = (part.orientation & 3) | ((part.marker & 7) << 2) | (part.external ? 0x20 : 0) |
                             ((part.channel & 0xFF) << 8);
            Put16(out, p, code);
            Put16(out, p + 2, part.left);
            Put16(out, p + 4, part.top);
            Put16(out, p + 6, part.right);
            Put16(out, p + 8, part.bottom);
            Put16(out, p + 10, part.cel);
            p += 12;
        }
    }
    const size_t table = out.size();
    const int c = static_cast<int>(m_cels.size());
    // The table holds two count words, then 8 bytes per cel: a 32-bit offset, the width and the
    // height.
    out.resize(table + 4 + 8 * static_cast<size_t>(c), 0);
    Put16(out, table, c);
    Put16(out, table + 2, c);
    for (int i = 0; i < c; ++i)
    {
        const size_t at = table + 4 + 8 * static_cast<size_t>(i);
        // out.size() is taken before this cel's stream is appended, so it is the absolute offset
        // where the stream begins.
        Put32(out, at, static_cast<uint32_t>(out.size()));
        Put16(out, at + 4, m_cels[i].width);
        Put16(out, at + 6, m_cels[i].height);
        out.insert(out.end(), m_cels[i].stream.begin(), m_cels[i].stream.end());
    }
    return out;
}
