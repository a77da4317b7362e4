// IMA ADPCM blocks decoded exactly, checked against values worked out by hand.
#include "XPlat/X/Sound/ImaAdpcm.h"
#include "SoundBlocks.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <gtest/gtest.h>

namespace
{
std::vector<uint8_t> Block(uint8_t hi, uint8_t lo, uint8_t fill)
{
    std::vector<uint8_t> b(34, fill);
    b[0] = hi;
    b[1] = lo;
    return b;
}
} // namespace

TEST(ImaAdpcm, HandComputedBlocks)
{
    ImaAdpcm::BuildTable();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> block;
        std::vector<int16_t> first; // leading samples
        int16_t all;                // when non-zero: every sample
    };
    const Case cases[] = {
        // index 0, code 7: steps 7, 16, 34, 73, 157 give differences 11, 30, 63, 136, 293
        {"rising from 0", Block(0x00, 0x00, 0x77), {11, 41, 104, 240, 533}, 0},
        // predictor 0x7FD8 with step index 88: every code-7 difference is far above the limit
        {"saturates at +32767, index stays 88", Block(0x7F, 0xD8, 0x77), {}, 32767},
        {"saturates at -32767", Block(0x80, 0x58, 0xFF), {}, -32767},
        // index 0 with code 0: step 7 gives difference 0 and the index stays at 0
        {"index floor 0", Block(0x01, 0x00, 0x00), {}, 256},
        // low seven bits 100 are clamped to 88 (step 32767): 100 + 4095, then index 87 (29794) adds 3724
        {"initial index above 88 is clamped", Block(0x00, 0x64, 0x00), {4195, 7919}, 0},
        // code 8 is a negated code 0: step 7 / 8 = 0
        {"negative zero difference", Block(0x01, 0x00, 0x88), {}, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int16_t out[64];
        ImaAdpcm::DecodeBlock(c.block.data(), out);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(out[i], c.first[i]) << "sample " << i;
        if (c.all)
        {
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ(out[i], c.all) << "sample " << i;
        }
    }
}

TEST(ImaAdpcm, TableHoldsDifferencesAndNextIndexes)
{
    ImaAdpcm::BuildTable();
    EXPECT_EQ(ImaAdpcm::At(0, 7).difference, 11);
    EXPECT_EQ(ImaAdpcm::At(0, 15).difference, -11);
    EXPECT_EQ(ImaAdpcm::At(0, 3).nextIndex, 0);
    EXPECT_EQ(ImaAdpcm::At(88, 7).difference, 4095 + 32767 + 16383 + 8191);
    EXPECT_EQ(ImaAdpcm::At(88, 12).nextIndex, 88);
    EXPECT_EQ(ImaAdpcm::At(10, 4).nextIndex, 12);
}

TEST(ImaAdpcm, StreamDecodesEveryBlockAndStopsAtItsEnd)
{
    ASSERT_EQ(InitDecoders(), eDecodersOk);
    std::vector<uint8_t> blocks = Block(0x00, 0x00, 0x77);
    std::vector<uint8_t> second = Block(0x01, 0x00, 0x00);
    blocks.insert(blocks.end(), second.begin(), second.end());
    blocks.push_back(0xAB); // trailing byte outside the declared blocks
    std::vector<uint8_t> xima = SoundBlocks::Xima(2, blocks);
    SoundStream s;
    ASSERT_EQ(GetSoundSampleCount(xima.data(), static_cast<uint32_t>(xima.size()), &s), 128u);
    EXPECT_EQ(DecodePiece(s, s.m_dataLength - s.m_consumed), 34u);
    EXPECT_EQ(s.m_available, 64);
    EXPECT_EQ(s.m_decodeBuffer[0], 11);
    s.m_consumed += 34;
    EXPECT_EQ(DecodePiece(s, s.m_dataLength - s.m_consumed), 34u);
    EXPECT_EQ(s.m_decodeBuffer[63], 256);
    s.m_consumed += 34;
    EXPECT_EQ(s.m_consumed, s.m_dataLength);
    // A partial block is used up without output.
    EXPECT_EQ(DecodePiece(s, 10), 10u);
    EXPECT_EQ(s.m_available, 0);
}
