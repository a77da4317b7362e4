// Show mode: what was changed on entering is put back on leaving.
#include "XPlat/X/xShowMode.h"
#include "XPlat/X/xTrace.h"

namespace
{
xAdControlFind sFind = nullptr;
xAdControlSend sSend = nullptr;
uint16_t sAdControlAnswer = 0;
bool sScreenSaverWasOn = false;

// The hooks set by xShowModeSetAdControl take the place of the platform lookup and sender; a
// nullptr hook falls back on the platform's own.
uintptr_t FindAdControl() { return sFind ? sFind() : xAdControlFindPlatform(); }

uint16_t SendAdControl(uintptr_t window, uintptr_t wParam)
{
    return sSend ? sSend(window, cAdControlMessage, wParam)
                 : xAdControlSendPlatform(window, cAdControlMessage, wParam);
}
} // namespace

void xShowModeSetAdControl(xAdControlFind find, xAdControlSend send)
{
    sFind = find;
    sSend = send;
}

void xShowModeEnter()
{
    xShowModeSetThreadPriority(true);
    uintptr_t window = FindAdControl();
    // The window's answer is kept: only a non-zero answer makes leaving send 1 again, and a
    // missing window counts as 0.
    sAdControlAnswer = window ? SendAdControl(window, 0) : 0;
    sScreenSaverWasOn = xScreenSaverIsActive();
    // The screen saver is switched off only when it was on, so leaving turns it back on only in
    // that case.
    if (sScreenSaverWasOn)
        xScreenSaverSetActive(false);
    xTrace("xShowMode: entered (ad control answer %u, screen saver %s).", sAdControlAnswer,
           sScreenSaverWasOn ? "switched off" : "already off");
}

void xShowModeLeave()
{
    xShowModeSetThreadPriority(false);
    if (sAdControlAnswer != 0)
    {
        // Looked up afresh, since the window may have closed while the show ran; the kept answer
        // is cleared either way.
        uintptr_t window = FindAdControl();
        if (window)
            SendAdControl(window, 1);
        sAdControlAnswer = 0;
    }
    if (sScreenSaverWasOn)
        xScreenSaverSetActive(true);
    sScreenSaverWasOn = false;
    xTrace("xShowMode: left.");
}
