// Splits one line of at most 512 characters into up to 256 tokens separated by spaces; a token in double
// quotes may contain spaces. The untouched line is kept too, so rest(i) gives the line from token i on.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstddef>
#include <cstdint>

constexpr uint16_t MAX_STRING_LENGTH = 512;
constexpr uint16_t MAX_TOKENS = 256;

class xToken : public xObject
{
  public:
    // Copies at most usMaxLen characters of text (fewer when text ends earlier); a longer length than
    // MAX_STRING_LENGTH is reported and leaves no tokens.
    xToken(const char* text, size_t usMaxLen);
    // The token table points into this object's own copy.
    xToken(const xToken&) = delete;
    xToken& operator=(const xToken&) = delete;

    uint16_t count() const { return m_count; }
    // The i-th token (0-based), or "" when there is none.
    const char* token(size_t usTokenIndex) const;
    // The rest of the line from where token i starts, separators and quotes included, or "".
    const char* rest(size_t usStartTokenIndex) const;
    // Copy into a caller's buffer, cut to size - 1 characters and always NUL-terminated; return the length.
    size_t copyToken(size_t usTokenIndex, char* buffer, size_t size) const;
    size_t copyRest(size_t usStartTokenIndex, char* buffer, size_t size) const;

  private:
    void Tokenize();

    char m_working[MAX_STRING_LENGTH + 1];
    char m_pristine[MAX_STRING_LENGTH + 1];
    char* m_tokens[MAX_TOKENS + 1];
    uint16_t m_count = 0;
    uint16_t m_copyLength = 0;
};
