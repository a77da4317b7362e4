// Carrying the dispatch record's address in an event.
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Event/Event.h"
#include "XPlat/X/xTrace.h"

void SetDispatchInfoParam(Event& event, int16_t index, const DispatchInfo* pInfo)
{
    // Stores the bytes of the pointer variable, not the record. The receiver gets the address back
    // and reads the record itself, so the record must outlive every event that carries it.
    event.SetParam(index, static_cast<const void*>(&pInfo), static_cast<uint16_t>(sizeof pInfo));
}

const DispatchInfo* GetDispatchInfoParam(const Event& event, int16_t index)
{
    // Both the data type and a length equal to a pointer's size must match. A slot filled by
    // anything other than SetDispatchInfoParam is refused and reported.
    if (event.GetParamType(index) != ePTData || event.GetParamLength(index) != sizeof(const DispatchInfo*))
    {
        xTrace("ERROR: %s carries no dispatch record in parameter %d.", event.GetDebugName(), index);
        return nullptr;
    }
    const DispatchInfo* pInfo = nullptr;
    event.GetParam(index, static_cast<void*>(&pInfo), static_cast<int>(sizeof pInfo));
    return pInfo;
}
