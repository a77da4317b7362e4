// Show window, renderer and the ImGui overlay frame.
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/Linux/xGuiInputPacer.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xScreenPresenter.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/X/Graphics/xScreen.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRegistry.h"
#include "XPlat/X/xTrace.h"
#include <SDL_syswm.h>
#include <algorithm>
#include <cfloat>
#include <cstring>
#include <ctime>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <poll.h>
#include <string>
#include <vector>

namespace
{
SDL_Window* sWindow = nullptr;
SDL_Renderer* sRenderer = nullptr;
bool sImGuiReady = false;
xShowPresenter sPresenter = nullptr;
void* sPresenterContext = nullptr;
std::vector<xGuiSurface*> sSurfaces;
bool sDirty = true;
uint32_t sLastFrame = 0;
// Frames still owed to the overlays after a change: Dear ImGui settles a click or a new window over a few.
constexpr int cSettleFrames = 3;
int sFramesOwed = 0;
xGuiInputPacer sPacer;
xShowPresentPath sPath = xShowPresentPath::WindowSurface;
// The window's size at the last frame and whether overlays were drawn in it: a frame after either
// changed is drawn and sent whole.
int sFrameWidth = 0;
int sFrameHeight = 0;
bool sOverlaysShown = false;
std::vector<SDL_Rect> sChanged;
// The display connection's descriptor, watched by the loop's poll so that input wakes it (X11); -1 when the
// driver gives none.
int sEventFd = -1;

// Frames are at most about 60 a second.
constexpr uint32_t cFrameMs = 16;

void Invalidate()
{
    sDirty = true;
    sFramesOwed = cSettleFrames;
    // The change is shown at the frame pace, however long the loop would sleep otherwise.
    if (sWindow)
        xPollWakeBy(sLastFrame + cFrameMs);
}

// A frame is wanted: the show changed, or overlays still settle or are drawn every frame.
bool FrameWanted()
{
    if (sDirty)
        return true;
    if (sSurfaces.empty() || !sImGuiReady)
        return false;
    if (sFramesOwed > 0)
        return true;
    for (xGuiSurface* s : sSurfaces)
        if (s->WantsEveryFrame())
            return true;
    return false;
}

// The pointer in the show's coordinates as the last mouse event gave it (the renderer scales
// event positions to the logical size; the ImGui backend reads window pixels, wrong once the window is
// scaled, and nothing at all without mouse focus).
bool sPointerKnown = false;
ImVec2 sPointer;

ImVec2 PointerInShow()
{
    if (sPointerKnown)
        return sPointer;
    int x, y;
    if (SDL_GetMouseFocus() != sWindow || !sWindow)
        return ImVec2(-FLT_MAX, -FLT_MAX);
    SDL_GetMouseState(&x, &y);
    float lx, ly;
    SDL_RenderWindowToLogical(sRenderer, x, y, &lx, &ly);
    return ImVec2(lx, ly);
}

xShowLayout sLayout;
int sWindowedWidth = 0;
int sWindowedHeight = 0;

// The player's choice between the window and full screen, kept for the next run.
constexpr const char* cShowKey = "Software\\Quillwave\\Jovium\\Quorumatic\\Show";
constexpr const char* cFullScreenValue = "FullScreen";

bool StoredFullScreen()
{
    xRegKey key = 0;
    if (xRegOpenKey(xHKEY_CURRENT_USER, cShowKey, &key) != xERROR_SUCCESS)
        return false;
    uint32_t value = 0;
    bool on = xRegQueryNumber(key, cFullScreenValue, &value) == xERROR_SUCCESS && value == 1;
    xRegCloseKey(key);
    return on;
}

void StoreFullScreen(bool on)
{
    xRegKey key = 0;
    if (xRegCreateKey(xHKEY_CURRENT_USER, cShowKey, &key, nullptr) != xERROR_SUCCESS)
        return;
    xRegSetNumber(key, cFullScreenValue, on ? 1 : 0);
    xRegCloseKey(key);
}

// Input arrives on the display connection: the loop's poll watches it (SDL reads it in its pump).
void WatchDisplayConnection()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    sEventFd = ConnectionNumber(info.info.x11.display);
    xPollAdd(
        sEventFd, POLLIN, [](int, short, void*) {}, nullptr);
}

void InitImGui()
{
    if (sImGuiReady || !sWindow)
        return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // Dialogs work from the keyboard alone: Tab and the arrows move, Space toggles.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(sWindow);
    ImGui_ImplSDLRenderer_Init(sRenderer);
    sImGuiReady = true;
}
} // namespace

