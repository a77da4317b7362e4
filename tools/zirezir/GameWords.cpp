// Acronyms and categories.
#include "GameWords.h"
#include <algorithm>

const char* const GameWords::cCategories[cCategoryCount] = {
    "Sports",    "Show Biz",       "Celebrities",  "Music",   "Politics",           "History",   "Science",
    "Geography", "Current Events", "Food + Drink", "Animals", "General Quorumatic", "Television"};

namespace
{
// Relative weights of A..Z as first letters; rare starters (Q, X, Z) stay possible but seldom.
constexpr int cWeights[26] = {11, 9, 10, 7, 5, 7,  6, 7, 5, 3, 3, 6, 9,
                              4,  4, 9,  1, 7, 13, 9, 2, 3, 7, 1, 2, 1};
} // namespace

// Each letter is drawn on its own from cWeights, which sum to 151. So S comes up with chance
// 13/151 and Q with 1/151, and letters may repeat.
std::string GameWords::Acronym(std::mt19937& random, size_t letters)
{
    std::discrete_distribution<int> pick(std::begin(cWeights), std::end(cWeights));
    std::string out;
    for (size_t i = 0; i < letters; ++i)
        out += static_cast<char>('A' + pick(random));
    return out;
}

// Round 1 gives 3 letters, round 2 gives 4, and round 3 or later gives 5. Round 0 or below also
// gives 3.
size_t GameWords::LettersForRound(int round) { return static_cast<size_t>(std::clamp(round + 2, 3, 5)); }

std::string GameWords::RandomCategory(std::mt19937& random)
{
    return cCategories[std::uniform_int_distribution<int>(0, cCategoryCount - 1)(random)];
}

// The whole list is shuffled and its first four are kept. The thirteen names differ, so the four
// do too.
std::vector<std::string> GameWords::FourCategories(std::mt19937& random)
{
    std::vector<std::string> all(std::begin(cCategories), std::end(cCategories));
    std::shuffle(all.begin(), all.end(), random);
    all.resize(4);
    return all;
}
