// An abstract drawing surface with a small drawing state (colour, pen width, font), drawing primitives
// and copies between canvases. Drawing is bracketed by Open and Close, which nest.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include "XPlat/X/xMemory.h"

class xCanvas : public xObject
{
public:
    enum : int16_t
    {
        eKindScreen = 1,
        eKindOffscreen = 2,
    };
    static constexpr int16_t cMaxOpenCount = 100;

    xCanvas() = default;
    xCanvas(const xCanvas&) = delete;
    xCanvas& operator=(const xCanvas&) = delete;
    virtual ~xCanvas();

    virtual void Open(xCanvasState* save = nullptr) = 0;
    virtual void Close(const xCanvasState* restore = nullptr) = 0;
    virtual void ResetState();
    virtual void SetState(const xCanvasState* xcs);
    virtual void GetState(xCanvasState* xcs) const;
    virtual void SetColor(const xColor& color) = 0;
    virtual void SetPenWidth(int16_t width) = 0;
    virtual void SetFont(const xFontSpec& spec) = 0;
    // Each output may be null; returns the line height (height plus external leading).
    virtual int GetFontMetrics(int* ascent, int* descent, int* leading) = 0;
    virtual void FillRect(const xRect& r) = 0;
    virtual void FrameRect(const xRect& r) = 0;
    virtual void FillOval(const xRect& r) = 0;
    virtual void FrameOval(const xRect& r) = 0;
    virtual void MoveTo(const xPoint& p) = 0;
    virtual void LineTo(const xPoint& p) = 0;
    virtual void DrawText(const char* s) = 0;
    virtual int TextWidth(const char* s) = 0;
    // The box of text whose baseline starts at (x, y).
    virtual xRect TextBounds(int16_t x, int16_t y, const char* s);
    virtual void CopyTo(const xRect& srcRect, xCanvas* dst, const xRect& dstRect) = 0;
    virtual void CopyFrom(const xRect& dstRect, xCanvas* src, const xRect& srcRect) = 0;

    int16_t GetOpenCount() const { return m_openCount; }
    const xRect& GetBounds() const { return m_bounds; }
    int16_t GetKind() const { return m_kind; }
    const xCanvasState& GetCurrentState() const { return m_state; }

protected:
    xCanvasState m_state;
    int16_t m_openCount = 0;
    xRect m_bounds;
    int16_t m_kind = 0;
};
