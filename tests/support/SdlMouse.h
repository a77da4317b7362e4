// Queues SDL mouse events for tests, as the pointer would make them.
#pragma once
#include <cstdint>

// A left-button press or release (one click) at (x, y), or a motion to (x, y) with heldButtons (an SDL
// button mask) down.
void PushSdlMouse(uint32_t type, int x, int y, uint32_t heldButtons = 0);
