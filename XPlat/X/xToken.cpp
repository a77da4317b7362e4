// Line tokenizer: spaces separate, double quotes group; the working copy is split in place.
#include "XPlat/X/xToken.h"
#include "XPlat/X/xAssert.h"
#include <cstring>

namespace
{
// Shared by copyToken and copyRest: a null buffer or size 0 copies nothing and returns 0.
size_t CopyOut(const char* text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    size_t len = std::strlen(text);
    // Cut to size - 1: "hello" into a 4-byte buffer gives "hel" and returns 3.
    if (len > size - 1)
        len = size - 1;
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
    return len;
}
} // namespace

xToken::xToken(const char* text, size_t usMaxLen)
{
    // Everything is emptied before the length check, so a rejected length leaves no tokens and
    // token() returns "".
    m_working[0] = m_pristine[0] = '\0';
    m_tokens[0] = nullptr;
    if (!xVerify(usMaxLen <= MAX_STRING_LENGTH))
        return;
    // strnlen stops at usMaxLen or at the first NUL; a null text counts as empty.
    size_t len = text ? strnlen(text, usMaxLen) : 0;
    // m_working is split by NULs during tokenizing, while m_pristine stays whole for rest().
    std::memcpy(m_working, text ? text : "", len);
    std::memcpy(m_pristine, text ? text : "", len);
    // The buffers hold MAX_STRING_LENGTH + 1 bytes, so even a 512-character line keeps its
    // terminator.
    m_working[len] = m_pristine[len] = '\0';
    m_copyLength = static_cast<uint16_t>(len + 1);
    Tokenize();
}

void xToken::Tokenize()
{
    enum
    {
        eBetween,
        ePlain,
        eQuoted
    } state = eBetween;
    m_count = 0;
    for (char* p = m_working; *p; ++p)
    {
        switch (state)
        {
        case eBetween:
            if (*p == ' ')
                break;
            // The table has MAX_TOKENS + 1 slots, so index 256 can still take the closing nullptr.
            if (m_count == MAX_TOKENS)
            {
                // Later tokens are dropped; rest() of the last one still reaches the end of the line.
                m_tokens[m_count] = nullptr;
                return;
            }
            if (*p == '"')
            {
                // A quoted token starts after its opening quote.
                m_tokens[m_count++] = p + 1;
                state = eQuoted;
            }
            else
            {
                m_tokens[m_count++] = p;
                state = ePlain;
            }
            break;
        case ePlain:
            if (*p == ' ')
            {
                *p = '\0';
                state = eBetween;
            }
            break;
        case eQuoted:
            // Without a closing quote the token runs to the end of the line, spaces included.
            if (*p == '"')
            {
                // Whatever follows the closing quote up to the next space belongs to no token.
                *p = '\0';
                state = ePlain;
            }
            break;
        }
    }
    m_tokens[m_count] = nullptr;
}

const char* xToken::token(size_t usTokenIndex) const
{
    if (!xVerify(usTokenIndex < MAX_TOKENS))
        return "";
    if (usTokenIndex >= m_count)
        return "";
    return m_tokens[usTokenIndex];
}

const char* xToken::rest(size_t usStartTokenIndex) const
{
    if (!xVerify(usStartTokenIndex < MAX_TOKENS))
        return "";
    if (usStartTokenIndex >= m_count)
        return "";
    // Uses the token's offset in the untouched copy: for the line a "b c" d, token 1 starts at
    // offset 3, so rest(1) is b c" d.
    return m_pristine + (m_tokens[usStartTokenIndex] - m_working);
}

size_t xToken::copyToken(size_t usTokenIndex, char* buffer, size_t size) const
{
    return CopyOut(token(usTokenIndex), buffer, size);
}

size_t xToken::copyRest(size_t usStartTokenIndex, char* buffer, size_t size) const
{
    return CopyOut(rest(usStartTokenIndex), buffer, size);
}
