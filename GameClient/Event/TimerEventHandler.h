// A child handler with one timer: when it is due, ET_Timer is posted to the parent (parameter 0 the timer
// index, parameter 1 the interval). Checked once per delivery pass, so it never fires while the parent is
// inactive; a timer that fell behind (a stall, an inactive parent) fires once and then keeps to its grid.
#pragma once
#include "GameClient/Event/EventHandler.h"

class TimerEventHandler : public EventHandler
{
public:
    explicit TimerEventHandler(EventHandler* pParent);
    ~TimerEventHandler() override;

    void HandleEvents() override;

    // repeat: 0 fires once, n fires n + 1 times, -1 until cleared. Returns 0, or -1 for a bad index or a
    // timer that is already running (which keeps its schedule).
    int SetTimer(int16_t index, uint32_t interval, int32_t repeat);
    int ClearTimer(int16_t index);
    // Milliseconds since the timer was set or last fired; 0 when not running; -1 for a bad index.
    int32_t GetTimerElapsed(int16_t index) const;

    int16_t IsRunning() const { return m_running; }
    uint32_t GetDueTime() const { return m_due; }

protected:
    bool HasOwnPendingWork(uint32_t now) const override;
    bool GetOwnDueTime(uint32_t& due) const override;

private:
    bool IndexIsValid(int16_t index) const;

    int16_t m_running;
    uint32_t m_due;
    uint32_t m_interval;
    int32_t m_repeat;
};
