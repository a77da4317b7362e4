// The timing profiles.
#include "TimingProfile.h"

TimingProfile TimingProfile::Normal()
{
    TimingProfile t;
    t.start = {10000, 0};
    t.composition = {75000, 60000};
    t.voting = {40000, 25000};
    t.scores = {25000, 0};
    t.categories = {20000, 15000};
    t.segue = {12000, 0};
    t.rules = {15000, 0};
    t.faceoffComposition = {45000, 30000};
    t.faceoffVoting = {30000, 20000};
    t.faceoffScores = {12000, 0};
    t.finalScores = {25000, 0};
    t.adsExtra = 8000;
    return t;
}

TimingProfile TimingProfile::Fast()
{
    // Start-up chains of the round screens take up to about 4 s under the sanitizers: D >= A + chain + 3 s.
    TimingProfile t;
    t.start = {6000, 0};
    t.composition = {22000, 12000};
    t.voting = {18000, 8000};
    t.scores = {14000, 0};
    t.categories = {14000, 6000};
    t.segue = {8000, 0};
    t.rules = {8000, 0};
    t.faceoffComposition = {20000, 10000};
    t.faceoffVoting = {18000, 8000};
    t.faceoffScores = {10000, 0};
    t.finalScores = {12000, 0};
    t.adsExtra = 6000;
    return t;
}

bool TimingProfile::ByName(const std::string& name, TimingProfile& out)
{
    if (name == "normal")
        out = Normal();
    else if (name == "fast")
        out = Fast();
    else
        return false;
    return true;
}
