// The acronym rule.
#include "AnswerRule.h"
#include <vector>

namespace
{
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool Alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
} // namespace

// Text past 512 characters is cut before the quotes are expanded. The rest is upper-cased and
// split on spaces, and runs of spaces make no empty words.
bool AnswerRule::Fits(const std::string& acronym, const std::string& text)
{
    // Double quotes become two apostrophes first, as on the client, so they never group words here.
    std::string upper;
    for (char c : text.substr(0, 512))
        upper += c == '"' ? std::string("''") : std::string(1, Upper(c));
    std::vector<std::string> words;
    size_t i = 0;
    while (i < upper.size())
    {
        if (upper[i] == ' ')
        {
            ++i;
            continue;
        }
        size_t end = upper.find(' ', i);
        if (end == std::string::npos)
            end = upper.size();
        words.push_back(upper.substr(i, end - i));
        i = end;
    }
    // One word per acronym letter: "BIG DOGS" cannot fit "BDA".
    if (words.size() != acronym.size())
        return false;
    for (size_t w = 0; w < words.size(); ++w)
    {
        const std::string& word = words[w];
        size_t p = 0;
        // Leading non-letters are skipped, so "(Big" counts as B. A word with no letter at all
        // compares its first character instead, so "4x" fits an acronym '4'.
        while (p < word.size() && !Alpha(word[p]))
            ++p;
        if (p == word.size())
            p = 0;
        if (word[p] != Upper(acronym[w]))
            return false;
        // Fails when the letter found is the word's last character. So "B" and "(B" fail while "A"
        // and "I" pass, and a one-character word with no letter, such as "4", also fails.
        if (p + 1 == word.size() && word[p] != 'A' && word[p] != 'I')
            return false;
    }
    return true;
}
