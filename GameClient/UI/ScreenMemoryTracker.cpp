// Memory tracking around screen starts and stops.
#include "GameClient/UI/ScreenMemoryTracker.h"
#include "GameClient/Event/Event.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xTrace.h"

// Every line also carries the live Event count, so a screen that leaves events behind shows up
// next to its object and byte counts.
void ScreenMemoryTracker::WriteLine(const char* name, const char* what, long objects, long bytes)
{
    xTrace("Memory tracking: %s %s, objects = %ld, size = %ld, events = %ld", name, what, objects, bytes,
           Event::GetLiveCount());
}

// Sets the baseline that Shutdown compares against. A later Startup replaces the baseline and the
// remembered screen, so only the latest started screen can get a growth line.
void ScreenMemoryTracker::Startup(const char* name, const void* pScreen)
{
    m_objects = xMemObjectCount();
    m_bytes = xMemByteCount();
    m_tick = xTickCount();
    m_pScreen = pScreen;
    WriteLine(name, "startup", m_objects, m_bytes);
}

// The shutdown line is written for every call. The growth check runs only when pScreen is non-null
// and is the screen Startup remembered.
void ScreenMemoryTracker::Shutdown(const char* name, const void* pScreen)
{
    const long objects = xMemObjectCount();
    const long bytes = xMemByteCount();
    WriteLine(name, "shutdown", objects, bytes);
    if (!pScreen || pScreen != m_pScreen)
        return;
    // Growth is measured against the baseline, which Discount may have raised. For example, a
    // baseline of 500 objects and 520 now gives 20. Zero or negative growth writes nothing.
    const long grownObjects = objects - m_objects;
    const long grownBytes = bytes - m_bytes;
    if (grownObjects > 0 || grownBytes > 0)
        xTrace("Memory tracking: %s grew by %ld objects and %ld bytes", name, grownObjects, grownBytes);
}

// Raises the baseline by what was made elsewhere. If 12 objects were made for another screen, a
// recorded screen that ends 12 objects up reports no growth.
void ScreenMemoryTracker::Discount(long objects, long bytes)
{
    m_objects += objects;
    m_bytes += bytes;
}
