// The show window on SDL's dummy driver: its client size and scale, the presenter of the 8-bit shadow,
// snapshots, full screen, and the pump's window, click and focus messages.
#include "GoldenImage.h"
#include "TraceCapture.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xScreenPresenter.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/Graphics/WinMixCanvas.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/xModule.h"
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace
{
// Narrows each coordinate to int16_t; every value used in these tests fits.
xRect R(int l, int t, int r, int b)
{
    return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b)};
}

// Renders one frame now (frames are at most about 60 a second).
void RenderFrame()
{
    // A 20 ms wait is longer than one frame at about 60 a second (about 16.7 ms), so after the
    // invalidation the render is due and really happens.
    SDL_Delay(20);
    xShowInvalidate();
    xShowRenderIfDue();
}

class ShowWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dummy driver needs no display, so these tests run without a desktop.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The full-screen choice is kept in the registry: a store of this test's own.
        // One per process: CTest runs the tests of this program side by side.
        std::string config = ::testing::TempDir() + "show-window-config-" + std::to_string(getpid());
        // A new, empty store for each run, so a full-screen choice remembered by an earlier test
        // cannot open this one's window full screen.
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The layout options and the test screen are process-wide and some tests change them, so
        // each test starts from the defaults.
        xShowSetLayoutOptions(0, 0, 0);
        xShowSetTestScreen(nullptr);
    }
    void TearDown() override
    {
        // The canvas that adopted the window is deleted before the window is destroyed. The pump
        // is then emptied so no message leaks into the next test.
        delete m_screen;
        xShowWindowDestroy();
        xShowSetTestScreen(nullptr);
        xPumpClear();
    }
    void OpenScreen()
    {
        // An ASSERT inside a helper only returns from the helper. The calling test goes on, with
        // m_screen still set for TearDown to delete.
        m_screen = xNew WinScreenCanvas();
        m_screen->Init("Quorumatic Vidcast");
        ASSERT_TRUE(m_screen->HasWindow());
    }
    WinScreenCanvas* m_screen = nullptr;
};
} // namespace

