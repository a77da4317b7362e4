// List kind words.
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Game/QuorWords.h"

// Kind i + 1 belongs to the word at index i, so "answer" gives 1 and "download_ad" gives 11;
// cWords must stay in the enum's order.
QuorListKind QuorListKindFromWord(const char* word)
{
    static const char* const cWords[] = {"answer",     "score",         "category",        "player",
                                         "vote_count", "faceoff_score", "faceoff_summary", "bot",
                                         "voted_for",  "play_ad",       "download_ad"};
    // 11 is the length of cWords and must change with it.
    for (int i = 0; i < 11; ++i)
        if (QuorWords::SameText(word, cWords[i]))
            return static_cast<QuorListKind>(i + 1);
    return eListTypeUnknown;
}
