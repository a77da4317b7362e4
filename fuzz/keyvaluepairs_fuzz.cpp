// Fuzzes keyword/value parsing: any text parses without reading past its end, and what is written
// back parses to the same number of pairs with the same keys.
#include "XPlat/X/KeyValuePairs.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so a read past the text's end is caught.
    char* text = static_cast<char*>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = '\0';
    KeyValuePairs kv;
    kv.Parse(text);
    std::free(text);
    for (size_t i = 0; i < kv.Count(); ++i)
    {
        const char* key = kv.Key(i);
        if (kv.Find(key) != static_cast<int>(i) || kv.IsNumber(key) == kv.IsString(key))
            std::abort();
    }
    // Values holding a double quote cannot be written back as one string; everything else round-trips.
    for (size_t i = 0; i < kv.Count(); ++i)
        if (std::strchr(kv.GetString(kv.Key(i)), '"'))
            return 0;
    KeyValuePairs back;
    if (!back.Parse(kv.Write().c_str()) || back.Count() != kv.Count())
        std::abort();
    for (size_t i = 0; i < kv.Count(); ++i)
        if (std::strcmp(back.Key(i), kv.Key(i)) != 0)
            std::abort();
    return 0;
}
