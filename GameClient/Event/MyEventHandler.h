// A handler that holds back the events its parent posts until it has been started (all screens are one).
// While started, the parent's events come out one per delivery pass, each ahead of the queue and followed
// by the stop marker, so that pass handles only that event.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <deque>

class MyEventHandler : public EventHandler
{
public:
    explicit MyEventHandler(EventHandler* pParent);
    ~MyEventHandler() override;

    void HandleEvents() override;
    int16_t Post(const Event& event) override;
    // Tracks ET_Startup / ET_Shutdown; derived screens call it at the end of their own Handle.
    int16_t Handle(Event& event) override;
    // Empties the queue and the held-back parent events.
    virtual void Flush();

    int16_t IsStarted() const { return m_started; }
    size_t GetDeferredCount() const { return m_deferred.size(); }

protected:
    bool HasOwnPendingWork(uint32_t now) const override;
    uint32_t ForgetSource(const EventHandler* pGone) override;

private:
    void ClearDeferred();

    // Unbounded on purpose: the parent may post any number of events before the start.
    std::deque<Event> m_deferred;
    int16_t m_started;
};
