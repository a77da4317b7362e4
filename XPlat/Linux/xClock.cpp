// The millisecond tick count from the monotonic clock, counted from the first call.
#include "XPlat/X/xClock.h"
#include <time.h>

namespace
{
xTickSource sSource = nullptr;

uint64_t MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}
const uint64_t sStart = MonotonicMs();
} // namespace

uint32_t xTickCount()
{
    if (sSource)
        return sSource();
    return static_cast<uint32_t>(MonotonicMs() - sStart);
}

void xSetTickSource(xTickSource source) { sSource = source; }
