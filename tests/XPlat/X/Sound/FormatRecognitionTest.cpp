// Recognition of the four sound formats by their first bytes, and refusal of declared lengths that do
// not fit inside the block.
#include "SoundBlocks.h"
#include "TraceCapture.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <gtest/gtest.h>

using namespace SoundBlocks;

namespace
{
// Xmp builds "XMP", the given fourth byte and the sample count through PutBe32, then bodyBytes
// zero bytes. The body therefore starts 8 bytes in, where StreamGetsDataLengthAndFormatRecord
// expects m_data.
std::vector<uint8_t> Xmp(uint8_t byte3, uint32_t samples, size_t bodyBytes)
{
    std::vector<uint8_t> out = {'X', 'M', 'P', byte3};
    PutBe32(out, samples);
    out.resize(out.size() + bodyBytes, 0);
    return out;
}

WaveFormat Format(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits)
{
    // Only these four fields are set; the rest keep WaveFormat's defaults.
    WaveFormat f;
    f.channels = channels;
    f.rate = rate;
    f.blockAlign = blockAlign;
    f.bits = bits;
    return f;
}
} // namespace

TEST(SoundFormats, RecognitionTable)
{
    // The decoders must be initialised before any GetSoundSampleCount call.
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::vector<int16_t> pcm(1000, 7);
    // A chunk before "fmt " whose size wraps the offset: the walk must end, not loop or read outside.
    std::vector<uint8_t> junkFirst = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W',  'A',
                                      'V', 'E', 'J', 'U', 'N',  'K',  0xF8, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> truncatedData = Wave(pcm);
    // Dropping 2 bytes removes half of the last 16-bit sample's worth of room, so the data chunk
    // declares more bytes than the block holds. The whole block is then refused with 0, not cut
    // short.
    truncatedData.resize(truncatedData.size() - 2);
    std::vector<uint8_t> shortFmt = Wave(pcm);
    // Offset 16 is the size field of the "fmt " chunk in the standard RIFF WAVE layout (RIFF,
    // size, WAVE, "fmt " take 4 bytes each).
    shortFmt[16] = 8; // "fmt " chunk of 8 bytes

    WaveFormat adpcmTag;
    // Only the tag differs from the default format.
    adpcmTag.tag = 2;
    std::vector<uint8_t> shortSpeech = Speech(662, std::vector<uint8_t>(24, 0));
    // One byte less than the single 24-byte frame, so the declared data length runs past the
    // block.
    shortSpeech.pop_back();
    std::vector<uint8_t> speechTypes(24, 0);
    // This gives three frames of 24 bytes plus a partial tail. The "frames of type 0, 2 and 3"
    // case expects ceil(3 × 661.5) = ceil(1984.5) = 1985.
    speechTypes.insert(speechTypes.end(), {2, 0, 0, 0, 3});

    struct Case
    {
        const char* name;
        std::vector<uint8_t> block;
        uint32_t samples;
    };
    // An expected count of 0 means the block is refused. XIMA counts 64 samples per 34-byte block,
    // so 340 bytes give 640 and 339 bytes give none. XMP's 2 × 205 bytes are two frames of
    // blockAlign 205, and one byte fewer is refused.
    const Case cases[] = {
        {"wave 22050 mono 16-bit", Wave(pcm), 1000},
        {"wave 44100", Wave(pcm, Format(1, 44100, 2, 16)), 0},
        {"wave stereo", Wave(pcm, Format(2, 22050, 4, 16)), 0},
        {"wave 8-bit", Wave(pcm, Format(1, 22050, 1, 8)), 0},
        {"wave format tag 2", Wave(pcm, adpcmTag), 0},
        {"wave data chunk longer than the block", truncatedData, 0},
        {"wave fmt chunk too short", shortFmt, 0},
        {"chunk size wraps", junkFirst, 0},
        {"XMP 32 kbit/s", Xmp(0x43, 1153, 2 * 205), 1153},
        {"XMP frames beyond the block", Xmp(0x43, 1153, 2 * 205 - 1), 0},
        {"XMP bit-rate index 0", Xmp(0x03, 1152, 400), 0},
        {"XMP bit-rate index 15", Xmp(0xF3, 1152, 2000), 0},
        {"XIMA 10 blocks", Xima(10, std::vector<uint8_t>(340, 0)), 640},
        {"XIMA 10 blocks declared, 9 present", Xima(10, std::vector<uint8_t>(339, 0)), 0},
        {"XIMA block count that wraps 32 bits", Xima(0x80000000u, std::vector<uint8_t>(340, 0)), 0},
        {"TS", Speech(662, std::vector<uint8_t>(24, 0)), 662},
        {"TS data length beyond the block", shortSpeech, 0},
        // A declared count is cut to what the frames give: ceil(661.5 per whole frame).
        {"TS declaring 2^31 samples over one frame", Speech(0x80000000u, std::vector<uint8_t>(24, 0)), 662},
        {"TS frames of type 0, 2 and 3", Speech(100000, speechTypes), 1985},
        {"TS declaring fewer than its frames give", Speech(100, std::vector<uint8_t>(48, 0)), 100},
        {"TS with only part of a frame", Speech(662, std::vector<uint8_t>(23, 0)), 0},
        {"empty", {}, 0},
        {"junk", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},
    };
    for (const Case& c : cases)
    {
        // SCOPED_TRACE names the failing case in the output, since one loop checks them all.
        SCOPED_TRACE(c.name);
        // A null stream asks only for the count.
        EXPECT_EQ(GetSoundSampleCount(c.block.data(), static_cast<uint32_t>(c.block.size()), nullptr),
                  c.samples);
    }
}

