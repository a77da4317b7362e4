// The host's message words.
#include "HostWords.h"
#include <climits>

// Runs of spaces produce no empty words. A word that opens with a quote ends at the next quote or
// at the end of the text.
HostWords::HostWords(const std::string& input)
{
    std::string text = input.substr(0, cMaxText);
    size_t i = 0;
    while (i < text.size() && m_words.size() < cMaxWords)
    {
        if (text[i] == ' ')
        {
            ++i;
            continue;
        }
        if (text[i] == '"')
        {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos)
                close = text.size();
            m_words.push_back(text.substr(i + 1, close - i - 1));
            // Whatever follows a closing quote starts a new word even without a space: say "a b"c
            // reads as say, a b, c. A pair of quotes gives an empty word.
            i = close + 1;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == std::string::npos)
            end = text.size();
        m_words.push_back(text.substr(i, end - i));
        i = end;
    }
}

const std::string& HostWords::Word(size_t index) const
{
    // The empty string is static, so the reference returned for a missing index stays valid.
    static const std::string empty;
    return index < m_words.size() ? m_words[index] : empty;
}

bool HostWords::SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        // Only ASCII letters are folded, and every other byte must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool HostWords::Is(size_t index, const char* word) const { return SameIgnoringCase(Word(index), word); }

bool HostWords::Number(size_t index, long& value) const
{
    const std::string& w = Word(index);
    // "-42" gives start 1 and n = 42, then -42. A lone "-" and an empty word fail the size check.
    size_t start = !w.empty() && w[0] == '-' ? 1 : 0;
    if (w.size() == start || w.size() - start > 10)
        return false;
    long long n = 0;
    for (size_t i = start; i < w.size(); ++i)
    {
        if (w[i] < '0' || w[i] > '9')
            return false;
        n = n * 10 + (w[i] - '0');
    }
    if (start)
        n = -n;
    // Ten digits always fit in long long. This check rejects values such as "9999999999" where
    // long has 32 bits.
    if (n < LONG_MIN || n > LONG_MAX)
        return false;
    value = static_cast<long>(n);
    return true;
}

std::string HostWords::Echo(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        if (c == '"')
            out += "''";
        else
            out += c;
        // The size is checked after each addition, so a quote counts as two characters: 399
        // characters followed by a quote reach 401 and give an empty result.
        if (out.size() > cMaxEcho)
            return "";
    }
    return out;
}

bool HostWords::PlainWord(const std::string& word, size_t maxLength)
{
    if (word.empty() || word.size() > maxLength)
        return false;
    for (char c : word)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == ',' || c == '"')
            return false;
    return true;
}
