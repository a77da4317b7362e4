// Show mode on Linux: SDL switches the screen saver; there is no ad control window and the thread keeps
// its priority.
#include "XPlat/X/xShowMode.h"
#include <SDL.h>

void xShowModeSetThreadPriority(bool) {}

bool xScreenSaverIsActive() { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }

void xScreenSaverSetActive(bool active)
{
    if (active)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// No program here owns a window of class "ZNX:ADCONTROL".
uintptr_t xAdControlFindPlatform() { return 0; }

uint16_t xAdControlSendPlatform(uintptr_t, uint32_t, uintptr_t) { return 0; }
