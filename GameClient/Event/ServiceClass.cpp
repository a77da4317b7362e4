// Default report texts of a service class.
#include "GameClient/Event/ServiceClass.h"

// spokenName is used only in the two start-up texts and must point to a string; every other text
// embeds className.
ServiceClass::ServiceClass(const char* name, const char* spokenName, ServiceForm serviceForm)
    : className(name), form(serviceForm)
{
    // Texts are built once here; later changes to className do not update them.
    masterTwice = "ERROR: " + className + " master already instantiated.";
    slaveWithoutParent = "ERROR: A " + className + " slave must have a parent.";
    noMasterYet = "ERROR: " + className + " master not instantiated yet.";
    tooManySlaves = "ERROR: " + className + "::AddSlave() added too many slaves.";
    slaveNotFound = "ERROR: " + className + "::RemoveSlave() couldn't find slave.";
    masterGone = "ERROR: " + className + " master has already been deleted.";
    // Only activeSlaves changes its wording with the form.
    activeSlaves = form == eServiceTable
                       ? "Attention: This " + className + " has active slaves."
                       : "Attention: There are active " + className + " slaves for this master.";
    slaveNotInitialized = "Attention: A " + className + " slave does not get initialized.";
    startedTwice = "Attention: " + std::string(spokenName) + " slave started up more than once.";
    shutdownBeforeStart = "Attention: " + std::string(spokenName) + " slave shutdown before startup.";
}