TEST_F(ShowWindow, ClientSizeAndScaleFollowTheScreen)
{
    struct Case
    {
        const char* name;
        xShowScreenInfo screen;
        int fixedWidth, fixedHeight, fixedScale;
        int width, height, scale;
        bool fullScreen;
    };
    // Example: "twice as large" has a usable area of 1700 x 1260, which holds 800 x 600 doubled
    // (1600 x 1200), so the scale is 2. "480 lines" is a 640 x 480 screen, which goes full screen.
    // The fixed options override the choice.
    const Case cases[] = {
        {"desktop with a panel", {1024, 768, 0, 0, 1024, 738}, 0, 0, 0, 800, 600, 1, false},
        {"twice as large", {1700, 1300, 0, 0, 1700, 1260}, 0, 0, 0, 800, 600, 2, false},
        {"wide but low", {1920, 1080, 0, 30, 1920, 1050}, 0, 0, 0, 800, 600, 1, false},
        {"just too small", {1024, 640, 0, 0, 1024, 620}, 0, 0, 0, 1016, 593, 1, false},
        {"smaller still", {800, 600, 0, 0, 800, 570}, 0, 0, 0, 792, 543, 1, false},
        {"at least 640 x 480", {700, 500, 0, 0, 640, 490}, 0, 0, 0, 640, 480, 1, false},
        {"known borders", {1024, 768, 0, 0, 1024, 640, true, 1, 20, 1, 1}, 0, 0, 0, 800, 600, 1, false},
        {"480 lines", {640, 480, 0, 0, 640, 450}, 0, 0, 0, 640, 480, 1, true},
        {"fixed size", {1700, 1300, 0, 0, 1700, 1260}, 1024, 768, 0, 1024, 768, 1, false},
        {"fixed scale", {1700, 1300, 0, 0, 1700, 1260}, 0, 0, 1, 800, 600, 1, false},
    };
    for (const Case& c : cases)
    {
        xShowSetLayoutOptions(c.fixedWidth, c.fixedHeight, c.fixedScale);
        xShowLayout layout = xShowLayoutFor(c.screen);
        EXPECT_EQ(layout.clientWidth, c.width) << c.name;
        EXPECT_EQ(layout.clientHeight, c.height) << c.name;
        EXPECT_EQ(layout.scale, c.scale) << c.name;
        EXPECT_EQ(layout.fullScreen, c.fullScreen) << c.name;
    }
    // Back to the defaults, so xShowParseClientSize is tested without fixed options.
    xShowSetLayoutOptions(0, 0, 0);
    int w = 0, h = 0;
    // "1024x768" is accepted and fills the outputs; "1000x700" is refused. Only the accepted
    // case's width is checked.
    EXPECT_TRUE(xShowParseClientSize("1024x768", &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_FALSE(xShowParseClientSize("1000x700", &w, &h));
}

TEST_F(ShowWindow, OpensAt800x600OnTheDummyDesktop)
{
    ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
    EXPECT_EQ(xShowWidth(), 800);
    EXPECT_EQ(xShowHeight(), 600);
    int w = 0, h = 0;
    SDL_GetWindowSize(xShowSDLWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The screen canvas adopts the window and takes the title it is given.
    OpenScreen();
    EXPECT_STREQ(SDL_GetWindowTitle(xShowSDLWindow()), "Quorumatic Vidcast");
    EXPECT_EQ(m_screen->GetBounds(), R(0, 0, 800, 600));
}

TEST_F(ShowWindow, PresentedPixelsAreTheShadowThroughThePalette)
{
    OpenScreen();
    RenderFrame();
    WinMixCanvas mix;
    mix.Init(m_screen, 64, 48);
    mix.Open();
    mix.SetColor({255, 0, 0, 0});
    mix.FillRect(R(0, 0, 64, 48));
    mix.SetColor({0, 0, 1, 0});
    mix.FillRect(R(8, 8, 40, 30));
    mix.Close();
    // The count of whole-picture conversions is taken after the first frame, so only conversions
    // made by the copies below are measured.
    long full = xScreenFullConversions();
    // Partial updates only convert their rectangles.
    m_screen->CopyFrom(R(100, 100, 164, 148), &mix, R(0, 0, 64, 48));
    // The second rectangle reaches the lower right, 700..764 by 550..598, still inside 800 x 600.
    m_screen->CopyFrom(R(700, 550, 764, 598), &mix, R(0, 0, 64, 48));
    RenderFrame();
    EXPECT_EQ(xScreenFullConversions(), full);
    std::vector<uint32_t> pixels(800 * 600);
    // Reads back the whole presented picture as ARGB8888, with rows 800 * 4 bytes long.
    ASSERT_EQ(
        SDL_RenderReadPixels(xShowSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 800 * 4),
        0)
        << SDL_GetError();
    const auto& rgb = m_screen->GetPaletteTable().Platform();
    const uint8_t* const* rows = m_screen->GetTarget().rows;
    long differing = 0;
    // Each shadow byte is a palette index. Its platform RGB triple must equal the presented pixel,
    // with the alpha byte masked off.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
        {
            uint8_t i = rows[y][x];
            uint32_t expected = (static_cast<uint32_t>(rgb[i][0]) << 16) | (rgb[i][1] << 8) | rgb[i][2];
            differing += (pixels[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF) != expected;
        }
    EXPECT_EQ(differing, 0);
    // The first copy shifts the inner rectangle 8..40 by 8..30 to 108..140 by 108..130, so pixel
    // (120, 120) holds the second colour.
    EXPECT_EQ(rows[120][120], 245);
    EXPECT_EQ(pixels[120 * 800 + 120] & 0xFFFFFF, 0x000001u);
    // More than a hundred rectangles in one frame convert the whole picture once.
    for (int i = 0; i < 101; ++i)
        m_screen->ShowRect(R(i * 7, 0, i * 7 + 4, 4));
    RenderFrame();
    EXPECT_EQ(xScreenFullConversions(), full + 1);
    for (int i = 0; i < 100; ++i)
        m_screen->ShowRect(R(i * 7, 0, i * 7 + 4, 4));
    RenderFrame();
    EXPECT_EQ(xScreenFullConversions(), full + 1);
}

TEST_F(ShowWindow, SnapshotRoundTripAndFailedWrite)
{
    OpenScreen();
    WinMixCanvas mix;
    mix.Init(m_screen, 32, 32);
    mix.Open();
    mix.SetColor({0, 255, 255, 0});
    mix.FillOval(R(0, 0, 32, 32));
    mix.Close();
    m_screen->CopyFrom(R(10, 20, 42, 52), &mix, R(0, 0, 32, 32));
    std::string path = ::testing::TempDir() + "snapshot-test.png";
    // The snapshot is written from the shadow, so the PNG must hold the same 800 x 600 indices and
    // the same 256-entry palette.
    ASSERT_TRUE(m_screen->SaveSnapshot(path.c_str()));
    std::string pixels;
    int w = 0, h = 0;
    uint8_t palette[256][3];
    ASSERT_TRUE(ReadIndexedPNG(path, pixels, w, h, palette));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    const uint8_t* const* rows = m_screen->GetTarget().rows;
    long differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += static_cast<uint8_t>(pixels[static_cast<size_t>(y) * w + x]) != rows[y][x];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(0, std::memcmp(palette, m_screen->GetPaletteTable().Platform(), sizeof palette));
    std::remove(path.c_str());
    TraceCapture trace;
    std::string bad = ::testing::TempDir() + "no-such-folder/snap.png";
    // The folder does not exist, so the write fails with a traced error and leaves neither the
    // file nor its .tmp behind.
    EXPECT_FALSE(m_screen->SaveSnapshot(bad.c_str()));
    EXPECT_TRUE(trace.Contains("ERROR: Cannot write snapshot"));
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_FALSE(std::filesystem::exists(bad + ".tmp"));
}

TEST_F(ShowWindow, FullScreenFillsWithAspectKeptAndComesBack)
{
    ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
    // In a 1920 x 1080 window the 4:3 picture keeps its shape. The height is 1080, the width 1080
    // * 4 / 3 = 1440, and it is centred at x = (1920 - 1440) / 2 = 240.
    SDL_SetWindowSize(xShowSDLWindow(), 1920, 1080);
    SDL_PumpEvents();
    SDL_Rect view = xShowViewport();
    EXPECT_EQ(view.x, 240);
    EXPECT_EQ(view.y, 0);
    EXPECT_EQ(view.w, 1440);
    EXPECT_EQ(view.h, 1080);
    SDL_SetWindowSize(xShowSDLWindow(), 800, 600);
    SDL_PumpEvents();
    // The window is back at 800 x 600 before going full screen. Leaving full screen further down
    // must restore that size.
    xShowToggleFullScreen();
    EXPECT_TRUE(xShowIsFullScreen());
    // The choice is remembered for the next window.
    xShowWindowDestroy();
    ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
    EXPECT_TRUE(xShowIsFullScreen());
    xShowToggleFullScreen();
    EXPECT_FALSE(xShowIsFullScreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(xShowSDLWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    xShowWindowDestroy();
    ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
    EXPECT_FALSE(xShowIsFullScreen());
}

TEST_F(ShowWindow, PumpTurnsClicksFocusAndExposeIntoMessages)
{
    ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
    // Collecting and then clearing drops whatever opening the window queued, so only the events
    // below are counted.
    xPumpCollect();
    xPumpClear();
    auto button = [](Uint32 type, int clicks, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        xPumpTranslateEvent(e);
    };
    // Every window event carries 1000 x 700 as its data.
    auto window = [](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = 1000;
        e.window.data2 = 700;
        xPumpTranslateEvent(e);
    };
    // A quick second click is one more press.
    button(SDL_MOUSEBUTTONDOWN, 1, 10, 10);
    button(SDL_MOUSEBUTTONUP, 1, 10, 10);
    button(SDL_MOUSEBUTTONDOWN, 2, 10, 10);
    button(SDL_MOUSEBUTTONUP, 2, 10, 10);
    // Losing the focus mid-drag releases the button at the last point.
    button(SDL_MOUSEBUTTONDOWN, 1, 20, 30);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 55;
    motion.motion.y = 66;
    xPumpTranslateEvent(motion);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_EXPOSED);
    window(SDL_WINDOWEVENT_SIZE_CHANGED);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    std::vector<xMessage> messages;
    xMessage m;
    // Takes messages until the queue is empty.
    while (xPumpTake(&m, true))
        messages.push_back(m);
    std::vector<uint32_t> types;
    for (const xMessage& msg : messages)
        types.push_back(msg.message);
    // Losing the focus mid-drag puts a button release after the motion and before the first
    // ACTIVATE.
    const std::vector<uint32_t> expected = {xWM_LBUTTONDOWN, xWM_LBUTTONUP, xWM_LBUTTONDOWN, xWM_LBUTTONUP,
                                            xWM_LBUTTONDOWN, xWM_MOUSEMOVE, xWM_LBUTTONUP,   xWM_ACTIVATE,
                                            xWM_PAINT,       xWM_SIZE,      xWM_ACTIVATE};
    EXPECT_EQ(types, expected);
    ASSERT_EQ(messages.size(), expected.size());
    // The release carries the last motion point as y << 16 | x, i.e. (66 << 16) | 55.
    EXPECT_EQ(messages[6].lParam, (66 << 16) | 55);
    // The ACTIVATE for the lost focus carries 0 and the one for the regained focus carries 1.
    EXPECT_EQ(messages[7].wParam, 0u);
    EXPECT_EQ(messages[10].wParam, 1u);
}

TEST_F(ShowWindow, CtrlF11WritesASnapshotAndNeverReachesTheShow)
{
    ASSERT_TRUE(xOpenShowWindow("Quorumatic"));
    std::string folder = ::testing::TempDir() + "snapshot-folder";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The snapshot goes to the program folder, so it is pointed at an empty folder where exactly
    // one new file can be counted.
    xPathsSetProgramFolder(folder.c_str());
    xPumpClear();
    TraceCapture trace;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    key.key.keysym.mod = KMOD_LCTRL;
    xPumpTranslateEvent(key);
    key.type = SDL_KEYUP;
    xPumpTranslateEvent(key);
    xMessage m;
    // Neither the key press nor its release becomes a message.
    EXPECT_FALSE(xPumpTake(&m, true));
    int pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.rfind("Quor-", 0), 0u) << name;
        // The name starts with "Quor-" and has the length of a timestamped name in that pattern.
        EXPECT_EQ(name.size(), std::string("Quor-YYYYMMDD-HHMMSS.png").size()) << name;
        ++pngs;
    }
    EXPECT_EQ(pngs, 1);
    EXPECT_TRUE(trace.Contains("snapshot"));
    // Clearing the program folder again keeps later tests from writing into a folder removed on
    // the next line.
    xPathsSetProgramFolder(nullptr);
    std::filesystem::remove_all(folder);
}

namespace
{
// An overlay that changes on its own, as the live log does.
class LiveSurface : public xGuiSurface
{
public:
    // WantsEveryFrame returning true keeps asking the loop for frames, like a live log.
    void Draw() override {}
    bool IsModal() const override { return false; }
    bool WantsEveryFrame() const override { return true; }
};

// How long the loop's idle wait of a second lasts, in milliseconds.
long IdleWaitLasts()
{
    const auto start = std::chrono::steady_clock::now();
    // xPollRun(1000) returns early once some work asks for the loop's time; otherwise it waits the
    // full second.
    xPollRun(1000);
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}
} // namespace

// The loop sleeps until the next work that asked for its time: a change of the show made after the pass's
// frame, and a frame an overlay still wants, end the sleep at the frame pace instead of a sleep later.
TEST_F(ShowWindow, AFrameStillWantedEndsTheLoopsSleep)
{
    OpenScreen();
    RenderFrame();
    // The first wait uses up anything asked for before, so the next measurement starts from
    // nothing wanted.
    IdleWaitLasts(); // whatever was asked before
    // 900 ms rather than 1000 leaves room for timer slack.
    EXPECT_GE(IdleWaitLasts(), 900) << "nothing wanted: the whole wait";
    xShowInvalidate();
    // An invalidation made after the frame ends the wait at the frame pace, well under half a
    // second.
    EXPECT_LT(IdleWaitLasts(), 500) << "a change of the show";
    xShowRenderIfDue();
    LiveSurface live;
    // xGuiAdd is given the address of a local, so the surface is removed again before the local
    // goes out of scope.
    xGuiAdd(&live);
    RenderFrame();
    EXPECT_LT(IdleWaitLasts(), 500) << "a frame drawn, the next one due";
    xShowRenderIfDue();
    EXPECT_LT(IdleWaitLasts(), 500) << "and the next";
    xGuiRemove(&live);
}
