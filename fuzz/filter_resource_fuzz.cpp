// Fuzzes the language filter resource parser: it reads only the bytes it is given, and what it accepts
// is a list of bounded, non-empty, lower-case patterns.
#include "GameClient/Filter/FilterResource.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the end is caught.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, data, size);
    FilterResource::Contents contents;
    FilterResource::Result result = FilterResource::Parse(copy, size, contents);
    if (result == FilterResource::eOk)
    {
        if (contents.computed != contents.stored)
            std::abort();
        for (const std::string& pattern : contents.patterns)
        {
            if (pattern.empty() || pattern.size() > FilterResource::cMaxLineLength)
                std::abort();
            for (char c : pattern)
                if (c >= 'A' && c <= 'Z')
                    std::abort();
        }
    }
    else if (!contents.patterns.empty())
        std::abort();
    std::free(copy);
    return 0;
}