bool xShowWindowCreate(const char* title)
{
    if (sWindow)
        return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        xTrace("ERROR: SDL video start failed: %s", SDL_GetError());
        return false;
    }
    // A drag outside the window is ended by the focus loss, not kept by a capture.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    xShowScreenInfo screen;
    if (!xShowQueryScreen(&screen))
        screen.desktopWidth = screen.usableWidth = 1024, screen.desktopHeight = screen.usableHeight = 768;
    sLayout = xShowLayoutFor(screen);
    int scale = std::max(1, sLayout.scale);
    uint32_t flags = SDL_WINDOW_RESIZABLE;
    if (sLayout.fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    else if (StoredFullScreen())
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    sWindowedWidth = sLayout.clientWidth * scale;
    sWindowedHeight = sLayout.clientHeight * scale;
    sWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               sLayout.clientWidth * scale, sLayout.clientHeight * scale, flags);
    if (!sWindow)
    {
        xTrace("ERROR: SDL window creation failed: %s", SDL_GetError());
        return false;
    }
    if (sPath == xShowPresentPath::Accelerated)
    {
        sRenderer = SDL_CreateRenderer(sWindow, -1, 0);
        if (!sRenderer)
            sRenderer = SDL_CreateRenderer(sWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    else
    {
        // The window surface in plain memory: SDL would otherwise back it with an accelerated renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sRenderer = SDL_CreateRenderer(sWindow, -1, SDL_RENDERER_SOFTWARE);
        if (!sRenderer)
            sRenderer = SDL_CreateRenderer(sWindow, -1, 0);
    }
    if (!sRenderer)
    {
        xTrace("ERROR: SDL renderer creation failed: %s", SDL_GetError());
        SDL_DestroyWindow(sWindow);
        sWindow = nullptr;
        return false;
    }
    // Between two whole multiples the show fills the window with its aspect kept.
    SDL_RenderSetLogicalSize(sRenderer, sLayout.clientWidth, sLayout.clientHeight);
    SDL_RenderSetIntegerScale(sRenderer, SDL_FALSE);
    SDL_StartTextInput();
    WatchDisplayConnection();
    sDirty = true;
    sFrameWidth = sFrameHeight = 0;
    return true;
}

void xShowWindowDestroy()
{
    if (sEventFd >= 0)
        xPollRemove(sEventFd);
    sEventFd = -1;
    if (sImGuiReady)
    {
        ImGui_ImplSDLRenderer_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        sPacer.Clear();
        sImGuiReady = false;
    }
    xScreenDropTexture();
    if (sRenderer)
        SDL_DestroyRenderer(sRenderer);
    if (sWindow)
        SDL_DestroyWindow(sWindow);
    sRenderer = nullptr;
    sWindow = nullptr;
}

void xShowSetPresentPath(xShowPresentPath path) { sPath = path; }

const char* xShowPresentPathName(xShowPresentPath path)
{
    switch (path)
    {
    case xShowPresentPath::WindowSurface:
        return "surface";
    case xShowPresentPath::SoftwareRenderer:
        return "software";
    case xShowPresentPath::Accelerated:
        return "accelerated";
    }
    return "?";
}

int xShowWidth() { return sLayout.clientWidth; }
int xShowHeight() { return sLayout.clientHeight; }

bool xShowWindowExists() { return sWindow != nullptr; }

bool xShowInputWakesLoop()
{
    if (!sWindow || sEventFd >= 0)
        return true;
    // The headless drivers have no outside input.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool xShowIsFullScreen()
{
    return sWindow && (SDL_GetWindowFlags(sWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void xShowToggleFullScreen()
{
    if (!sWindow)
        return;
    // The window comes back at the size it had, whatever the platform restores.
    bool full = xShowIsFullScreen();
    if (!full)
        SDL_GetWindowSize(sWindow, &sWindowedWidth, &sWindowedHeight);
    SDL_SetWindowFullscreen(sWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full && sWindowedWidth > 0 && sWindowedHeight > 0)
        SDL_SetWindowSize(sWindow, sWindowedWidth, sWindowedHeight);
    StoreFullScreen(!full);
    xTrace("Show window: %s.", full ? "window" : "full screen");
    xScreenExposed();
}

SDL_Rect xShowViewport()
{
    int width = sLayout.clientWidth, height = sLayout.clientHeight;
    if (sWindow)
        SDL_GetWindowSize(sWindow, &width, &height);
    // The show keeps its aspect and is centred: the larger whole-or-fractional scale that fits.
    double scale = std::min(static_cast<double>(width) / sLayout.clientWidth,
                            static_cast<double>(height) / sLayout.clientHeight);
    int w = static_cast<int>(sLayout.clientWidth * scale + 0.5);
    int h = static_cast<int>(sLayout.clientHeight * scale + 0.5);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void xShowSnapshotToProgramFolder()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "Quor-%Y%m%d-%H%M%S.png", &local);
    std::string path = std::string(xGetProgramFolder()) + name;
    if (xScreenSnapshot(path.c_str()))
        xTrace("Show window: snapshot %s written.", path.c_str());
}
SDL_Window* xShowSDLWindow() { return sWindow; }
SDL_Renderer* xShowSDLRenderer() { return sRenderer; }

void xShowSetPresenter(xShowPresenter presenter, void* context)
{
    sPresenter = presenter;
    sPresenterContext = context;
    sDirty = true;
}

void xShowInvalidate() { Invalidate(); }

void xGuiAdd(xGuiSurface* surface)
{
    InitImGui();
    if (sSurfaces.empty())
        sPointerKnown = false; // the pointer moved unseen while no overlay was up
    sSurfaces.push_back(surface);
    Invalidate();
}

void xGuiRemove(xGuiSurface* surface)
{
    sSurfaces.erase(std::remove(sSurfaces.begin(), sSurfaces.end(), surface), sSurfaces.end());
    if (sSurfaces.empty())
        sPacer.Clear(); // keys meant for the overlays must not reach the next one
    Invalidate();
}

bool xGuiHasSurfaces() { return !sSurfaces.empty(); }

bool xGuiIsTop(const xGuiSurface* surface)
{
    for (auto it = sSurfaces.rbegin(); it != sSurfaces.rend(); ++it)
    {
        if (*it == surface)
            return true;
        if ((*it)->IsModal())
            return false;
    }
    return false;
}

bool xGuiProcessEvent(const SDL_Event& event)
{
    if (!sImGuiReady)
        return false;
    if (event.type == SDL_MOUSEMOTION)
        sPointer = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
    else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        sPointer = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        sPointerKnown = true;
    else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE)
        sPointerKnown = false;
    sPacer.Feed(event);
    Invalidate();
    return true;
}

bool xGuiWantsKeyboard()
{
    if (!sImGuiReady || sSurfaces.empty())
        return false;
    for (xGuiSurface* s : sSurfaces)
        if (s->IsModal())
            return true;
    return ImGui::GetIO().WantCaptureKeyboard;
}

bool xGuiWantsMouse()
{
    if (!sImGuiReady || sSurfaces.empty())
        return false;
    for (xGuiSurface* s : sSurfaces)
        if (s->IsModal())
            return true;
    return ImGui::GetIO().WantCaptureMouse;
}

void xShowRenderIfDue()
{
    if (!sWindow)
        return;
    if (!FrameWanted())
        return;
    uint32_t now = xTickCount();
    if (now - sLastFrame >= cFrameMs)
    {
        sLastFrame = now;
        xShowRenderFrame();
        if (!sWindow || !FrameWanted())
            return;
    }
    // The next frame comes at the frame pace, however long the loop would sleep otherwise.
    xPollWakeBy(sLastFrame + cFrameMs);
}

void xShowRenderFrame()
{
    if (!sWindow)
        return;
    sDirty = false;
    if (sFramesOwed > 0)
        --sFramesOwed;
    bool overlays = !sSurfaces.empty() && sImGuiReady;
    if (overlays)
    {
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        // Overlays live in the show's own coordinates, scaled with it; so does the pointer.
        io.DisplaySize =
            ImVec2(static_cast<float>(sLayout.clientWidth), static_cast<float>(sLayout.clientHeight));
        io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
        io.MousePos = PointerInShow();
        ImGui::NewFrame();
        std::vector<xGuiSurface*> surfaces = sSurfaces;
        for (xGuiSurface* s : surfaces)
            s->Draw();
        ImGui::Render();
        // Keys that waited for this frame go on; more frames are drawn while any still wait.
        if (sPacer.FrameDone())
            Invalidate();
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(sWindow, &width, &height);
    // Only the changed areas while the window surface holds the last frame untouched by overlays.
    bool partial = sPath == xShowPresentPath::WindowSurface && sPresenter && !overlays && !sOverlaysShown &&
                   width == sFrameWidth && height == sFrameHeight;
    sChanged.clear();
    if (partial)
        partial = sPresenter(sRenderer, sPresenterContext, &sChanged);
    else
    {
        SDL_SetRenderDrawColor(sRenderer, 0, 0, 0, 255);
        SDL_RenderClear(sRenderer);
        if (sPresenter)
            sPresenter(sRenderer, sPresenterContext, nullptr);
    }
    if (overlays)
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    sOverlaysShown = overlays;
    sFrameWidth = width;
    sFrameHeight = height;
    if (!partial)
        SDL_RenderPresent(sRenderer);
    else if (!sChanged.empty())
    {
        SDL_RenderFlush(sRenderer);
        if (SDL_UpdateWindowSurfaceRects(sWindow, sChanged.data(), static_cast<int>(sChanged.size())) != 0)
        {
            sFrameWidth = 0; // the next frame is drawn and sent whole
            xScreenExposed();
        }
    }
    if (!overlays)
        return;
    // The frame is closed: surfaces may now run callbacks that draw frames of their own or raise a code.
    // One may remove (and delete) others, so each is looked up again before it is called.
    std::vector<xGuiSurface*> surfaces = sSurfaces;
    for (xGuiSurface* s : surfaces)
        if (std::find(sSurfaces.begin(), sSurfaces.end(), s) != sSurfaces.end())
            s->AfterFrame();
}
