// Test handlers that remember what reached their Handle, and a helper that counts assertion reports.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Event/MyEventHandler.h"
#include "XPlat/X/xAssert.h"
#include <functional>
#include <string>
#include <vector>

template <class Base> class Recording : public Base
{
public:
    explicit Recording(EventHandler* pParent, const char* name = "Rec") : Base(pParent)
    {
        Base::SetName(name);
    }
    int16_t Handle(Event& event) override
    {
        types.push_back(event.GetType());
        names.push_back(event.GetDebugName());
        sources.push_back(event.GetSource());
        if (onHandle)
            onHandle(event);
        return Base::Handle(event);
    }
    std::vector<uint32_t> types;
    std::vector<std::string> names;
    std::vector<EventHandler*> sources;
    std::function<void(Event&)> onHandle;
};

using RecordingHandler = Recording<EventHandler>;
using RecordingScreen = Recording<MyEventHandler>;

// Number of assertion reports made while it lives.
class ReportCounter
{
public:
    ReportCounter() : m_start(xAssertFailureCount()) {}
    long Count() const { return xAssertFailureCount() - m_start; }

private:
    long m_start;
};
