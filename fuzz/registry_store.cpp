// Fuzz target: the registry store's text file. Parsing any text and writing it back must be stable.
#include "XPlat/Linux/xRegistryStore.h"
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xRegStore first;
    xRegParse(std::string(reinterpret_cast<const char*>(data), size), first);
    std::string once = xRegFormat(first);
    xRegStore second;
    xRegParse(once, second);
    if (xRegFormat(second) != once)
        std::abort();
    for (const xRegNode& node : second.nodes)
        for (const xRegValue& v : node.values)
            if (xRegUnescape(xRegEscape(v.text)) != v.text)
                std::abort();
    return 0;
}
