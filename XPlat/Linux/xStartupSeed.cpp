// The run's random seed from the wall clock and the process id.
#include "XPlat/X/xRand.h"
#include <time.h>
#include <unistd.h>

uint32_t xStartupSeed()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t ns = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    return xMixSeed(ns, static_cast<uint32_t>(getpid()));
}
