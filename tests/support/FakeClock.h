// A fake millisecond clock for tests: installed for the object's lifetime, advanced by hand.
#pragma once
#include <cstdint>

class FakeClock
{
public:
    explicit FakeClock(uint32_t start = 1000);
    ~FakeClock();
    void Advance(uint32_t ms) { sNow += ms; }
    void Set(uint32_t now) { sNow = now; }
    uint32_t Now() const { return sNow; }

private:
    static uint32_t Tick();
    static uint32_t sNow;
};
