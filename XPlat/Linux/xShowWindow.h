// The show's SDL window and renderer, and the Dear ImGui layer drawn over it (boxes, dialogs, the trace
// panel). Linux half only.
#pragma once
#include <SDL.h>

// The show's client size (its logical size, fixed when the window opens; 640 x 480 before).
int xShowWidth();
int xShowHeight();

// Creates the window at its client size times the scale (resizable; the show keeps its aspect and is
// letterboxed), or full screen on small screens. Returns false when SDL cannot.
bool xShowWindowCreate(const char* title);
// Switches between the window and full-screen desktop.
void xShowToggleFullScreen();
bool xShowIsFullScreen();
// Where the show lies in the window's pixels.
SDL_Rect xShowViewport();
// Writes the show as "Quor-YYYYMMDD-HHMMSS.png" into the program folder (trace line either way).
void xShowSnapshotToProgramFolder();
void xShowWindowDestroy();
bool xShowWindowExists();
SDL_Window* xShowSDLWindow();
SDL_Renderer* xShowSDLRenderer();

// Draws the show under the overlays; the graphics layer installs it. Without one the show is black.
using xShowPresenter = void (*)(SDL_Renderer* renderer, void* context);
void xShowSetPresenter(xShowPresenter presenter, void* context);
// Asks for a new frame at the next opportunity.
void xShowInvalidate();

// An overlay drawn with Dear ImGui inside each frame while registered.
class xGuiSurface
{
public:
    virtual ~xGuiSurface() = default;
    virtual void Draw() = 0;
    // True when the surface blocks input to the show (modal boxes, dialogs).
    virtual bool IsModal() const { return true; }
};
void xGuiAdd(xGuiSurface* surface);
void xGuiRemove(xGuiSurface* surface);
bool xGuiHasSurfaces();
// True when ImGui wants the keyboard or mouse of this event.
bool xGuiProcessEvent(const SDL_Event& event);
bool xGuiWantsKeyboard();
bool xGuiWantsMouse();

// Where the open message box drew button index, in show coordinates; false when none is drawn.
bool xMessageBoxButtonRect(int index, SDL_FRect* rect);

// Renders a frame if one is due (at most about 60 a second while overlays are up).
void xShowRenderIfDue();
