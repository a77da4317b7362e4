// Reading the words of a ZireZir message.
#include "GameClient/Game/QuorWords.h"
#include <cstring>

namespace
{
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A null text counts as length 0, and no more than MAX_STRING_LENGTH characters are counted.
size_t Length(const char* text)
{
    return text ? strnlen(text, MAX_STRING_LENGTH) : 0;
}
} // namespace

// A null text is tokenised as empty text, so every index then reads as "" and as 0.
QuorWords::QuorWords(const char* text) : m_tokens(text ? text : "", Length(text))
{
}

// An index out of range gives "" instead of failing, which is how a missing argument reads as
// empty and as 0.
const char* QuorWords::Text(int index) const
{
    if (index < 0 || index >= m_tokens.count())
        return "";
    return m_tokens.token(static_cast<size_t>(index));
}

// For example, "  -12x" skips the spaces, takes the sign, stops at 'x' and gives -12, while "abc"
// gives 0.
int64_t QuorWords::ReadNumber(const char* p)
{
    if (!p)
        return 0;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    // Held just beyond the unsigned 32-bit range, so no digit count can overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= 0xFFFFFFFFLL)
            value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

int32_t QuorWords::Long(int index) const
{
    int64_t v = ReadNumber(Text(index));
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Negative values are not held at 0; they wrap through the cast, so "-1" reads as 4294967295.
uint32_t QuorWords::ULong(int index) const
{
    int64_t v = ReadNumber(Text(index));
    if (v > 0xFFFFFFFFLL)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

bool QuorWords::Is(int index, const char* text) const
{
    return SameText(Text(index), text);
}

// Two null pointers compare equal and one null does not. The texts must also end together, so "ab"
// differs from "abc".
bool QuorWords::SameText(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    return *a == *b;
}
