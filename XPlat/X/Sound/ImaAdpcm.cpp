// IMA ADPCM block decoding through a prebuilt table of differences and next step indexes.
#include "XPlat/X/Sound/ImaAdpcm.h"
#include <algorithm>

namespace
{
// Step sizes indexed by step index 0..88; only BuildTable reads them.
const int32_t cSteps[cImaStepCount] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a code: magnitudes 0 to 3 lower the step index by one, and 4 to
// 7 raise it by 2, 4, 6 or 8.
const int cIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
} // namespace

ImaAdpcm::Entry ImaAdpcm::sTable[cImaStepCount][16];
bool ImaAdpcm::sReady = false;

void ImaAdpcm::BuildTable()
{
    if (sReady)
        return;
    for (int index = 0; index < cImaStepCount; ++index)
    {
        int32_t step = cSteps[index];
        for (int code = 0; code < 16; ++code)
        {
            // Example at index 0 (step 7) with code 5: 7/8 = 0, bit 4 adds 7, bit 1 adds 7/4 = 1,
            // so the difference is 8 and the next index is 0 + 4 = 4; code 13 gives -8.
            int32_t diff = step / 8;
            if (code & 4)
                diff += step;
            if (code & 2)
                diff += step / 2;
            if (code & 1)
                diff += step / 4;
            if (code & 8)
                diff = -diff;
            // Clamped so a loud run cannot step past index 88 and a quiet one cannot go below 0.
            int next = std::clamp(index + cIndexAdjust[code & 7], 0, cImaStepCount - 1);
            sTable[index][code] = {diff, static_cast<uint8_t>(next)};
        }
    }
    sReady = true;
}

bool ImaAdpcm::TableReady() { return sReady; }

void ImaAdpcm::DecodeBlock(const uint8_t* block, int16_t* out)
{
    // BuildTable must have run first; an unbuilt table is all zeros and gives a constant output.
    // Bytes 0x12 0x85 give predictor 4741 and index 5.
    int32_t predictor = static_cast<int16_t>(static_cast<uint16_t>((block[0] << 8) | block[1]));
    // Seven bits can name 128 indexes but the table has 89.
    int index = std::min(block[1] & 0x7F, cImaStepCount - 1);
    for (int i = 0; i < 32; ++i)
    {
        uint8_t byte = block[2 + i];
        for (int half = 0; half < 2; ++half)
        {
            int code = half ? (byte >> 4) : (byte & 0x0F);
            const Entry& e = sTable[index][code];
            // Clamping after each add keeps every output within ±32767, even when the first
            // predictor is -32768.
            predictor = std::clamp(predictor + e.difference, -32767, 32767);
            *out++ = static_cast<int16_t>(predictor);
            index = e.nextIndex;
        }
    }
}
