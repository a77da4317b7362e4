// The drawing primitives shared by the screen and offscreen canvases, over an 8-bit picture given by its
// row table. Colours are matched against the palette of the screen canvas; the current colour serves as
// text, pen and brush colour alike. Pens, brushes and fonts are tracked platform objects.
#pragma once
#include "XPlat/X/Graphics/xBlit.h"
#include "XPlat/X/Graphics/xCanvas.h"

class xPaletteTable;

class WinCanvas : public xCanvas
{
public:
    WinCanvas() = default;
    ~WinCanvas() override;

    void Open(xCanvasState* save = nullptr) override;
    void Close(const xCanvasState* restore = nullptr) override;
    void SetColor(const xColor& color) override;
    void SetPenWidth(int16_t width) override;
    void SetFont(const xFontSpec& spec) override;
    int GetFontMetrics(int* ascent, int* descent, int* leading) override;
    void FillRect(const xRect& r) override;
    void FrameRect(const xRect& r) override;
    void FillOval(const xRect& r) override;
    void FrameOval(const xRect& r) override;
    void MoveTo(const xPoint& p) override;
    void LineTo(const xPoint& p) override;
    void DrawText(const char* s) override;
    int TextWidth(const char* s) override;

    // The picture drawn into (no rows when the canvas has none) and the palette colours are matched to.
    xBlitTarget GetTarget() const { return {m_rows, m_rows ? m_bounds : xRect{}}; }
    const xPaletteTable* GetPalette() const { return m_palette; }
    uint8_t GetColorIndex() const { return m_colorIndex; }
    xPoint GetPosition() const { return m_position; }

protected:
    void SetTarget(uint8_t* const* rows, const xPaletteTable* palette);
    // Each area drawn, clipped to the canvas (the screen canvas shows it).
    virtual void Touched(const xRect&) {}
    // The first Open and the last Close.
    virtual void OnFirstOpen() {}
    virtual void OnLastClose() {}
    // Asserts "Canvas isn't open." and says whether drawing may go on.
    bool CheckOpen();
    void ReleaseObjects();

private:
    void Plot(int x, int y, xRect& touched);
    void Span(int y, int x0, int x1, xRect& touched);
    void Stamp(int x, int y, int width, xRect& touched);
    void Oval(const xRect& r, bool fill);
    int CurrentFont();

    uint8_t* const* m_rows = nullptr;
    const xPaletteTable* m_palette = nullptr;
    uint8_t m_colorIndex = 0;
    xPoint m_position;
    void* m_pen = nullptr;
    void* m_brush = nullptr;
    void* m_fontObject = nullptr;
    int m_font = 0;
};
