// What a game is made of: acronyms drawn from our weighted letter table and the category names the
// client's art knows.
#pragma once
#include <random>
#include <string>
#include <vector>

class GameWords
{
public:
    static constexpr int cCategoryCount = 13;
    static const char* const cCategories[cCategoryCount];
    static constexpr const char* cFaceoffCategory = "General Quorumatic";

    // Letters A-Z, weighted towards letters many words begin with.
    static std::string Acronym(std::mt19937& random, size_t letters);
    // Round r's acronym length: 3 growing to 5.
    static size_t LettersForRound(int round);
    static std::string RandomCategory(std::mt19937& random);
    // Four distinct names.
    static std::vector<std::string> FourCategories(std::mt19937& random);
};
