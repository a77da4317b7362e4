// Milliseconds since start-up in 32 bits (wrapping). A time has come when the signed difference to now
// is positive. Tests install their own tick source.
#pragma once
#include <cstdint>

uint32_t xTickCount();

using xTickSource = uint32_t (*)();
// nullptr restores the system clock.
void xSetTickSource(xTickSource source);

// True when `when` has come at `now`: now - when, taken signed, is greater than 0 (survives the wrap).
inline bool xTimeHasCome(uint32_t when, uint32_t now)
{
    return static_cast<int32_t>(now - when) > 0;
}
