// Fuzzes the line tokenizer: tokens and rests stay inside the line, counts stay within their limits.
#include "XPlat/X/xToken.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input is capped eight bytes beyond MAX_STRING_LENGTH, while the tokenizer is given at most
    // MAX_STRING_LENGTH of them below.
    if (size > MAX_STRING_LENGTH + 8)
        size = MAX_STRING_LENGTH + 8;
    char* text = static_cast<char*>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = '\0';
    size_t len = size > MAX_STRING_LENGTH ? MAX_STRING_LENGTH : size;
    xToken t(text, len);
    if (t.count() > MAX_TOKENS)
        std::abort();
    char small[5];
    for (uint16_t i = 0; i < t.count(); ++i)
    {
        size_t tokenLen = std::strlen(t.token(i));
        size_t restLen = std::strlen(t.rest(i));
        // A rest longer than len would mean the tokenizer read past the length it was given.
        if (tokenLen > restLen || restLen > len)
            std::abort();
        // The five-byte buffer holds at most four characters and a terminator: a nine-character
        // token must come back cut to four or fewer, with the returned count equal to what was
        // copied.
        if (t.copyToken(i, small, sizeof small) != std::strlen(small) ||
            std::strlen(small) > sizeof small - 1)
            std::abort();
    }
    std::free(text);
    return 0;
}
