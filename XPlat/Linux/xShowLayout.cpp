// Client size and scale of the show window.
#include "XPlat/Linux/xShowLayout.h"
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Layout options from xShowSetLayoutOptions; zero means follow the screen, and the fixed size
// applies only when both width and height are positive.
int sFixedWidth = 0;
int sFixedHeight = 0;
int sFixedScale = 0;
bool sHasTestScreen = false;
xShowScreenInfo sTestScreen;
} // namespace

void xShowSetLayoutOptions(int clientWidth, int clientHeight, int scale)
{
    sFixedWidth = clientWidth;
    sFixedHeight = clientHeight;
    sFixedScale = scale;
}

bool xShowParseClientSize(const char* text, int* width, int* height)
{
    // Only these three sizes are accepted: each is printed as "%dx%d" and compared exactly, so
    // "800X600" fails and width and height are left untouched.
    static const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    if (!text)
        return false;
    for (const auto& s : sizes)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%dx%d", s[0], s[1]);
        if (std::strcmp(text, name) == 0)
        {
            *width = s[0];
            *height = s[1];
            return true;
        }
    }
    return false;
}

xShowLayout xShowLayoutFor(const xShowScreenInfo& screen)
{
    xShowLayout layout;
    const int frameWidth = screen.bordersKnown ? screen.borderLeft + screen.borderRight : 8;
    const int frameHeight = screen.bordersKnown ? screen.borderTop + screen.borderBottom : 27;
    // A fixed size wins even on a screen of 480 lines or fewer, where the window then stays
    // windowed.
    if (sFixedWidth > 0 && sFixedHeight > 0)
    {
        layout.clientWidth = sFixedWidth;
        layout.clientHeight = sFixedHeight;
    }
    else if (screen.desktopHeight <= 480)
    {
        layout.clientWidth = std::max(screen.desktopWidth, 1);
        layout.clientHeight = std::max(screen.desktopHeight, 1);
        layout.fullScreen = true;
    }
    else if (screen.usableWidth >= 808 && screen.usableHeight >= 627)
    {
        layout.clientWidth = 800;
        layout.clientHeight = 600;
    }
    else
    {
        // The usable area less the frame, but never under 640 x 480, so the window may be larger
        // than a small usable area.
        layout.clientWidth = std::max(screen.usableWidth - frameWidth, 640);
        layout.clientHeight = std::max(screen.usableHeight - frameHeight, 480);
    }
    if (sFixedScale > 0)
        layout.scale = sFixedScale;
    else if (!layout.fullScreen)
    {
        // Example: usable 1920 x 1280 with an 8 x 27 frame and an 800 x 600 client gives 1912/800
        // = 2 and 1253/600 = 2, so scale 2; a quotient of 0 still yields 1. Full screen keeps
        // scale 1 unless one is fixed.
        int byWidth = (screen.usableWidth - frameWidth) / layout.clientWidth;
        int byHeight = (screen.usableHeight - frameHeight) / layout.clientHeight;
        layout.scale = std::max(1, std::min(byWidth, byHeight));
    }
    return layout;
}

void xShowSetTestScreen(const xShowScreenInfo* screen)
{
    sHasTestScreen = screen != nullptr;
    if (screen)
        sTestScreen = *screen;
}

bool xShowQueryScreen(xShowScreenInfo* screen)
{
    if (sHasTestScreen)
    {
        *screen = sTestScreen;
        return true;
    }
    *screen = xShowScreenInfo{};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    screen->desktopWidth = mode.w;
    screen->desktopHeight = mode.h;
    SDL_Rect usable;
    // Without usable bounds, the whole desktop at the origin counts as usable.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, mode.w, mode.h};
    screen->usableX = usable.x;
    screen->usableY = usable.y;
    screen->usableWidth = usable.w;
    screen->usableHeight = usable.h;
    return true;
}
