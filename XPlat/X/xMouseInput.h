// Mouse input from the show window to whoever routes it (the mouse service master registers itself).
// Actions: 1 button down, 2 button up, 3 move; the point is in the show window's client coordinates.
#pragma once

using xMouseReceiver = void (*)(void* context, int action, int x, int y);
void xSetMouseReceiver(xMouseReceiver receiver, void* context);
void xMouseInput(int action, int x, int y);
