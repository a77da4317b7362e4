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
    // Each D leaves the input time A, the screen's start-up chain and 3 s (2 s of slack and the 1 s input
    // grace): D >= A + chain + 3000. The chains were measured in the end-to-end game's trace (a debug build
    // under the sanitizers on two shared cores), from the host line's arrival to the screen taking input or
    // showing its content, worst of four runs: starting 0.8 s, composition 6.9 s (answer field focused),
    // voting 1.8 s (votes open), scores 5.2 s (reveal), categories 2.2 s, segue 1.8 s, rules 0.5 s,
    // face-off composition 3.6 s, face-off voting 0.5 s, face-off scores 0.1 s, final scores 3.0 s. Screens
    // without input keep room to be seen after their chain.
    TimingProfile t;
    t.start = {6000, 0};
    t.composition = {23000, 12000};
    t.voting = {14000, 8000};
    t.scores = {14000, 0};
    t.categories = {12000, 6000};
    t.segue = {8000, 0};
    t.rules = {8000, 0};
    t.faceoffComposition = {18000, 10000};
    t.faceoffVoting = {13000, 8000};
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
