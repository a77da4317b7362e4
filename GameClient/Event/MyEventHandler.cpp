// Deferred delivery of a parent's events to a started handler.
#include "GameClient/Event/MyEventHandler.h"
#include "XPlat/X/xTrace.h"
#include <cstdint>

MyEventHandler::MyEventHandler(EventHandler* pParent) : EventHandler(pParent), m_started(0) {}

MyEventHandler::~MyEventHandler()
{
    // Held-back events are traced, then discounted by ClearDeferred to match the CountQueued done
    // when each was held.
    if (!m_deferred.empty())
        xTrace("~MyEventHandler 0x%08llx temp queue size %d",
               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)),
               static_cast<int>(m_deferred.size()));
    ClearDeferred();
}

int16_t MyEventHandler::Post(const Event& event)
{
    // ET_None is dropped without a trace.
    if (event.GetType() == ET_None)
        return 0;
    TraceDelivery("Post", event, this, event.GetSource());
    // Only events whose source is the parent are held back; everything else enters the queue at
    // once.
    if (m_pParent && event.GetSource() == m_pParent)
    {
        m_deferred.push_back(event);
        CountQueued(event);
    }
    else
        QueueBack(event);
    return 0;
}

int16_t MyEventHandler::Handle(Event& event)
{
    if (event.GetType() == ET_Startup)
        m_started = 1;
    else if (event.GetType() == ET_Shutdown)
        m_started = 0;
    return EventHandler::Handle(event);
}

void MyEventHandler::HandleEvents()
{
    if (m_started && !m_deferred.empty())
    {
        // Two front insertions: the stop marker goes in first, so the parent's event lands ahead
        // of it and the pass ends right after that one event.
        Event stop(ET_IdleStopHandlingEvents);
        QueueFront(stop);
        QueueFront(m_deferred.front());
        CountUnqueued(m_deferred.front());
        m_deferred.pop_front();
    }
    EventHandler::HandleEvents();
}

void MyEventHandler::Flush()
{
    ClearQueue();
    ClearDeferred();
}

void MyEventHandler::ClearDeferred()
{
    for (const Event& event : m_deferred)
        CountUnqueued(event);
    m_deferred.clear();
}

uint32_t MyEventHandler::ForgetSource(const EventHandler* pGone)
{
    uint32_t forgotten = EventHandler::ForgetSource(pGone);
    for (Event& event : m_deferred)
        forgotten += ForgetSourceOf(event, pGone);
    return forgotten;
}

bool MyEventHandler::HasOwnPendingWork(uint32_t now) const
{
    // Held-back events count as work only once started, since HandleEvents releases none before.
    return EventHandler::HasOwnPendingWork(now) || (m_started && !m_deferred.empty());
}
