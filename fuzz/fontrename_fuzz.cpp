// Fuzz target for the font renamer: any bytes are refused, or renamed into a font that FreeType opens
// and the face registry takes.
#include "FontRenamer.h"
#include "XPlat/X/Graphics/xFont.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QUOR_NONINTERACTIVE", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> in(data, data + size);
    std::vector<uint8_t> out;
    const FontNames names = {"Quor SemiBold", "Regular", "Quor-SemiBold", "Quor", "SemiBold", 600};
    if (!FontRenamer::Rename(in, names, out, nullptr))
        return out.empty() ? 0 : (std::abort(), 0);
    xFontResetRegistry();
    if (xFontRegisterMemory(out.data(), out.size()) == 0)
        std::abort();
    xFontResetRegistry();
    return 0;
}
