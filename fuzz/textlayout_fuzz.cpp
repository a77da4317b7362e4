// Fuzz target for text layout: the first bytes choose a slot, a mode, a rectangle, a line limit and an
// alignment; the rest is the text. It is drawn straight, into its stretch buffer and stretched back.
// Nothing may crash or write outside the canvases.
#include "GameClient/Text/TextStrip.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
WinScreenCanvas* sScreen = nullptr;
WinStretchCanvas* sMix = nullptr;
TextStrip* sText = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QUOR_NONINTERACTIVE", "1", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    sScreen = new WinScreenCanvas();
    sScreen->Init("textlayout_fuzz");
    sMix = new WinStretchCanvas();
    sMix->Init(sScreen, 320, 240);
    sText = new TextStrip();
    sText->Load(sMix);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    const int slot = (data[0] | (data[1] << 8)) % (cNumTextSlots + 2) - 1; // -1 and 266 are refused
    const int16_t left = static_cast<int16_t>(static_cast<int8_t>(data[2]) * 3);
    const int16_t top = static_cast<int16_t>(static_cast<int8_t>(data[3]) * 2);
    const xRect rect = {left, top, static_cast<int16_t>(left + data[4] * 3),
                        static_cast<int16_t>(top + data[5])};
    const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    sText->SetText(slot, text.c_str());
    if (slot >= 0 && slot < cNumTextSlots)
    {
        sText->SetMaxLines(slot, static_cast<int16_t>(data[6] % 12));
        sText->SetAlignment(slot, static_cast<int16_t>(data[7] % 6));
        sText->SetEditSlot(slot, data[6] & 0x80);
        const int16_t box = sText->GetSlot(slot)->boxId;
        for (int mode : {0, 1, 2, 4, 5, 6 + data[7] % 4})
            sText->Draw(sMix, rect, static_cast<int16_t>(box + mode), data[6] & 3, 0);
    }
    return 0;
}
