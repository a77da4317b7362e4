// The animate master's screen canvas: the show window's canvas that is also a child handler of the master,
// so window repaints reach the master's sprite engine as ET_Repaint.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"

class AnimateScreenCanvas : public WinScreenCanvas, public EventHandler
{
public:
    using EventHandler::operator new;
    using EventHandler::operator delete;

    explicit AnimateScreenCanvas(EventHandler* pMaster);
    ~AnimateScreenCanvas() override = default;

    // Repaints the whole client area unless an assertion dialog is up.
    void OnActivateHook(bool active) override;
    // Sends ET_Repaint with the rectangle (window coordinates) to the master at once.
    void OnPaintHook(const xRect& r) override;

private:
    EventHandler* m_pMaster;
};
