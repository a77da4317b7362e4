// The screen canvas: window adoption, the shadow and its palette, the window procedure.
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/xBlit.h"
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xMouseInput.h"
#include <cstring>

// The canvas that receives the show window's messages through WindowProc; null while none is
// attached.
WinScreenCanvas* WinScreenCanvas::sm_pWindowCanvas = nullptr;

WinScreenCanvas::WinScreenCanvas() { m_kind = eKindScreen; }

WinScreenCanvas::~WinScreenCanvas()
{
    // A canvas destroyed while still open is reported, and its count is forced to 1 so a single
    // Close stands in for every missing one.
    if (m_openCount > 0)
    {
        xReportHere("Canvas wasn't closed.");
        m_openCount = 1;
        Close();
    }
    // Only the canvas currently receiving window messages clears the window procedure and the
    // static pointer.
    if (sm_pWindowCanvas == this)
    {
        xSetShowWindowProc(nullptr);
        sm_pWindowCanvas = nullptr;
    }
    // m_hasWindow is false after OnDestroy, so a window already destroyed is not detached again.
    if (m_hasWindow)
        xScreenDetach();
    FreeShadow();
}

void WinScreenCanvas::FreeShadow()
{
    xMemFree(m_rowTable, eAllocObject, __FILE__, __LINE__);
    xMemFree(m_pixels, eAllocObject, __FILE__, __LINE__);
    m_rowTable = nullptr;
    m_pixels = nullptr;
    SetTarget(nullptr, &m_palette);
}

void WinScreenCanvas::Init(const char* name)
{
    if (m_hasWindow)
    {
        xReportHere("Canvas is being initialized more than once.");
        return;
    }
    m_kind = eKindScreen;
    int width = 0, height = 0;
    // A null or empty name falls back to the default title; a failed open or a zero-sized client
    // area raises code 2.
    if (!xScreenOpen(name && *name ? name : "xPlat Generic 1", &width, &height) || width <= 0 || height <= 0)
    {
        xThrow(2);
        return;
    }
    // The shadow is one byte per pixel with rows packed and no padding: a 640 x 480 client area
    // takes 307200 bytes and 480 row pointers into it.
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_pixels = static_cast<uint8_t*>(xMemAlloc(bytes, eAllocObject, __FILE__, __LINE__));
    m_rowTable = static_cast<uint8_t**>(
        xMemAlloc(sizeof(uint8_t*) * static_cast<size_t>(height), eAllocObject, __FILE__, __LINE__));
    if (!m_pixels || !m_rowTable)
        return;
    std::memset(m_pixels, 0, bytes);
    for (int i = 0; i < height; ++i)
        m_rowTable[i] = m_pixels + static_cast<size_t>(width) * static_cast<size_t>(i);
    // Width and height are narrowed to int16_t here.
    m_bounds = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    SetTarget(m_rowTable, &m_palette);
    m_hasWindow = true;
    sm_pWindowCanvas = this;
    // The static pointer is set before the procedure is installed, so the first message already
    // finds this canvas.
    xSetShowWindowProc(&WindowProc);
    xScreenAttach(m_rowTable, width, height, &m_palette);
    // SetPalette refuses a canvas that is not open, hence the Open and Close around it.
    Open();
    SetPalette(&xPaletteTable::BuiltIn());
    Close();
}

void WinScreenCanvas::OnFirstOpen()
{
    // The stored state starts again as black, thinnest pen, no font (no objects are made for it).
    ReleaseObjects();
    // m_state is reset directly rather than through the setters, so no platform calls are made for
    // it.
    m_state = xCanvasState{};
    SetTarget(m_rowTable, &m_palette);
}

void WinScreenCanvas::SetPalette(const xPalette* xp)
{
    if (!xVerify(xp))
        return;
    if (!CheckOpen())
        return;
    // The platform palette object is tracked like pens and brushes.
    if (xMemFailureDue())
    {
        // When xMemFailureDue reports a failure, a null palette object is registered with
        // xMemRegister and the current palette is kept.
        xMemRegister(nullptr, eGDIObject, __FILE__, __LINE__, sizeof(xPalette), 2);
        return;
    }
    m_palette.Set(*xp);
    m_hasPalette = true;
    // The target is set again with the new palette; the screen is told of the change only while a
    // window exists.
    SetTarget(m_rowTable, &m_palette);
    if (m_hasWindow)
        xScreenPaletteChanged();
}

void WinScreenCanvas::ShowRect(const xRect& r)
{
    if (m_hasWindow)
        xScreenShowRect(r);
}

bool WinScreenCanvas::SaveSnapshot(const char* path) { return xCanvasSavePNG(this, path); }

void WinScreenCanvas::CopyTo(const xRect& srcRect, xCanvas* dst, const xRect& dstRect)
{
    if (!xVerify(dst))
        return;
    dst->CopyFrom(dstRect, this, srcRect);
}

void WinScreenCanvas::CopyFrom(const xRect& dstRect, xCanvas* src, const xRect& srcRect)
{
    if (!xVerify(src))
        return;
    // Two screen canvases share the same pixel layout, so the copy is a direct eBlitCopy between
    // their row tables, scaled when the rectangles differ; any other source is asked to copy
    // itself here through its CopyTo.
    if (src->GetKind() == eKindScreen)
    {
        Open();
        src->Open();
        xRect written = xBlit::Stretch(GetTarget(), dstRect, static_cast<WinCanvas*>(src)->GetTarget(),
                                       srcRect, eBlitCopy, 0, 0, nullptr);
        // Only the part actually written is shown.
        if (!written.IsEmpty())
            ShowRect(written);
        src->Close();
        Close();
        return;
    }
    src->CopyTo(srcRect, this, dstRect);
}

void WinScreenCanvas::OnSize(int, int, int)
{
    // The client area is the show's fixed size; the window scales it.
}

// Closing the window ends the message loop; the canvas itself is not torn down here.
void WinScreenCanvas::OnClose() { xPostQuitMessage(0); }

void WinScreenCanvas::OnDestroy() { m_hasWindow = false; }

void WinScreenCanvas::OnActivate(bool active) { OnActivateHook(active); }

void WinScreenCanvas::OnPaint(const xRect& r) { OnPaintHook(r); }

intptr_t WinScreenCanvas::WindowProc(xWindow, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WinScreenCanvas* canvas = sm_pWindowCanvas;
    if (!canvas)
        return 0;
    // Coordinates are the signed low and high 16 bits of lParam: 0xFFFF0010 gives x = 16 and y =
    // -1.
    int x = static_cast<int16_t>(lParam & 0xFFFF);
    int y = static_cast<int16_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF);
    switch (message)
    {
    case xWM_DESTROY:
        canvas->OnDestroy();
        return 0;
    case xWM_SIZE:
        canvas->OnSize(static_cast<int>(wParam), x, y);
        return 0;
    case xWM_ACTIVATE:
        canvas->OnActivate(wParam != 0);
        return 0;
    case xWM_PAINT:
        // Paint always hands the hook the whole canvas bounds.
        canvas->OnPaint(canvas->GetBounds());
        return 0;
    case xWM_CLOSE:
        canvas->OnClose();
        return 0;
    case xWM_MOUSEMOVE:
        // Mouse input codes: 3 for a move, 1 for left button down, 2 for left button up.
        xMouseInput(3, x, y);
        return 0;
    case xWM_LBUTTONDOWN:
        xMouseInput(1, x, y);
        return 0;
    case xWM_LBUTTONUP:
        xMouseInput(2, x, y);
        return 0;
    // Every message returns 0, handled or not.
    default:
        return 0;
    }
}
