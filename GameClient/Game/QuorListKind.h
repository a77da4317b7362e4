// The kinds of the ZireZir's lists, as carried in list events.
#pragma once
#include <cstdint>

enum QuorListKind : int32_t
{
    eListTypeUnknown = 0,
    eListTypeAnswer = 1,
    eListTypeScore = 2,
    eListTypeCategory = 3,
    eListTypePlayer = 4,
    eListTypeVoteCount = 5,
    eListTypeFaceoffScore = 6,
    eListTypeFaceoffSummary = 7,
    eListTypeBot = 8,
    eListTypeVotedFor = 9,
    eListTypePlayAd = 10,
    eListTypeDownloadAd = 11,
};

// The kind for a list word (letter case ignored), eListTypeUnknown for any other word.
QuorListKind QuorListKindFromWord(const char* word);
