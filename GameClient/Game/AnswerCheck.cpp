// The acronym check of a typed phrase.
#include "GameClient/Game/AnswerCheck.h"
#include "GameClient/Game/QuorCommandFormatter.h"
#include "XPlat/X/xToken.h"
#include <cctype>
#include <cstring>
#include <string>

namespace
{
bool IsAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

// Each quote in the text becomes two apostrophes, which are not letters, so a quoted word is
// matched by its first real letter: acronym "ab" and text "\"apple\" bird" become "''APPLE''
// BIRD", and the first word is matched at its A.
bool AnswerCheck::IsValidAnswer(const char* acronym, const char* text)
{
    if (!acronym || !text)
        return false;
    char replaced[MAX_STRING_LENGTH + 1];
    QuorCommandFormatter::ReplaceQuotes(text, replaced, sizeof replaced);
    for (char* p = replaced; *p; ++p)
        *p = Upper(*p);
    xToken words(replaced, std::strlen(replaced));
    size_t letters = std::strlen(acronym);
    // One word per acronym letter, counted over the tokens xToken finds; an extra or missing word
    // fails at once.
    if (words.count() != letters)
        return false;
    for (size_t i = 0; i < letters; ++i)
    {
        const char* word = words.token(i);
        const char* p = word;
        while (*p && !IsAlpha(*p))
            ++p;
        // A word with no letter at all, such as "42", is compared by its first character.
        if (!*p)
            p = word;
        if (*p != Upper(acronym[i]))
            return false;
        // A word that ends right after its matched letter, such as "B" or "''B", is refused, while
        // "I" and "A" pass.
        if (p[1] == '\0' && *p != 'I' && *p != 'A')
            return false;
    }
    return true;
}
