// The real pointer on a real X server: overlays and the show take it in show coordinates at every scale
// and in the letterbox. A click on the centre of a message box's OK button closes the box, and a click on
// a show rectangle reaches the control under it.
#include "GameClient/Input/MouseService.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xGripe.h"
#include "XvfbServer.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{
struct ScreenPoint
{
    int x, y;
};

// Where a point of the show lies on the X screen.
ScreenPoint OnScreen(float x, float y)
{
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(xShowSDLWindow(), &wx, &wy);
    SDL_Rect view = xShowViewport();
    return {wx + view.x + static_cast<int>(x * view.w / xShowWidth()),
            wy + view.y + static_cast<int>(y * view.h / xShowHeight())};
}

void Click(ScreenPoint p)
{
    std::string command = "xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) +
                          " sleep 0.2 click 1 >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Clicks the box's first button once the box has settled where it is drawn (runs inside the box's own
// loop; a box that sizes itself takes a few frames to find its place).
class BoxClicker : public xGuiSurface
{
public:
    void Draw() override
    {
        SDL_FRect r;
        if (clicked || !xMessageBoxButtonRect(0, &r))
            return;
        bool same = r.x == last.x && r.y == last.y && r.w == last.w && r.h == last.h;
        last = r;
        stableFrames = same ? stableFrames + 1 : 0;
        if (stableFrames < 3)
            return;
        clicked = true;
        Click(OnScreen(r.x + r.w / 2, r.y + r.h / 2));
    }
    bool IsModal() const override { return false; }
    // It watches the box settle, so it needs frames while nothing else changes.
    bool WantsEveryFrame() const override { return true; }
    bool clicked = false;
    SDL_FRect last = {0, 0, 0, 0};
    int stableFrames = 0;
};

class Control : public EventHandler
{
public:
    Control(EventHandler* parent, HandlerRect bounds) : EventHandler(parent) { SetBounds(bounds); }
    int16_t Handle(Event& event) override
    {
        if (event.GetType() == ET_MouseButtonDown)
        {
            event.GetParam(0, x);
            event.GetParam(1, y);
            ++downs;
        }
        return 0;
    }
    int downs = 0;
    int16_t x = -1, y = -1;
};

bool HaveXdotool()
{
    struct stat st;
    return ::stat("/usr/bin/xdotool", &st) == 0;
}
} // namespace

class RealPointer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
        m_server = std::make_unique<XvfbServer>(1700, 1300);
        if (!m_server->IsRunning())
            GTEST_SKIP() << "Xvfb could not start";
        setenv("DISPLAY", m_server->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The software renderer: the GL drivers of the X server leave blocks the leak checker reports.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        // Boxes must wait for the pointer here.
        unsetenv("QUOR_NONINTERACTIVE");
        unsetenv("CI");
        xShowSetTestScreen(nullptr);
        xShowSetLayoutOptions(0, 0, 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_screen = xNew WinScreenCanvas();
        m_screen->Init("Quorumatic Vidcast");
        ASSERT_TRUE(m_screen->HasWindow());
        KeepGlDriversLoaded();
        Settle();
    }
    // The X11 video driver loads Mesa's GL libraries and unloads them at its end, leaving their blocks
    // unreachable; kept loaded, those blocks stay reachable from the libraries' own data.
    static void KeepGlDriversLoaded()
    {
        const char* const libraries[] = {"libGL.so.1", "libGLX_mesa.so.0",
                                         "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
        for (const char* library : libraries)
            dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    void TearDown() override
    {
        delete m_screen;
        xShowWindowDestroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_server.reset();
    }
    // Lets the window be mapped and resized before pointing at it.
    void Settle()
    {
        uint32_t start = xTickCount();
        while (xTickCount() - start < 500)
        {
            PumpOneMessage();
            SDL_Delay(10);
        }
    }

    void ExpectBoxClosedByClick()
    {
        BoxClicker clicker;
        xGuiAdd(&clicker);
        int answer = xMessageBox("Click the button.", "Pointer", xMB_OK, 8000);
        xGuiRemove(&clicker);
        EXPECT_TRUE(clicker.clicked);
        EXPECT_EQ(answer, xIDOK);
    }

    void ExpectShowRectangleHit()
    {
        EventHandler root(nullptr);
        MouseService* master = xNew MouseService(&root, true);
        Control* control = xNew Control(&root, {300, 250, 340, 290});
        MouseService* slave = xNew MouseService(control, false);
        Click(OnScreen(320.5f, 270.5f));
        uint32_t start = xTickCount();
        while (control->downs == 0 && xTickCount() - start < 5000)
        {
            PumpOneMessage();
            root.HandleEvents();
            SDL_Delay(5);
        }
        EXPECT_EQ(control->downs, 1);
        EXPECT_NEAR(control->x, 20, 1);
        EXPECT_NEAR(control->y, 20, 1);
        delete slave;
        delete control;
        delete master;
    }

    std::unique_ptr<XvfbServer> m_server;
    WinScreenCanvas* m_screen = nullptr;
};

TEST_F(RealPointer, ClicksLandInShowCoordinatesAtScaleTwo)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(xShowSDLWindow(), &w, &h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    ExpectBoxClosedByClick();
    ExpectShowRectangleHit();
}

TEST_F(RealPointer, ClicksLandInShowCoordinatesInAResizedWindow)
{
    SDL_SetWindowSize(xShowSDLWindow(), 1000, 700);
    Settle();
    SDL_Rect view = xShowViewport();
    EXPECT_EQ(view.h, 700);
    EXPECT_GT(view.x, 0); // letterboxed at the sides
    // Between whole multiples the show still fills its place: left half red, right half blue.
    m_screen->Open();
    m_screen->SetColor({255, 0, 0, 0});
    m_screen->FillRect({0, 0, 400, 600});
    m_screen->SetColor({0, 0, 255, 0});
    m_screen->FillRect({400, 0, 800, 600});
    m_screen->Close();
    Settle();
    SDL_Renderer* renderer = xShowSDLRenderer();
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    auto pixelAt = [&](int x, int y) {
        uint32_t pixel = 0;
        SDL_Rect one = {x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return pixel & 0xFFFFFF;
    };
    EXPECT_EQ(pixelAt(view.x + view.w / 4, view.y + view.h / 2), 0xFF0000u);
    EXPECT_EQ(pixelAt(view.x + view.w * 3 / 4, view.y + view.h / 2), 0x0000FFu);
    EXPECT_EQ(pixelAt(view.x / 2, view.y + view.h / 2), 0x000000u); // the letterbox
    SDL_RenderSetLogicalSize(renderer, xShowWidth(), xShowHeight());
    ExpectBoxClosedByClick();
    ExpectShowRectangleHit();
}
