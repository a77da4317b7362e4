// Writes a memory-tracking line each time a screen starts or stops and, when the screen that started last
// stops, a line saying how much the live objects and bytes grew during its life (a leak shows there).
#pragma once
#include <cstdint>

class ScreenMemoryTracker
{
public:
    // "Memory tracking: <name> startup, ..."; remembers the counts, the time and the screen.
    void Startup(const char* name, const void* pScreen);
    // "Memory tracking: <name> shutdown, ..." and, for the remembered screen, the growth line if it grew.
    void Shutdown(const char* name, const void* pScreen);

    // Objects the owner made for another screen while the recorded one runs are not that screen's growth.
    void Discount(long objects, long bytes);

    const void* GetRecordedScreen() const { return m_pScreen; }

private:
    static void WriteLine(const char* name, const char* what, long objects, long bytes);

    long m_objects = 0;
    long m_bytes = 0;
    uint32_t m_tick = 0;
    const void* m_pScreen = nullptr;
};
