// An offscreen 8-bit canvas (its pixels, rows padded to 4 bytes, and the row table, top row first) in
// which frames are composed before they are copied to the screen canvas.
#pragma once
#include "XPlat/X/Graphics/WinCanvas.h"

class WinScreenCanvas;

class WinMixCanvas : public WinCanvas
{
public:
    WinMixCanvas() = default;
    ~WinMixCanvas() override;

    // A bad size or a missing screen canvas is reported and leaves an empty canvas whose operations do
    // nothing.
    virtual void Init(WinScreenCanvas* screenCanvas, int16_t width, int16_t height);
    void CopyTo(const xRect& srcRect, xCanvas* dst, const xRect& dstRect) override;
    void CopyFrom(const xRect& dstRect, xCanvas* src, const xRect& srcRect) override;

    WinScreenCanvas* GetScreen() const { return m_screen; }
    int GetStride() const { return m_stride; }
    uint8_t* GetPixels() const { return m_pixels; }

private:
    WinScreenCanvas* m_screen = nullptr;
    uint8_t* m_pixels = nullptr;
    uint8_t** m_rowTable = nullptr;
    int m_stride = 0;
};
