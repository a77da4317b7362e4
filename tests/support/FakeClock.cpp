// Fake clock.
#include "FakeClock.h"
#include "XPlat/X/xClock.h"

uint32_t FakeClock::sNow = 0;

FakeClock::FakeClock(uint32_t start)
{
    sNow = start;
    // Until the destructor passes nullptr, every tick the program reads comes from sNow.
    xSetTickSource(&FakeClock::Tick);
}

FakeClock::~FakeClock() { xSetTickSource(nullptr); }

uint32_t FakeClock::Tick() { return sNow; }
