// Fuzz target: looking values up in a version record read from an arbitrary file.
#include "GameClient/Config/VersionRecord.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VersionRecord record{};
    // Input shorter than the record leaves the rest zero from value-initialization, and longer
    // input is cut to the record's size, so every query reads only this local object.
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    for (const char* path : {"\\", "\\StringFileInfo\\040904b0\\Comments", "StringFileInfo\\040904b0\\x", ""})
    {
        const void* value = nullptr;
        size_t length = 0;
        if (VersionRecordQuery(record, path, &value, &length))
        {
            const char* p = static_cast<const char*>(value);
            const char* base = reinterpret_cast<const char*>(&record);
            // A found value must lie wholly inside the record's bytes; a pointer before it, or a
            // length reaching past its end, aborts.
            if (p < base || p + length > base + sizeof record)
                std::abort();
        }
    }
    return 0;
}
