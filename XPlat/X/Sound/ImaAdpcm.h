// IMA ADPCM in 34-byte blocks of 64 samples: a big-endian predictor whose low 7 bits carry the initial
// step index, then 32 bytes of two codes each, low nibble first.
#pragma once
#include <cstdint>

constexpr int cImaBlockBytes = 34;
constexpr int cImaBlockSamples = 64;
constexpr int cImaStepCount = 89;

class ImaAdpcm
{
public:
    // Builds the table of differences and next indexes (89 step indexes x 16 codes) once.
    static void BuildTable();
    static bool TableReady();
    // Decodes one block into out[64].
    static void DecodeBlock(const uint8_t* block, int16_t* out);

    struct Entry
    {
        int32_t difference;
        uint8_t nextIndex;
    };
    static const Entry& At(int stepIndex, int code) { return sTable[stepIndex][code]; }

private:
    static Entry sTable[cImaStepCount][16];
    static bool sReady;
};
