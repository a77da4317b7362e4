// Queues SDL mouse events for tests; see the header.
#include "SdlMouse.h"
#include <SDL.h>

void PushSdlMouse(uint32_t type, int x, int y, uint32_t heldButtons)
{
    // The event starts zeroed. Only motion uses heldButtons. Any other type is built as a
    // one-click left-button event, pressed for SDL_MOUSEBUTTONDOWN and released for anything else.
    // SDL_PushEvent copies the event, so the local value can go.
    SDL_Event event = {};
    event.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        event.motion.state = heldButtons;
        event.motion.x = x;
        event.motion.y = y;
    }
    else
    {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}
