// Cursor visibility through SDL (a plain switch here, not a counter).
#include "XPlat/X/xCursor.h"
#include <SDL.h>

namespace
{
bool sVisible = true;
} // namespace

bool xSetCursorVisible(bool visible)
{
    bool previous = sVisible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    sVisible = visible;
    return previous;
}

bool xIsCursorVisible() { return sVisible; }
