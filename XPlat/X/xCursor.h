// The mouse cursor over the show window.
#pragma once

// Shows or hides the cursor; returns the state requested before.
bool xSetCursorVisible(bool visible);
// Whether the cursor is shown now.
bool xIsCursorVisible();

// The display counter over that switch: each show adds one, each hide takes one away, and the cursor is
// shown while the count is 0 or more. Returns the new count. Callers that show and hide in pairs nest.
int xShowCursor(bool show);
int xGetCursorCount();