TEST(SoundFormats, LayerIIWithWrongSamplingRateIsBogus)
{
    TraceCapture trace;
    std::vector<uint8_t> block = Xmp(0x47, 1152, 2000); // sampling-frequency index 1
    // The block has room for its frames, yet is refused because of its fourth byte, and the
    // refusal is traced.
    EXPECT_EQ(GetSoundSampleCount(block.data(), static_cast<uint32_t>(block.size()), nullptr), 0u);
    EXPECT_TRUE(trace.Contains("Bogus MP2 file"));
}

TEST(SoundFormats, StreamGetsDataLengthAndFormatRecord)
{
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    // One stream is reused for three blocks; each successful call overwrites format, data length
    // and data pointer.
    SoundStream stream;
    std::vector<uint8_t> xmp = Xmp(0x43, 1153, 2 * 205);
    ASSERT_EQ(GetSoundSampleCount(xmp.data(), static_cast<uint32_t>(xmp.size()), &stream), 1153u);
    EXPECT_EQ(stream.m_format.formatTag, eSoundLayerII);
    EXPECT_EQ(stream.m_format.blockAlign, 205);
    EXPECT_EQ(stream.m_dataLength, 410u);
    // m_data points into the caller's block rather than at a copy, so the block must outlive the
    // stream's use.
    EXPECT_EQ(stream.m_data, xmp.data() + 8);
    EXPECT_EQ(stream.m_layerIIHeader[0], 0xFF);
    EXPECT_EQ(stream.m_layerIIHeader[1], 0xF5);
    EXPECT_EQ(stream.m_layerIIHeader[2], 0x43);
    EXPECT_EQ(stream.m_layerIIHeader[3], 0xC8);

    std::vector<uint8_t> xima = Xima(10, std::vector<uint8_t>(340, 0));
    ASSERT_EQ(GetSoundSampleCount(xima.data(), static_cast<uint32_t>(xima.size()), &stream), 640u);
    EXPECT_EQ(stream.m_format.formatTag, eSoundImaAdpcm);
    // 34 is the XIMA block size in bytes; 340 / 34 = 10 blocks.
    EXPECT_EQ(stream.m_format.blockAlign, 34);
    EXPECT_EQ(stream.m_dataLength, 340u);

    std::vector<uint8_t> wave = ConstantWave(5, 300);
    ASSERT_EQ(GetSoundSampleCount(wave.data(), static_cast<uint32_t>(wave.size()), &stream), 300u);
    EXPECT_EQ(stream.m_format.formatTag, eSoundPcm);
    EXPECT_EQ(stream.m_format.channels, 1);
    EXPECT_EQ(stream.m_format.sampleRate[0], 22050);
    EXPECT_EQ(stream.m_format.blockAlign, 2);
    EXPECT_EQ(stream.m_format.bitsPerSample, 16);
    // 300 samples × 2 bytes = 600. The data starts after the 44-byte header that ConstantWave's
    // layout gives.
    EXPECT_EQ(stream.m_dataLength, 600u);
    EXPECT_EQ(stream.m_data, wave.data() + 44);
}

TEST(SoundFormats, LayerIIFrameSizesForEveryBitRate)
{
    // Indexes 0 and 15 give frame size 0, matching the refusal of those bit-rate indexes in
    // RecognitionTable.
    const int expected[16] = {0, 52, 104, 156, 208, 261, 313, 365, 417, 522, 626, 731, 835, 940, 1044, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(LayerIIFrameSize(i), expected[i]) << "index " << i;
}

TEST(SoundFormats, PcmPiecesAreAtMost1160SamplesAndOddBytesEnd)
{
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::vector<int16_t> ramp(2501);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i * 13 - 16000);
    std::vector<uint8_t> wave = Wave(ramp);
    SoundStream s;
    ASSERT_EQ(GetSoundSampleCount(wave.data(), static_cast<uint32_t>(wave.size()), &s), 2501u);
    std::vector<int16_t> out;
    // DecodePiece does not advance m_consumed itself, so the caller adds the bytes used. ASSERT_GT
    // stops the loop if a call makes no progress. 2501 samples need at least three pieces of at
    // most 1160.
    while (s.m_consumed < s.m_dataLength)
    {
        uint32_t used = DecodePiece(s, s.m_dataLength - s.m_consumed);
        ASSERT_GT(used, 0u);
        ASSERT_LE(s.m_available, 1160);
        out.insert(out.end(), s.m_decodeBuffer, s.m_decodeBuffer + s.m_available);
        s.m_consumed += used;
    }
    // Equality shows that no samples were lost or repeated at the piece boundaries, including the
    // final short piece.
    EXPECT_EQ(out, ramp);
}
