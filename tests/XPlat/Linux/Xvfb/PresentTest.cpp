// Frames on a real X server as the program sends them by default: no GL library is loaded for them, the
// changed areas reach the screen at each whole scale, and what an overlay covered comes back once it closes.
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/xClock.h"
#include "XvfbServer.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <memory>
#include <string>

namespace
{
// An ImGui window over the show's top left corner.
class Cover : public xGuiSurface
{
public:
    // The window is drawn at a fixed place and size every frame while the surface is added. The
    // test expects it to cover show point (150, 150).
    void Draw() override
    {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 300));
        ImGui::Begin("Cover", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::End();
    }
    bool IsModal() const override { return false; }
};

bool HaveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// The parameter is the whole scale, passed as the third layout option; the suite runs it at 1 and
// 2.
class Present : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // A 1700 x 1300 screen leaves room for a 1600 x 1200 window when scale 2 is used.
        m_server = std::make_unique<XvfbServer>(1700, 1300);
        if (!m_server->IsRunning())
            GTEST_SKIP() << "Xvfb could not start";
        setenv("DISPLAY", m_server->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // Clearing these variables puts the renderer back on its default path, which
        // LoadsNoGLLibrary checks.
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
        xShowSetTestScreen(nullptr);
        xShowSetLayoutOptions(0, 0, GetParam());
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_screen = xNew WinScreenCanvas();
        m_screen->Init("Quorumatic Vidcast");
        ASSERT_TRUE(m_screen->HasWindow());
        Settle();
    }
    void TearDown() override
    {
        // The canvas goes before the window it draws into. The scale is reset to 0 so later tests
        // do not inherit it.
        delete m_screen;
        xShowWindowDestroy();
        xShowSetLayoutOptions(0, 0, 0);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_server.reset();
    }
    void Settle()
    {
        uint32_t start = xTickCount();
        while (xTickCount() - start < 300)
        {
            PumpOneMessage();
            SDL_Delay(10);
        }
    }
    // Drawing is done between Open and Close, because drawing on a closed canvas is refused.
    void Fill(uint8_t red, uint8_t green, uint8_t blue, const xRect& r)
    {
        m_screen->Open();
        m_screen->SetColor({red, green, blue, 0});
        m_screen->FillRect(r);
        m_screen->Close();
    }
    // The colour the X server shows at a point of the show, without the pointer (0xFFFFFFFF when it cannot
    // be read).
    uint32_t OnScreen(int x, int y)
    {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(xShowSDLWindow(), &wx, &wy);
        SDL_Rect view = xShowViewport();
        // This maps a show pixel to the middle of its block on the screen. At scale 2 (view width
        // 1600, show width 800), x = 400 gives (640000 + 800) / 800 = 801, inside pixels 800–801.
        int sx = wx + view.x + (x * view.w + view.w / 2) / xShowWidth();
        int sy = wy + view.y + (y * view.h + view.h / 2) / xShowHeight();
        // ffmpeg grabs one 1 x 1 frame without the pointer and writes three bytes of rgb24 to
        // stdout.
        std::string command = "ffmpeg -loglevel quiet -f x11grab -draw_mouse 0 -video_size 1x1 -i " +
                              m_server->Display() + "+" + std::to_string(sx) + "," + std::to_string(sy) +
                              " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return 0xFFFFFFFFu;
        unsigned char rgb[3] = {};
        size_t read = std::fread(rgb, 1, 3, pipe);
        pclose(pipe);
        // The three bytes are packed as 0xRRGGBB. On a short read, 0xFFFFFFFF is returned, which
        // matches no colour the tests expect.
        return read == 3 ? (static_cast<uint32_t>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2] : 0xFFFFFFFFu;
    }

    std::unique_ptr<XvfbServer> m_server;
    WinScreenCanvas* m_screen = nullptr;
};
} // namespace

TEST_P(Present, LoadsNoGLLibrary)
{
    // A frame is sent first, so any library the present path needs is loaded before the memory map
    // is read.
    Fill(255, 0, 0, {0, 0, 800, 600});
    Settle();
    // Every line of the process's memory map is checked. A line naming any of these libraries
    // fails the test.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* gl : {"libGL", "libEGL", "_dri.so", "libLLVM"})
            EXPECT_EQ(line.find(gl), std::string::npos) << line;
}

TEST_P(Present, ChangedAreasAndUncoveredOnesReachTheScreen)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    Fill(255, 0, 0, {0, 0, 800, 600});
    Settle();
    EXPECT_EQ(OnScreen(400, 300), 0xFF0000u);
    Fill(0, 0, 255, {500, 400, 540, 440});
    Settle();
    EXPECT_EQ(OnScreen(520, 420), 0x0000FFu);
    // The points just left of the blue square (499) and at its right edge (540) stay red. The
    // fill's right edge is excluded, and only the changed area is redrawn.
    EXPECT_EQ(OnScreen(499, 420), 0xFF0000u);
    EXPECT_EQ(OnScreen(540, 420), 0xFF0000u);
    Cover cover;
    xGuiAdd(&cover);
    Settle();
    EXPECT_NE(OnScreen(150, 150), 0xFF0000u);
    xGuiRemove(&cover);
    // A small change away from the cover must also bring back the area the overlay covered, not
    // only the 10 x 10 square.
    Fill(0, 0, 255, {600, 500, 610, 510});
    Settle();
    EXPECT_EQ(OnScreen(150, 150), 0xFF0000u);
    EXPECT_EQ(OnScreen(605, 505), 0x0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Scales, Present, ::testing::Values(1, 2));
