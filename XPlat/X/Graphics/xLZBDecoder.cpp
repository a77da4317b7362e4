/*
 * Decodes one cel in two layers: NextByte produces the LZB byte stream (three plain bytes, then
 * flag-byte groups of literals and back-references into a 4096-byte history ring), and DecodeRow
 * reads skip/copy run pairs from that stream to fill rows. Begin must come first, since it resets
 * both layers and sets the row count. Match, flag and run counters carry over between calls, so a
 * match or a run may span rows and Read calls. Once the stream ends or fails, every later byte
 * request returns false and rows are left as they were.
 */
#include "XPlat/X/Graphics/xLZBDecoder.h"
#include "XPlat/X/xTrace.h"

void xLZBDecoder::Begin(const uint8_t* data, size_t size, int width, int height)
{
    m_src = data;
    // A null data pointer gives an empty stream.
    m_srcEnd = data ? data + size : data;
    m_produced = 0;
    // The stream opens with three plain bytes before the first flag byte.
    m_plainLeft = 3;
    m_flags = 0;
    m_itemsLeft = 0;
    m_matchLeft = 0;
    m_distance = 0;
    m_ended = false;
    m_damaged = false;
    m_width = width > 0 ? width : 0;
    // A non-positive width or height gives a cel with no rows.
    m_rowsLeft = width > 0 && height > 0 ? height : 0;
    m_skipLeft = 0;
    m_copyLeft = 0;
    m_runsEnded = false;
}

void xLZBDecoder::Fail(const char* why)
{
    m_ended = true;
    // Only the first failure is traced; m_ended stops all further reads from the source.
    if (!m_damaged)
        xTrace("ERROR: xLZBDecoder: damaged cel data (%s); the cel ends here.", why);
    m_damaged = true;
}

bool xLZBDecoder::SourceByte(uint8_t& b)
{
    if (m_src == m_srcEnd)
        return false;
    b = *m_src++;
    return true;
}

inline bool xLZBDecoder::NextByte(uint8_t& b)
{
    if (m_matchLeft > 0)
    {
        // A match in progress copies from distance bytes back; the mask wraps the 4096-byte ring,
        // which needs cHistory to be a power of two.
        b = m_history[(m_produced - m_distance) & (cHistory - 1)];
        --m_matchLeft;
    }
    else
    {
        if (m_ended)
            return false;
        if (m_plainLeft > 0)
        {
            if (!SourceByte(b))
            {
                m_ended = true; // a stream shorter than three bytes simply ends
                return false;
            }
            --m_plainLeft;
        }
        else
        {
            if (m_itemsLeft == 0)
            {
                if (!SourceByte(m_flags))
                {
                    Fail("no end mark");
                    return false;
                }
                m_itemsLeft = 8;
            }
            // Flag bits are read from the top down: 1 is a match, 0 a literal.
            const bool match = (m_flags & 0x80) != 0;
            m_flags = static_cast<uint8_t>(m_flags << 1);
            --m_itemsLeft;
            if (!match)
            {
                if (!SourceByte(b))
                {
                    Fail("cut in a group");
                    return false;
                }
            }
            else
            {
                uint8_t lo = 0, hi = 0;
                if (!SourceByte(lo) || !SourceByte(hi))
                {
                    Fail("cut in a match");
                    return false;
                }
                // A little-endian word: the low 12 bits are the distance and the high 4 the
                // length, so lo 0x05 and hi 0x31 give distance 0x105 and length 3 + 2 = 5; a
                // length nibble of 0 takes an extra byte plus 18.
                const uint32_t w = lo | (hi << 8);
                const uint32_t distance = w & 0x0FFF;
                // Distance 0 is the end mark and does not count as damage.
                if (distance == 0)
                {
                    m_ended = true;
                    return false;
                }
                int length = static_cast<int>(w >> 12);
                if (length != 0)
                    length += 2;
                else
                {
                    uint8_t extra = 0;
                    if (!SourceByte(extra))
                    {
                        Fail("cut in a long match");
                        return false;
                    }
                    length = extra + 18;
                }
                // A match may not reach back before the first byte. A distance shorter than the
                // length repeats bytes just produced, so distance 1 with length 5 repeats the last
                // byte five times.
                if (distance > m_produced)
                {
                    Fail("match before the start");
                    return false;
                }
                m_distance = distance;
                b = m_history[(m_produced - distance) & (cHistory - 1)];
                m_matchLeft = length - 1;
            }
        }
    }
    // Every byte, whether plain, literal or matched, enters the history.
    m_history[m_produced & (cHistory - 1)] = b;
    ++m_produced;
    return true;
}

size_t xLZBDecoder::Read(uint8_t* out, size_t want)
{
    size_t n = 0;
    uint8_t b;
    while (n < want && NextByte(b))
        out[n++] = b;
    return n;
}

bool xLZBDecoder::DecodeRow(uint8_t* dst, int x0, int x1)
{
    // Each call counts one row even after the run stream has ended, leaving dst untouched.
    if (m_rowsLeft <= 0)
        return false;
    --m_rowsLeft;
    if (x0 < 0)
        x0 = 0;
    if (x1 > m_width)
        x1 = m_width;
    int x = 0;
    // Runs are skip/copy byte pairs, and a run longer than the rest of the row carries its
    // remainder into the next row.
    while (x < m_width && !m_runsEnded)
    {
        if (m_skipLeft == 0 && m_copyLeft == 0)
        {
            uint8_t skip, copy;
            if (!NextByte(skip) || !NextByte(copy))
            {
                m_runsEnded = true;
                break;
            }
            m_skipLeft = skip;
            m_copyLeft = copy;
        }
        if (m_skipLeft > 0)
        {
            const int n = m_skipLeft < m_width - x ? m_skipLeft : m_width - x;
            x += n;
            m_skipLeft -= n;
            continue;
        }
        // Copied bytes are read even outside [x0, x1) to keep the stream in step.
        int n = m_copyLeft < m_width - x ? m_copyLeft : m_width - x;
        m_copyLeft -= n;
        for (; n > 0; --n, ++x)
        {
            uint8_t b;
            if (!NextByte(b))
            {
                m_runsEnded = true;
                break;
            }
            if (dst && x >= x0 && x < x1)
                dst[x - x0] = b;
        }
    }
    return true;
}

void xLZBDecoder::SkipRows(int n)
{
    // Rows are consumed with a null dst.
    for (; n > 0 && m_rowsLeft > 0; --n)
        DecodeRow(nullptr, 0, 0);
}
