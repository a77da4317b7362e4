// Resamples decoded speech from 8000 to 22,050 Hz: a gain of -0.703, linear interpolation at a phase
// stepping 160/441, then 4-tap smoothing. The phase and history stay in the stream between frames.
#pragma once
#include "XPlat/X/Sound/SoundStream.h"
#include <cstdint>

constexpr int cResamplerPhases = 441;
constexpr int cResamplerMaxOutput = 662; // per 240 input samples

class SpeechResampler
{
public:
    // Builds w[k] = (k * 32768 + 220) / 441 and 32768 - w[k] for k = 0-440.
    static void BuildTables();
    static bool TablesReady();
    static int32_t Weight(int k) { return sWeight[k]; }
    static int32_t Complement(int k) { return sComplement[k]; }

    // Resamples `count` input samples; writes at most `maxOut` samples to out and returns how many it
    // wrote (the state advances over all of them even when output is cut).
    static int Resample(SpeechResamplerState& state, const int16_t* in, int count, int16_t* out, int maxOut);

private:
    static int32_t sWeight[cResamplerPhases];
    static int32_t sComplement[cResamplerPhases];
    static bool sReady;
};
