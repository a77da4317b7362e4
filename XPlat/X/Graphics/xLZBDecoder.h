// Decoder of one Offset4 cel: the LZB stream (three plain bytes, then groups of a flag byte and eight
// literal or match items) and the skip/copy run stream it holds, delivered row by row. Everything is
// bounded: input by the cel's data end, matches by what was produced, runs by width x height. A damaged
// stream ends the cel with one trace line.
#pragma once
#include <cstddef>
#include <cstdint>

class xLZBDecoder
{
public:
    static constexpr int cHistory = 4096;

    // Starts a cel of width x height pixels whose stream is data[0, size).
    void Begin(const uint8_t* data, size_t size, int width, int height);
    // Raw LZB output: up to want bytes into out; fewer when the stream ends.
    size_t Read(uint8_t* out, size_t want);
    // Decodes the next row: copied pixels of columns [x0, x1) go to dst[x - x0]; skipped pixels and
    // columns outside are left alone. A null dst only consumes the row. False after the last row.
    bool DecodeRow(uint8_t* dst, int x0, int x1);
    void SkipRows(int n);
    // True when the stream was damaged (a match before the output, input cut short).
    bool Damaged() const { return m_damaged; }

private:
    bool NextByte(uint8_t& b);
    bool SourceByte(uint8_t& b);
    void Fail(const char* why);

    const uint8_t* m_src = nullptr;
    const uint8_t* m_srcEnd = nullptr;
    uint8_t m_history[cHistory] = {};
    uint32_t m_produced = 0;
    int m_plainLeft = 0;
    uint8_t m_flags = 0;
    int m_itemsLeft = 0;
    int m_matchLeft = 0;
    uint32_t m_distance = 0;
    bool m_ended = false;
    bool m_damaged = false;
    // Runs.
    int m_width = 0;
    int m_rowsLeft = 0;
    int m_skipLeft = 0;
    int m_copyLeft = 0;
    bool m_runsEnded = false;
};
