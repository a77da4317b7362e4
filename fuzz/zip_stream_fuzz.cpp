// Fuzzes the compressed download stream: the input's first bytes choose the piece sizes, the rest is the
// container. Output stays within the cap, and close reports success only for a complete stream whose
// output matches the checksum in the header.
#include "XPlat/X/xUnzip.h"
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    constexpr uint64_t cCap = 1 << 20;
    const uint8_t* sizes = data;
    const char* in = reinterpret_cast<const char*>(data + 2);
    size_t length = size - 2;
    static bool started = false;
    if (!started)
    {
        xUnzipStartup();
        started = true;
    }
    int16_t h = xUnzipOpen(cCap);
    if (!h)
        std::abort();
    std::vector<char> out(4096);
    uLong adler = adler32(0L, Z_NULL, 0);
    uint64_t total = 0;
    bool ok = true;
    for (size_t at = 0, i = 0; at < length && ok; ++i)
    {
        size_t piece = 1 + sizes[i % 2] * (i + 1) % 1000;
        if (piece > length - at)
            piece = length - at;
        size_t off = 0;
        for (;;)
        {
            size_t produced = out.size(), used = 0;
            ok = xUnzipDecompress(h, out.data(), &produced, in + at + off, piece - off, &used);
            if (produced > out.size() || used > piece - off)
                std::abort();
            adler = adler32(adler, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(produced));
            total += produced;
            off += used;
            if (!ok || (off == piece && produced < out.size()))
                break;
        }
        at += piece;
    }
    if (total > cCap + out.size())
        std::abort();
    bool closed = xUnzipClose(h, false);
    if (closed)
    {
        const uint8_t* sum = data + 2 + 12;
        uint32_t expected =
            (uint32_t(sum[0]) << 24) | (uint32_t(sum[1]) << 16) | (uint32_t(sum[2]) << 8) | sum[3];
        if (length < 16 || adler != expected || !ok)
            std::abort();
    }
    return 0;
}
