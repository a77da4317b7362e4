// The mouse cursor over the show window.
#pragma once

// Shows or hides the cursor; returns the state requested before.
bool xSetCursorVisible(bool visible);
