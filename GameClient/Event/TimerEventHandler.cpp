// The one-timer child handler.
#include "GameClient/Event/TimerEventHandler.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"

TimerEventHandler::TimerEventHandler(EventHandler* pParent)
    : EventHandler(pParent), m_running(0), m_due(0), m_interval(0), m_repeat(0)
{
    SetName("TimerEventHandler");
}

TimerEventHandler::~TimerEventHandler() = default;

bool TimerEventHandler::IndexIsValid(int16_t index) const
{
    // Only index 0 exists: this handler holds a single timer.
    if (index == 0)
        return true;
    xReportHere("ERROR: Invalid timer index.");
    return false;
}

int TimerEventHandler::SetTimer(int16_t index, uint32_t interval, int32_t repeat)
{
    if (!IndexIsValid(index))
        return -1;
    // A running timer is not rescheduled; ClearTimer first.
    if (m_running)
    {
        xReportHere("ERROR: Timer set more than once.");
        return -1;
    }
    m_interval = interval;
    // Example: interval 100 set at tick 1000 gives due 1100; fired late at 1350, the grid step
    // below moves it to 1100 + ((1350 - 1100) / 100 + 1) * 100 = 1400.
    m_due = xTickCount() + interval;
    m_running = 1;
    m_repeat = repeat;
    return 0;
}

int TimerEventHandler::ClearTimer(int16_t index)
{
    if (!IndexIsValid(index))
        return -1;
    m_running = 0;
    return 0;
}

int32_t TimerEventHandler::GetTimerElapsed(int16_t index) const
{
    if (!IndexIsValid(index))
        return -1;
    if (!m_running)
        return 0;
    // Time since the previous due point: with due 1100 and interval 100, at tick 1050 this gives
    // 1050 + 100 - 1100 = 50.
    return static_cast<int32_t>(xTickCount() + m_interval - m_due);
}

void TimerEventHandler::HandleEvents()
{
    // Queued events are delivered first, then the timer is checked once for this pass.
    EventHandler::HandleEvents();
    if (!m_running || !xTimeHasCome(m_due, xTickCount()))
        return;
    Event timer(ET_Timer);
    timer.SetParam(0, int32_t{0});
    timer.SetParam(1, m_interval);
    PostTo(m_pParent, timer);
    // repeat 0 means this firing was the last; a negative repeat is never decremented and runs
    // until cleared.
    if (m_repeat == 0)
    {
        m_running = 0;
        return;
    }
    if (m_repeat > 0)
        --m_repeat;
    // The next due time keeps to the timer's own grid (counted from the previous one, not from now); the
    // periods missed while the loop stalled fire no more than once.
    if (m_interval > 0)
        m_due += ((xTickCount() - m_due) / m_interval + 1) * m_interval;
}

bool TimerEventHandler::HasOwnPendingWork(uint32_t now) const
{
    return EventHandler::HasOwnPendingWork(now) || (m_running && xTimeHasCome(m_due, now));
}

bool TimerEventHandler::GetOwnDueTime(uint32_t& due) const
{
    // A stopped timer offers no due time.
    if (!m_running)
        return false;
    due = m_due;
    return true;
}
