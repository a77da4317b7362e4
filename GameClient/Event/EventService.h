// Base of the services: one master and any number of slaves of the same class. A slave relays between
// its own parent and the master: while started it hands its events synchronously to the master's Handle,
// and the master reaches every user through PostToUsers (its own parent and each slave's parent).
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Event/ServiceClass.h"
#include <vector>

class EventService : public EventHandler
{
public:
    static constexpr int csMaxTableSlaves = 20;

    // The handler name becomes the class name, followed by "MASTER" for the master.
    EventService(EventHandler* pParent, bool bMaster, ServiceClass& serviceClass);
    ~EventService() override;

    using EventHandler::PostTo;
    // A slave posts only while it is started.
    void PostTo(EventHandler* pDestination, Event& event) override;
    // A slave answers ET_Startup / ET_Shutdown itself and hands everything else, while started, to the
    // master's Handle. Derived masters handle their events and may call this for the rest.
    int16_t Handle(Event& event) override;

    // Only the master is initialised (InitializeMaster); a slave reports and does nothing.
    void Initialize();

    bool IsMaster() const { return m_bMaster; }
    int16_t IsStarted() const { return m_started; }
    // The master a slave is registered with (null when none took it or it has been deleted); for a master,
    // the master itself.
    EventService* GetMaster() const { return m_bMaster ? const_cast<EventService*>(this) : m_pMaster; }
    const ServiceClass& GetServiceClass() const { return m_class; }

    // Registration of slaves at the master (done by the slaves' constructors and destructors).
    // False (after the report) when the table is full; the slave then stays unregistered.
    bool AddSlave(EventService* pSlave);
    void RemoveSlave(EventService* pSlave);
    int GetSlaveCount() const;
    EventService* GetSlave(int index) const;

    // The master posts the event to its own parent and, through every registered slave, to that slave's
    // parent (each slave as the source).
    void PostToUsers(Event& event);

protected:
    virtual void InitializeMaster() {}

private:
    ServiceClass& m_class;
    bool m_bMaster;
    int16_t m_started;
    EventService* m_pMaster;
    // Registered slaves in order; at most csMaxTableSlaves in the table form (empty slots are null).
    std::vector<EventService*> m_slaves;
};
