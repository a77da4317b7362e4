// The host's own reading of a message text: words separated by spaces, a word that begins with a double
// quote running to the next one (quotes removed), lenient numbers; and the writing of echoed texts.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class HostWords
{
public:
    // Longest message text read; the rest is ignored, as the client's IRC layer does.
    static constexpr size_t cMaxText = 512;
    // Longest echoed text: ngircd cuts relayed lines at 510 bytes, and the line carries more than the text.
    static constexpr size_t cMaxEcho = 400;
    static constexpr size_t cMaxWords = 32;

    explicit HostWords(const std::string& text);

    size_t Count() const { return m_words.size(); }
    // A missing word reads as empty.
    const std::string& Word(size_t index) const;
    // Word compared without regard to ASCII letter case.
    bool Is(size_t index, const char* word) const;
    // Strict: an optional minus and 1 to 10 digits, within the range of long; false otherwise.
    bool Number(size_t index, long& value) const;

    static bool SameIgnoringCase(const std::string& a, const std::string& b);
    // Text to send inside double quotes: '"' becomes "''", control characters are dropped. Empty when the
    // result would be longer than cMaxEcho.
    static std::string Echo(const std::string& text);
    // A word that travels unquoted (a nickname or channel): no spaces, commas, quotes or control characters.
    static bool PlainWord(const std::string& word, size_t maxLength);

private:
    std::vector<std::string> m_words;
};
