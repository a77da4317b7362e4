// The master/slave pattern shared by the services.
#include "GameClient/Event/EventService.h"
#include "XPlat/X/xAssert.h"

// A master claims the class-wide pointer and, in the table form, starts with csMaxTableSlaves null
// slots that AddSlave fills; a slave registers with whichever master the class holds now and stays
// unregistered (m_pMaster null) when there is none.
EventService::EventService(EventHandler* pParent, bool bMaster, ServiceClass& serviceClass)
    : EventHandler(pParent), m_class(serviceClass), m_bMaster(bMaster), m_started(0), m_pMaster(nullptr)
{
    if (m_bMaster)
    {
        // Reported, yet the newer master still takes over m_class.pMaster below.
        if (m_class.pMaster)
            xReportHere("%s", m_class.masterTwice.c_str());
        m_class.pMaster = this;
        if (m_class.form == eServiceTable)
            m_slaves.assign(csMaxTableSlaves, nullptr);
        SetName((m_class.className + "MASTER").c_str());
        return;
    }
    if (!pParent)
        xReportHere("%s", m_class.slaveWithoutParent.c_str());
    SetName(m_class.className.c_str());
    if (!m_class.pMaster)
    {
        xReportHere("%s", m_class.noMasterYet.c_str());
        return;
    }
    // m_pMaster is set only when the master accepted the slave, so a full table leaves it null.
    if (m_class.pMaster->AddSlave(this))
        m_pMaster = m_class.pMaster;
}

EventService::~EventService()
{
    if (m_bMaster)
    {
        // Only the registered master clears the pointer, so deleting a replaced master leaves the
        // newer one in place.
        if (m_class.pMaster == this)
            m_class.pMaster = nullptr;
        if (GetSlaveCount() > 0)
            xReportHere("%s", m_class.activeSlaves.c_str());
        // Slaves outlive their master: they must not reach it any more, and they are not this
        // handler's children to report or detach.
        for (EventService* pSlave : m_slaves)
        {
            if (!pSlave)
                continue;
            pSlave->m_pMaster = nullptr;
            if (m_class.form == eServiceChild)
                RemoveChild(pSlave);
            if (pSlave->m_pParent == this)
                pSlave->m_pParent = nullptr;
        }
        m_slaves.clear();
        return;
    }
    // A slave refused by a full table has no m_pMaster; it reports only when the class has no
    // master at all.
    if (m_pMaster)
        m_pMaster->RemoveSlave(this);
    else if (!m_class.pMaster)
        xReportHere("%s", m_class.masterGone.c_str());
}

bool EventService::AddSlave(EventService* pSlave)
{
    if (!xVerify(pSlave))
        return false;
    if (m_class.form == eServiceChild)
    {
        m_slaves.push_back(pSlave);
        AddChild(pSlave);
        return true;
    }
    // Table form: the first empty slot is reused, and RemoveSlave only nulls a slot, so the other
    // slaves keep their positions.
    for (EventService*& slot : m_slaves)
    {
        if (!slot)
        {
            slot = pSlave;
            return true;
        }
    }
    xReportHere("%s", m_class.tooManySlaves.c_str());
    return false;
}

void EventService::RemoveSlave(EventService* pSlave)
{
    for (auto it = m_slaves.begin(); it != m_slaves.end(); ++it)
    {
        if (*it != pSlave)
            continue;
        if (m_class.form == eServiceChild)
        {
            m_slaves.erase(it);
            RemoveChild(pSlave);
        }
        else
            *it = nullptr;
        return;
    }
    xReportHere("%s", m_class.slaveNotFound.c_str());
}

int EventService::GetSlaveCount() const
{
    int count = 0;
    for (const EventService* pSlave : m_slaves)
        if (pSlave)
            ++count;
    return count;
}

// index counts live slaves only: with slots {A, null, B}, GetSlave(1) returns B.
EventService* EventService::GetSlave(int index) const
{
    for (EventService* pSlave : m_slaves)
        if (pSlave && index-- == 0)
            return pSlave;
    return nullptr;
}

void EventService::PostTo(EventHandler* pDestination, Event& event)
{
    // Masters always post; a slave that is not started drops the event.
    if (!m_bMaster && !m_started)
        return;
    EventHandler::PostTo(pDestination, event);
}

int16_t EventService::Handle(Event& event)
{
    if (m_bMaster)
        return EventHandler::Handle(event);
    switch (event.GetType())
    {
    case ET_Startup:
        if (m_started)
            xReportHere("%s", m_class.startedTwice.c_str());
        // Set before posting, because PostTo drops a slave's events until it is started.
        m_started = 1;
        PostTo(m_pParent, ET_StartupDone);
        return 0;
    case ET_Shutdown:
        if (!m_started)
            xReportHere("%s", m_class.shutdownBeforeStart.c_str());
        // Posted before m_started is cleared, else PostTo would drop ET_ShutdownDone.
        PostTo(m_pParent, ET_ShutdownDone);
        m_started = 0;
        return 0;
    default:
        // The class's current master: also reached by a slave the full table could not register.
        if (m_started && m_class.pMaster)
            return m_class.pMaster->Handle(event);
        return 0;
    }
}

void EventService::Initialize()
{
    if (!m_bMaster)
    {
        xReportHere("%s", m_class.slaveNotInitialized.c_str());
        return;
    }
    InitializeMaster();
}

void EventService::PostToUsers(Event& event)
{
    if (m_pParent)
        PostTo(m_pParent, event);
    // Each slave posts with itself as source, and a slave that is not started passes nothing to
    // its parent.
    for (EventService* pSlave : m_slaves)
        if (pSlave && pSlave->m_pParent)
            pSlave->PostTo(pSlave->m_pParent, event);
}
