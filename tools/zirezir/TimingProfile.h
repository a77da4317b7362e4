// How long each screen of a game lasts: D, the phase time, and A, the input time within it (milliseconds).
#pragma once
#include <cstdint>
#include <string>

struct PhaseTime
{
    uint32_t d = 0;
    uint32_t a = 0;
};

struct TimingProfile
{
    PhaseTime start, composition, voting, scores, categories, segue, rules;
    PhaseTime faceoffComposition, faceoffVoting, faceoffScores, finalScores;
    // An ad break lasts its ads' durations plus this.
    uint32_t adsExtra = 8000;
    // Answers, votes and choices still count this long after D: lines in flight when the phase ends.
    uint32_t inputGrace = 1000;

    static TimingProfile Normal();
    // Short phases for tests: each still leaves its screen's start-up chain and the input time.
    static TimingProfile Fast();
    // "normal" or "fast"; false for any other name.
    static bool ByName(const std::string& name, TimingProfile& out);
};
