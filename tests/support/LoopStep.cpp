// One main-loop step for tests.
#include "LoopStep.h"
#include "GameClient/Event/EventHandler.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/X/xExcept.h"

int16_t LoopStep(EventHandler& root, int waitMs)
{
    // Order within one step: descriptors, then every pending message, then one handler pass. The
    // code xProtected returns is this function's result.
    return xProtected([&] {
        xPollRun(waitMs);
        xMessage m;
        while (xPumpTake(&m, false))
            xPumpDeliver(m);
        root.HandleEvents();
    });
}
