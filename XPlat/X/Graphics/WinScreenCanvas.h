// The program's one show window as a canvas: its 8-bit shadow (the client area), the program palette and
// the window procedure that turns window messages into hooks and mouse input.
#pragma once
#include "XPlat/X/Graphics/WinCanvas.h"
#include "XPlat/X/Graphics/xPaletteTable.h"
#include "XPlat/X/xModule.h"

class WinScreenCanvas : public WinCanvas
{
public:
    WinScreenCanvas();
    ~WinScreenCanvas() override;

    // Adopts the show window (or opens one) titled name, makes the shadow of its client size and sets the
    // built-in palette. Raises code 2 when the platform has no window.
    virtual void Init(const char* name);
    virtual void SetPalette(const xPalette* xp);
    virtual void OnActivateHook(bool) {}
    virtual void OnPaintHook(const xRect&) {}
    virtual void OnSize(int type, int cx, int cy);
    virtual void OnClose();
    virtual void OnDestroy();
    virtual void OnActivate(bool active);
    virtual void OnPaint(const xRect& r);

    void CopyTo(const xRect& srcRect, xCanvas* dst, const xRect& dstRect) override;
    void CopyFrom(const xRect& dstRect, xCanvas* src, const xRect& srcRect) override;

    bool HasWindow() const { return m_hasWindow; }
    bool HasPalette() const { return m_hasPalette; }
    const xPaletteTable& GetPaletteTable() const { return m_palette; }
    // Shows an area of the shadow at the next frame.
    void ShowRect(const xRect& r);
    // Writes the shadow as an indexed PNG.
    bool SaveSnapshot(const char* path);

    static intptr_t WindowProc(xWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

protected:
    void Touched(const xRect& r) override { ShowRect(r); }
    void OnFirstOpen() override;

private:
    void FreeShadow();

    static WinScreenCanvas* sm_pWindowCanvas;
    xPaletteTable m_palette;
    bool m_hasPalette = false;
    bool m_hasWindow = false;
    uint8_t* m_pixels = nullptr;
    uint8_t** m_rowTable = nullptr;
};
