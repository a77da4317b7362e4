// The show's SDL window and renderer, and the Dear ImGui layer drawn over it (boxes, dialogs, the trace
// panel). Linux half only.
#pragma once
#include <SDL.h>
#include <vector>

// The show's client size (its logical size, fixed when the window opens; 640 x 480 before).
int xShowWidth();
int xShowHeight();

// How frames reach the window. WindowSurface: SDL's software renderer draws into the window surface and
// only the changed areas are sent to the display while no overlay is up. SoftwareRenderer: the same
// renderer, sending the whole window each frame. Accelerated: SDL's first accelerated renderer (under X
// without a GPU that loads a software GL driver of some 80 MB).
enum class xShowPresentPath
{
    WindowSurface,
    SoftwareRenderer,
    Accelerated
};
// Chooses the path for windows created from now on (WindowSurface unless set).
void xShowSetPresentPath(xShowPresentPath path);
const char* xShowPresentPathName(xShowPresentPath path);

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
// True when input to the window wakes the loop's poll (its display connection is watched, or a headless
// driver has no outside input); otherwise the loop has to look for input often.
bool xShowInputWakesLoop();
SDL_Window* xShowSDLWindow();
SDL_Renderer* xShowSDLRenderer();

// Draws the show under the overlays; the graphics layer installs it. Without one the show is black. With
// changed given it may draw only what changed since the last frame: it lists those areas in window pixels
// and returns true; false means it drew the whole show.
using xShowPresenter = bool (*)(SDL_Renderer* renderer, void* context, std::vector<SDL_Rect>* changed);
void xShowSetPresenter(xShowPresenter presenter, void* context);
// Asks for a new frame at the next opportunity.
void xShowInvalidate();

// An overlay drawn with Dear ImGui inside each frame while registered. Draw only draws and notes what was
// clicked; AfterFrame runs once the frame is finished and presented, so that what it calls may open boxes
// or nested dialogs (which draw frames of their own) or raise a code.
class xGuiSurface
{
public:
    virtual ~xGuiSurface() = default;
    virtual void Draw() = 0;
    virtual void AfterFrame() {}
    // True when the surface blocks input to the show (modal boxes, dialogs).
    virtual bool IsModal() const { return true; }
    // True when the surface changes on its own (a live log) and is redrawn every frame; others are redrawn
    // after input or an invalidation.
    virtual bool WantsEveryFrame() const { return false; }
};
void xGuiAdd(xGuiSurface* surface);
void xGuiRemove(xGuiSurface* surface);
bool xGuiHasSurfaces();
// True when no modal surface was added after this one: only the top one takes keys and clicks.
bool xGuiIsTop(const xGuiSurface* surface);
// True when ImGui wants the keyboard or mouse of this event.
bool xGuiProcessEvent(const SDL_Event& event);
bool xGuiWantsKeyboard();
bool xGuiWantsMouse();

// Where the open message box drew button index, in show coordinates; false when none is drawn.
bool xMessageBoxButtonRect(int index, SDL_FRect* rect);

// Renders a frame if one is due: after an invalidation or input (a few frames, so the overlays settle),
// and every frame (at most about 60 a second) while a surface wants every frame.
void xShowRenderIfDue();
// Renders a frame now, whether due or not.
void xShowRenderFrame();
