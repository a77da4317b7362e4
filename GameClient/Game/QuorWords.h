// The words of one ZireZir message (at most 512 characters): word 0 the keyword, then its arguments, read
// as texts or as decimal numbers. A missing word reads as empty text and as 0.
#pragma once
#include "XPlat/X/xToken.h"
#include <cstdint>

class QuorWords
{
public:
    explicit QuorWords(const char* text);

    uint16_t Count() const { return m_tokens.count(); }
    const char* Text(int index) const;
    // Leading spaces skipped, an optional sign, then the digits up to the first other character; text
    // without digits is 0. Values beyond the 32-bit range are held at its ends.
    int32_t Long(int index) const;
    // The same reading as an unsigned 32-bit number (a negative number wraps, as the serials do).
    uint32_t ULong(int index) const;
    // Word index equals text without regard to ASCII letter case.
    bool Is(int index, const char* text) const;

    static bool SameText(const char* a, const char* b);
    static int64_t ReadNumber(const char* text);

private:
    xToken m_tokens;
};
