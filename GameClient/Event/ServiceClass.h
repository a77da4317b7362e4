// What one service class shares between its master and its slaves: its name, its registration form, its
// report texts and the class-wide pointer to its master. Each service defines one static ServiceClass.
#pragma once
#include <string>

class EventService;

enum ServiceForm
{
    // The master keeps its slaves in a table of csMaxTableSlaves slots.
    eServiceTable,
    // The master also adopts each slave as its own child, so the slave gets a pass from both parents.
    eServiceChild,
};

struct ServiceClass
{
    // Builds the usual texts from the class name ("PlayerDBService") and the spoken name used in the
    // start-up reports ("Player DB Service"). A service with other wording changes the texts afterwards.
    ServiceClass(const char* className, const char* spokenName, ServiceForm form);

    std::string className;
    ServiceForm form;
    std::string masterTwice;         // "ERROR: <C> master already instantiated."
    std::string slaveWithoutParent;  // "ERROR: A <C> slave must have a parent."
    std::string noMasterYet;         // "ERROR: <C> master not instantiated yet."
    std::string tooManySlaves;       // "ERROR: <C>::AddSlave() added too many slaves."
    std::string slaveNotFound;       // "ERROR: <C>::RemoveSlave() couldn't find slave."
    std::string masterGone;          // "ERROR: <C> master has already been deleted."
    std::string activeSlaves;        // table: "Attention: This <C> has active slaves."
                                     // child: "Attention: There are active <C> slaves for this master."
    std::string slaveNotInitialized; // "Attention: A <C> slave does not get initialized."
    std::string startedTwice;        // "Attention: <spoken> slave started up more than once."
    std::string shutdownBeforeStart; // "Attention: <spoken> slave shutdown before startup."

    // The class's master, or null.
    EventService* pMaster = nullptr;
};
