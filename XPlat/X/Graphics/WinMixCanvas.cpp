// Offscreen canvases: the pixel block and row table, and copies to and from other canvases.
#include "XPlat/X/Graphics/WinMixCanvas.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/xAssert.h"
#include <cstring>

// Forcing the count to 1 makes the single Close reach OnLastClose.
WinMixCanvas::~WinMixCanvas()
{
    if (m_openCount > 0)
    {
        xReportHere("Canvas wasn't closed.");
        m_openCount = 1;
        Close();
    }
    xMemFree(m_rowTable, eAllocObject, __FILE__, __LINE__);
    xMemFree(m_pixels, eAllocObject, __FILE__, __LINE__);
}

// Every check runs, so each bad argument gets its own report. Once pixels exist, later calls do
// nothing. If either allocation fails, the bounds and target stay unset.
void WinMixCanvas::Init(WinScreenCanvas* screenCanvas, int16_t width, int16_t height)
{
    bool ok = xVerify(width > 0);
    ok = xVerify(width < 9000) && ok;
    ok = xVerify(height > 0) && ok;
    ok = xVerify(height < 9000) && ok;
    ok = xVerify(screenCanvas) && ok;
    if (screenCanvas && !xVerify(screenCanvas->HasPalette()))
        ok = false;
    if (!ok || m_pixels)
        return;
    m_kind = eKindOffscreen;
    m_screen = screenCanvas;
    // Rows are padded to whole 4-byte words. For example, a width of 10 gives (80+31)/32 = 3
    // words, so 12 bytes per row.
    m_stride = ((width * 8 + 31) / 32) * 4;
    m_pixels = static_cast<uint8_t*>(xMemAlloc(static_cast<size_t>(m_stride) * static_cast<size_t>(height),
                                               eAllocObject, __FILE__, __LINE__));
    m_rowTable = static_cast<uint8_t**>(
        xMemAlloc(sizeof(uint8_t*) * static_cast<size_t>(height), eAllocObject, __FILE__, __LINE__));
    if (!m_pixels || !m_rowTable)
        return;
    std::memset(m_pixels, 0, static_cast<size_t>(m_stride) * static_cast<size_t>(height));
    // Rows are stored bottom-up, as the platform's bitmaps are.
    for (int i = 0; i < height; ++i)
        m_rowTable[i] = m_pixels + static_cast<size_t>(m_stride) * static_cast<size_t>(height - 1 - i);
    m_bounds = {0, 0, width, height};
    SetTarget(m_rowTable, &screenCanvas->GetPaletteTable());
}

// Both canvases are opened around the blit. On the screen, only the rectangle actually written is
// shown.
void WinMixCanvas::CopyTo(const xRect& srcRect, xCanvas* dst, const xRect& dstRect)
{
    if (!xVerify(dst))
        return;
    if (dst->GetKind() != eKindScreen && dst->GetKind() != eKindOffscreen)
    {
        xReportHere("You cannot copy from a WinG bitmap to an unkown bitmap");
        return;
    }
    WinCanvas* target = static_cast<WinCanvas*>(dst);
    Open();
    dst->Open();
    xRect written =
        xBlit::Stretch(target->GetTarget(), dstRect, GetTarget(), srcRect, eBlitCopy, 0, 0, nullptr);
    if (dst->GetKind() == eKindScreen && !written.IsEmpty())
        static_cast<WinScreenCanvas*>(dst)->ShowRect(written);
    dst->Close();
    Close();
}

// Offscreen sources are blitted directly and screen sources are refused. Any other kind is handed
// to the source's own CopyTo with the rectangles swapped.
void WinMixCanvas::CopyFrom(const xRect& dstRect, xCanvas* src, const xRect& srcRect)
{
    if (!xVerify(src))
        return;
    if (src->GetKind() == eKindOffscreen)
    {
        WinCanvas* source = static_cast<WinCanvas*>(src);
        Open();
        src->Open();
        xBlit::Stretch(GetTarget(), dstRect, source->GetTarget(), srcRect, eBlitCopy, 0, 0, nullptr);
        src->Close();
        Close();
        return;
    }
    if (src->GetKind() == eKindScreen)
    {
        xReportHere("You cannot copy from the screen to a WinG bitmap yet.");
        return;
    }
    src->CopyTo(srcRect, this, dstRect);
}
