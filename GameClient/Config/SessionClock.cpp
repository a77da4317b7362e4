// Session start and duration.
#include "GameClient/Config/SessionClock.h"
#include "XPlat/X/xTrace.h"
#include <climits>
#include <ctime>

namespace
{
int64_t sStart = 0;
SessionTimeSource sSource = nullptr;

// The injected source wins whenever it is set, so tests can move the clock forward or back.
int64_t Now() { return sSource ? sSource() : static_cast<int64_t>(std::time(nullptr)); }
} // namespace

void StartSession() { sStart = Now(); }
int64_t GetSessionStartTime() { return sStart; }

int32_t GetSessionDuration()
{
    int64_t seconds = Now() - sStart;
    if (seconds < 0)
    {
        xTrace("ERROR: Session duration seconds is negative.");
        return 0;
    }
    // Spans longer than INT32_MAX seconds are clamped to INT32_MAX instead of wrapping to a
    // negative count.
    return seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
}

void SetSessionTimeSource(SessionTimeSource source) { sSource = source; }
