// A handler that records every event reaching it with a one-line description of its parameters, for
// tables of cases in tests.
#pragma once
#include "GameClient/Event/Event.h"
#include "GameClient/Event/EventHandler.h"
#include <string>
#include <vector>

// "L5 S-3 US7 I9 UI100 T'text' D532": each used parameter slot with its tag and value.
std::string DescribeParams(const Event& event);

// A handler that records every event reaching it, with its parameters described.
class RecordingUser : public EventHandler
{
public:
    explicit RecordingUser(EventHandler* pParent, const char* name = "User") : EventHandler(pParent)
    {
        SetName(name);
    }
    int16_t Handle(Event& event) override;
    struct Entry
    {
        uint32_t type;
        std::string params;
    };
    std::vector<Entry> events;
    int Count(uint32_t type) const;
    int IndexOf(uint32_t type) const;
    // Parameters of the last event of a type ("" when none).
    std::string Last(uint32_t type) const;
};
