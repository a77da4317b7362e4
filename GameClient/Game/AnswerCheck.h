// Whether a phrase fits the round's acronym: one word per letter, each word's first letter matching.
#pragma once

class AnswerCheck
{
public:
    // Letter case is ignored; a word's first alphabetic character counts (its first character if it has
    // none); a word that ends right after that character must be the letter I or A.
    static bool IsValidAnswer(const char* acronym, const char* text);
};
