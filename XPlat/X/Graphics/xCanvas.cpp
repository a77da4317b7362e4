// The state operations every canvas shares.
#include "XPlat/X/Graphics/xCanvas.h"
#include "XPlat/X/xAssert.h"

xCanvas::~xCanvas()
{
    // Only reported; nothing is closed here.
    if (m_openCount != 0)
        xReportHere("Canvas wasn't closed.");
}

void xCanvas::ResetState()
{
    // Each setter runs only when the value differs, so a canvas already in that state gets no
    // calls; colours compare without pad.
    if (!(m_state.color == xColor{}))
        SetColor(xColor{});
    if (m_state.penWidth != 0)
        SetPenWidth(0);
    if (!(m_state.font == xFontSpec{}))
        SetFont(xFontSpec{});
}

void xCanvas::SetState(const xCanvasState* xcs)
{
    if (!xVerify(xcs))
        return;
    if (!(m_state.color == xcs->color))
        SetColor(xcs->color);
    if (m_state.penWidth != xcs->penWidth)
        SetPenWidth(xcs->penWidth);
    if (!(m_state.font == xcs->font))
        SetFont(xcs->font);
}

void xCanvas::GetState(xCanvasState* xcs) const
{
    if (xcs)
        *xcs = m_state;
}

xRect xCanvas::TextBounds(int16_t x, int16_t y, const char* s)
{
    int ascent = 0, descent = 0;
    GetFontMetrics(&ascent, &descent, nullptr);
    int width = TextWidth(s);
    // The top is y - ascent and the bottom y + descent: at (5, 20) with ascent 12, descent 3 and
    // width 40 the box is (5, 8, 45, 23).
    return {x, static_cast<int16_t>(y - ascent), static_cast<int16_t>(x + width),
            static_cast<int16_t>(y + descent)};
}
