// The rule an answer must meet, the same the client applies before sending: one word per letter of the
// acronym, each word's first letter (its first character when it has none) that letter, and a word of one
// letter only "A" or "I".
#pragma once
#include <string>

class AnswerRule
{
public:
    static bool Fits(const std::string& acronym, const std::string& text);
};
