// The LZB and run decoder against our encoder, the documented byte sequences, and damaged streams.
#include "Off4LZBEncoder.h"
#include "Off4RunEncoder.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/xLZBDecoder.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Decodes a stream held in a heap block of exactly its size, so any read past it is caught.
Bytes Decode(const Bytes& stream, size_t limit = 1 << 20, bool* damaged = nullptr)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[stream.size()]);
    std::copy(stream.begin(), stream.end(), exact.get());
    xLZBDecoder d;
    d.Begin(exact.get(), stream.size(), 0, 0);
    Bytes out(limit);
    out.resize(d.Read(out.data(), limit));
    if (damaged)
        *damaged = d.Damaged();
    return out;
}

Bytes Pattern(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
    {
        seed = seed * 1103515245 + 12345;
        b[i] = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}
} // namespace

TEST(LZBDecoder, EncoderRoundTrips)
{
    Bytes window = Pattern(4096, 7);
    Bytes windowEdge = window; // repeats at distance 4095 (reachable) and 4096 (not)
    windowEdge.insert(windowEdge.end(), window.begin() + 1, window.begin() + 40);
    windowEdge.insert(windowEdge.end(), window.begin(), window.begin() + 40);
    Bytes longMatch = Pattern(300, 3);
    longMatch.insert(longMatch.end(), longMatch.begin(), longMatch.begin() + 280);
    Bytes distance4 = {1, 2, 3, 4};
    for (int i = 0; i < 300; ++i)
        distance4.push_back(distance4[distance4.size() - 4]);
    Bytes runs(5000, 0x2A);
    runs.insert(runs.end(), 3000, 0x00);
    const Bytes cases[] = {{0x41, 0x42, 0x43}, Pattern(1000, 1),  runs, windowEdge, longMatch,
                           distance4,          Bytes(273 + 3, 9), {}};
    for (const Bytes& input : cases)
    {
        const Bytes stream = Off4LZBEncoder::Encode(input);
        EXPECT_EQ(Off4LZBEncoder::Encode(input), stream) << "deterministic";
        bool damaged = true;
        Bytes out = Decode(stream, input.size() + 64, &damaged);
        EXPECT_FALSE(damaged);
        Bytes expected = input;
        while (expected.size() < 3)
            expected.push_back(0);
        EXPECT_EQ(out, expected) << "input of " << input.size() << " bytes";
        ASSERT_GE(stream.size(), 8u);
        EXPECT_EQ(Bytes(stream.end() - 8, stream.end()), Bytes(8, 0));
    }
    // Repetitive input really is compressed (long matches used).
    EXPECT_LT(Off4LZBEncoder::Encode(runs).size(), 200u);
}

TEST(LZBDecoder, DocumentedSequences)
{
    // Three plain bytes, then a flag byte 00: eight literals.
    EXPECT_EQ(Decode({0x41, 0x42, 0x43, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0x00, 0x10}),
              Bytes({0x41, 0x42, 0x43, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The 1 x 1 transparent cel: skip 1, copy 0, and the closing mark.
    const uint8_t mask = 0, pixel = 0;
    const Bytes runs = Off4RunEncoder::Encode(&pixel, &mask, 1, 1, false, nullptr);
    EXPECT_EQ(runs, Bytes({0x01, 0x00}));
    Bytes expected = {0x01, 0x00, 0x00, 0x80, 0x00, 0x10};
    expected.insert(expected.end(), 8, 0);
    EXPECT_EQ(Off4LZBEncoder::Encode(runs), expected);
}

TEST(LZBDecoder, DamagedStreamsEndTheCel)
{
    struct Case
    {
        const char* name;
        Bytes stream;
        Bytes expected;
    };
    const Case cases[] = {
        {"distance 4000 after three bytes", {1, 2, 3, 0x80, 0xA0, 0x1F}, {1, 2, 3}},
        {"distance 4095 after three bytes", {1, 2, 3, 0x80, 0xFF, 0x0F, 40}, {1, 2, 3}},
        {"cut mid-group", {1, 2, 3, 0x00, 4, 5}, {1, 2, 3, 4, 5}},
        {"cut in a match", {1, 2, 3, 0x40, 4, 0x03}, {1, 2, 3, 4}},
        {"cut before the long length", {1, 2, 3, 0x80, 0x03, 0x00}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        TraceCapture trace;
        bool damaged = false;
        EXPECT_EQ(Decode(c.stream, 1000, &damaged), c.expected) << c.name;
        EXPECT_TRUE(damaged) << c.name;
        EXPECT_EQ(trace.Lines().size(), 1u) << c.name << ": one line per cel";
    }
}

TEST(LZBDecoder, RunsStayInsideTheirRows)
{
    // A run stream of 2 x w x h copied pixels into a 4 x 4 cel: only 16 pixels come out, row by row.
    Bytes runs;
    for (int i = 0; i < 2; ++i)
    {
        runs.push_back(0);
        runs.push_back(32);
        for (int k = 0; k < 32; ++k)
            runs.push_back(static_cast<uint8_t>(100 + k));
    }
    const Bytes stream = Off4LZBEncoder::Encode(runs);
    xLZBDecoder d;
    d.Begin(stream.data(), stream.size(), 4, 4);
    uint8_t row[6];
    for (int y = 0; y < 4; ++y)
    {
        std::fill(row, row + 6, 0xEE);
        ASSERT_TRUE(d.DecodeRow(row + 1, 0, 4));
        EXPECT_EQ(row[0], 0xEE);
        EXPECT_EQ(row[5], 0xEE);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(row[1 + x], 100 + y * 4 + x);
    }
    EXPECT_FALSE(d.DecodeRow(row, 0, 4));
}
