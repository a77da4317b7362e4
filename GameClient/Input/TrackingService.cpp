// Drag tracking on a mouse slave and a 100 ms timer.
#include "GameClient/Input/TrackingService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Input/MouseService.h"
#include "XPlat/X/xTrace.h"

TrackingService::TrackingService(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("TrackingService");
}

TrackingService::~TrackingService()
{
    // The mouse slave and the timer belong to this handler and are deleted with it.
    delete m_pMouse;
    delete m_pTimer;
}

void TrackingService::Init(const HandlerRect& rect)
{
    // A later Init only changes the tracked area. The slave and the timer are created once.
    if (!m_pMouse)
    {
        m_pMouse = xNew MouseService(this, false);
        // Depth 0 makes this slave the newest at depth 0, so it is hit-tested before earlier
        // depth-0 slaves.
        m_pMouse->SetDepth(0);
    }
    m_pMouse->SetBounds(rect);
    if (!m_pTimer)
        m_pTimer = xNew TimerEventHandler(this);
}

void TrackingService::Accumulate(const Event& event)
{
    int16_t x = 0, y = 0;
    event.GetParam(2, x);
    event.GetParam(3, y);
    // For example, with the last point (10, 10), the event at (14, 7) and the sum at (2, 0), the
    // sum becomes (6, -3).
    m_moved.x = static_cast<int16_t>(m_moved.x + (x - m_last.x));
    m_moved.y = static_cast<int16_t>(m_moved.y + (y - m_last.y));
    m_last = {x, y};
}

int16_t TrackingService::Handle(Event& event)
{
    int16_t x = 0, y = 0;
    switch (event.GetType())
    {
    case ET_MouseButtonDown:
        event.GetParam(2, x);
        event.GetParam(3, y);
        // Screen coordinates are used so the sum stays correct while the element itself moves. The
        // capture keeps moves outside the area coming, and timer 0 ticks every cTickMs.
        m_tracking = 1;
        m_last = {x, y};
        m_moved = {0, 0};
        if (m_pMouse)
            m_pMouse->Capture();
        if (m_pTimer)
            m_pTimer->SetTimer(0, cTickMs, -1);
        xTrace("Tracking...");
        return 0;
    case ET_MouseMove:
        if (m_tracking)
            Accumulate(event);
        return 0;
    case ET_MouseButtonUp:
        if (m_tracking)
        {
            // The movement since the last tick, up to where the button came up, is delivered now: a drag
            // shorter than one tick would otherwise be lost with the stopped timer.
            Accumulate(event);
            if (m_pParent && (m_moved.x || m_moved.y))
                m_pParent->MoveBy(m_moved);
        }
        // The sum and the tracking state are reset even when the release comes without a press.
        m_moved = {0, 0};
        m_tracking = 0;
        if (m_pMouse)
            m_pMouse->ReleaseCapture();
        if (m_pTimer)
            m_pTimer->ClearTimer(0);
        return 0;
    case ET_Timer:
        // Each tick moves the parent by the sum since the previous tick and starts a new sum. A
        // tick without movement makes no MoveBy call.
        if (m_pParent && (m_moved.x || m_moved.y))
            m_pParent->MoveBy(m_moved);
        m_moved = {0, 0};
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
