// The animate master's screen canvas.
#include "GameClient/Animate/AnimateScreenCanvas.h"
#include "XPlat/X/xModule.h"

AnimateScreenCanvas::AnimateScreenCanvas(EventHandler* pMaster) : EventHandler(pMaster), m_pMaster(pMaster)
{
    SetName("AnimateScreenCanvas");
}

void AnimateScreenCanvas::OnActivateHook(bool)
{
    // While an assertion dialog is up, no repaint is sent.
    if (xModuleGet().inAssertion)
        return;
    OnPaintHook(GetTarget().bounds);
}

void AnimateScreenCanvas::OnPaintHook(const xRect& r)
{
    if (!m_pMaster)
        return;
    Event event(ET_Repaint);
    // The rectangle goes by address and size; SendTo delivers it at once, while r still lives.
    event.SetParam(0, static_cast<const void*>(&r), static_cast<uint16_t>(sizeof(xRect)));
    SendTo(m_pMaster, event);
}
