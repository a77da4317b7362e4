// The 21 sound effects, each a small recipe of oscillators, sweeps, noise and envelopes. Lengths that the
// screens count on are exact: effect 8 is 100 ms, 12 one second and 15 about 150 ms, because they are
// repeated in step with counters of those periods.
#pragma once
#include <cstdint>
#include <vector>

class EffectSynth
{
public:
    static constexpr int cEffectCount = 21;

    // Resource ID (2000-2020) of effect 1-21, 0 for any other number.
    static int32_t ResourceOf(int effect);
    // Effect number of a resource ID, 0 when it is none.
    static int EffectOf(int32_t resourceId);
    // Exact sample count of the effect's sound.
    static uint32_t LengthOf(int effect);
    // The effect's samples (empty for a number outside 1-21), peak at the effects level.
    static std::vector<int16_t> Make(int effect);
};
