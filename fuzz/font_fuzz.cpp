// Fuzz target for font faces: any bytes as a face from memory are registered, and each face added is
// sized twice, measured and made to draw bytes 0x20-0xFF into a small picture. Nothing may crash, and
// metrics stay within reason for the size asked.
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
    xFontResetRegistry();
    if (xFontRegisterMemory(data, size) == 0)
        return 0;
    static std::vector<uint8_t> pixels(96 * 64);
    static std::vector<uint8_t*> rows;
    if (rows.empty())
        for (int y = 0; y < 64; ++y)
            rows.push_back(pixels.data() + y * 96);
    for (int i = 0; i < xFontAddedFaceCount(); ++i)
    {
        const char* name = xFontAddedFaceName(i);
        for (int pixelSize : {9, 40})
        {
            int font = xFontCreate(name, pixelSize, pixelSize > 20);
            if (!font)
                continue;
            xFontMetrics m;
            if (!xFontGetMetrics(font, &m) || m.leading < 0)
                std::abort();
            for (int byte = 0x20; byte <= 0xFF; ++byte)
                xFontDrawByte(font, static_cast<uint8_t>(byte), rows.data(), {0, 0, 96, 64}, 8, 40, 1);
            xFontDestroy(font);
        }
    }
    return 0;
}
