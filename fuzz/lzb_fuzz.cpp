// Fuzz target for the LZB and run decoder: the first two bytes give the cel's width and height (1-64),
// the rest is the stream. Rows are decoded into exact-size buffers, some clipped, some skipped, and the
// raw stream is read in small pieces. Nothing may read or write outside its buffer.
#include "XPlat/X/Graphics/xLZBDecoder.h"
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QUOR_NONINTERACTIVE", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    const uint8_t* stream = data + 2;
    const size_t streamSize = size - 2;
    std::unique_ptr<uint8_t[]> row(new uint8_t[width]);
    xLZBDecoder d;
    d.Begin(stream, streamSize, width, height);
    d.SkipRows(height / 4);
    for (int y = height / 4; y < height; ++y)
        if (!d.DecodeRow(row.get() + (y % 3 == 0 ? 1 : 0), y % 3 == 0 ? 1 : 0, width))
            std::abort(); // a row within the height is always delivered
    if (d.DecodeRow(row.get(), 0, width))
        std::abort();
    d.Begin(stream, streamSize, 0, 0);
    uint8_t piece[7];
    size_t total = 0;
    while (size_t n = d.Read(piece, sizeof piece))
        if ((total += n) > 300 * streamSize + 16)
            std::abort(); // each stream byte yields a bounded amount of output
    return 0;
}
