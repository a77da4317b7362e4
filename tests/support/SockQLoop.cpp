// HTTP engine loop for tests.
#include "SockQLoop.h"
#include "FakeClock.h"
#include "HttpPeer.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSockQ.h"
#include <chrono>

namespace
{
// Real milliseconds from steady_clock for the watchdog, so the fake clock that the steps advance
// never stretches or shortens a run.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

int16_t SockQStep(const SockQRun& run)
{
    // Order within a step: the scripted peer acts first, then fake time moves, then the engine
    // sees both in the same pass.
    if (run.peer)
        run.peer->Step();
    if (run.clock && run.advanceMs)
        run.clock->Advance(run.advanceMs);
    // xProtected hands back the code raised inside the pass, or 0.
    return xProtected([] {
        xPollRun(1);
        xMessage m;
        while (xPumpTake(&m, false))
            xPumpDeliver(m);
        xSockQIdle();
    });
}

bool RunSockQ(const SockQRun& run, const std::function<bool()>& done, int16_t* code)
{
    // done() is tested before every step, so a condition that already holds returns true without
    // stepping; the deadline is checked only between steps, so a slow step can overrun it.
    long end = NowMs() + run.watchdogMs;
    if (code)
        *code = 0;
    while (!done())
    {
        if (NowMs() > end)
            return false;
        int16_t c = SockQStep(run);
        // A raised code ends the run as a success even though done() did not hold; callers must
        // look at *code to tell the two apart.
        if (c)
        {
            if (code)
                *code = c;
            return true;
        }
    }
    return true;
}
