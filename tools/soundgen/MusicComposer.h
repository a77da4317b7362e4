// A small seeded composer: chord loops, bass, melody and drums in one mood per music sequence, the
// introduction fanfare and the ads' jingles. The same arguments always give the same samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class MusicComposer
{
public:
    // A section of a looping sequence (resource 3000-3303): a seamless loop of 16-32 s whose tails run on
    // into its own start, in the tempo and key its whole sequence shares, so any section can follow any;
    // both ends ramp from and to silence over 5 ms so that no join clicks.
    // Empty for an ID that is not a looping section.
    static std::vector<int16_t> Section(int32_t resourceId);
    // The introduction (resource 3400): a fanfare of 8-12 s that ends on one final hit and rings out.
    static std::vector<int16_t> Intro();
    // Sample of the introduction's final hit.
    static size_t IntroFinalHit();
    // A 10-15 s jingle for a local ad; the seed picks tempo, key and tune.
    static std::vector<int16_t> Jingle(int seed);
};
