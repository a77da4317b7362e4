// Makes a screen element draggable: while the button is held after a press inside the tracked area, the
// element (this handler's parent) is moved by the pointer's movement ten times a second.
#pragma once
#include "GameClient/Event/EventHandler.h"

class MouseService;
class TimerEventHandler;

class TrackingService : public EventHandler
{
public:
    static constexpr uint32_t cTickMs = 100;

    explicit TrackingService(EventHandler* pParent);
    ~TrackingService() override;

    // The tracked area, in the element's own coordinates (it follows the element as it moves).
    void Init(const HandlerRect& rect);
    int16_t Handle(Event& event) override;
    bool IsTracking() const { return m_tracking != 0; }

private:
    // Adds the movement from the last point to the event's point (parameters 2 and 3).
    void Accumulate(const Event& event);

    MouseService* m_pMouse = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    int16_t m_tracking = 0;
    HandlerPoint m_last = {0, 0};
    HandlerPoint m_moved = {0, 0};
};
