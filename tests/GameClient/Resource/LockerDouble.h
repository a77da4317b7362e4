// A screen-like user of resources for the resource service tests: it locks SRF files, lets go of them
// when asked (unless told to refuse), and records every request it receives in a shared log.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include <string>
#include <vector>

class LockerDouble : public EventHandler
{
public:
    LockerDouble(const char* name, std::vector<std::string>& log)
        : EventHandler(nullptr), m_label(name), m_log(log)
    {
    }

    int16_t Handle(Event& event) override
    {
        ResourceHandle handle = static_cast<ResourceHandle>(event.GetParam(0));
        switch (event.GetType())
        {
        case ET_ResourceUnlockRequest:
            m_log.push_back(m_label + " unlock " + std::to_string(handle));
            if (m_refuse)
                return 1;
            if (ResourceService::Get()->GetType(handle) == cResTypeFile)
                ResourceService::Get()->Unlock(handle, this);
            else
                ResourceService::Get()->UnlockSrf(handle, this);
            return 1;
        case ET_ResourceUpdateRequest:
            m_log.push_back(m_label + " update " + std::to_string(handle));
            return m_updateAnswer;
        default:
            return EventHandler::Handle(event);
        }
    }

    // The handles of the lock requests posted to it so far (taken from its queue).
    std::vector<ResourceHandle> TakeLockRequests()
    {
        std::vector<ResourceHandle> handles;
        Event event;
        while (uint32_t type = Dequeue(&event))
            if (type == ET_ResourceLockRequest)
                handles.push_back(static_cast<ResourceHandle>(event.GetParam(0)));
        return handles;
    }

    bool m_refuse = false;
    int16_t m_updateAnswer = 1;

private:
    std::string m_label;
    std::vector<std::string>& m_log;
};
