// Fuzz target for the SRF reader: add the input as an in-memory SRF image, then list it and load every
// entry. Nothing may crash, a loaded resource is never larger than the image it came from, and damaged
// entries are trace lines and codes, never a report (a box).
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QUOR_NONINTERACTIVE", "1", 1); // assertion boxes answer at once
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xSrf srf("fuzz");
    if (xProtected([&] { srf.AddImage(0, data, size, "fuzz.srf", 0); }) != 0)
        return 0;
    srf.PrintDirectory();
    uint16_t count = srf.CountEntries(0);
    for (uint16_t n = 0; n < count; ++n)
    {
        xSrfEntryInfo entry{};
        if (!srf.GetEntry(0, n, entry))
            std::abort();
        long reports = xAssertFailureCount();
        void* block = nullptr;
        int16_t code =
            xProtected([&] { block = srf.GetResource(entry.type, entry.id, 0, __FILE__, __LINE__); });
        if (code == 0 && srf.GetResourceSize(entry.type, entry.id) > size)
            std::abort();
        xSrfReleaseResource(block, __FILE__, __LINE__);
        char* text = nullptr;
        xProtected([&] { text = srf.GetString(entry.type, entry.id, 0, __FILE__, __LINE__); });
        xSrfReleaseResource(text, __FILE__, __LINE__);
        if (xAssertFailureCount() != reports)
            std::abort();
        srf.CountResources(entry.type, cSrfAllFiles);
    }
    return 0;
}
