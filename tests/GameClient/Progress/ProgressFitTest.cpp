// The start-up progress window drawn over the show at each client size: its window holds its whole
// content, with no scroll bar. With QUOR_SHOT_DIR set each size's frame is also saved there as a picture.
#include "GameClient/Progress/ProgressDialog.h"
#include "WindowPicture.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/xModule.h"
#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <string>

namespace
{
void Notify(int, int, void*) {}

// The window whose name begins with title, drawn in the last frame.
const ImGuiWindow* DrawnWindow(const std::string& title)
{
    for (const ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).rfind(title + "##", 0) == 0 && window->WasActive)
            return window;
    return nullptr;
}

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
    {
        SDL_Delay(17);
        xShowInvalidate();
        xShowRenderIfDue();
    }
}
} // namespace

TEST(ProgressFit, TheWindowHoldsItsContentAtEveryClientSize)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct Size
    {
        int width, height;
    };
    for (Size size : {Size{640, 480}, Size{800, 600}, Size{1024, 768}})
    {
        std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        xShowSetLayoutOptions(size.width, size.height, 1);
        ASSERT_TRUE(xOpenShowWindow("Quorumatic")) << name;
        ASSERT_NE(ProgressCreate(1, &Notify, nullptr), 0u) << name;
        // The texts as they are while a file comes down.
        ProgressSetTitle("Contacting Dispatch Server");
        ProgressSetStatus("Downloading dispatch information...");
        ProgressStartBytes(142000);
        ProgressAddBytes(16300);
        Frames(4);
        const ImGuiWindow* window = DrawnWindow("Startup Progress");
        ASSERT_NE(window, nullptr) << name;
        EXPECT_FALSE(window->ScrollbarY) << name;
        EXPECT_FALSE(window->ScrollbarX) << name;
        EXPECT_LE(window->ContentSize.y + 2 * window->WindowPadding.y + window->TitleBarHeight(),
                  window->SizeFull.y)
            << name;
        EXPECT_LE(window->SizeFull.x, static_cast<float>(size.width)) << name;
        EXPECT_LE(window->SizeFull.y, static_cast<float>(size.height)) << name;
        if (const char* folder = std::getenv("QUOR_SHOT_DIR"))
            SaveWindowPicture(std::string(folder) + "/progress-" + name + ".bmp");
        ProgressDestroy();
        xCloseShowWindow();
    }
    xShowSetLayoutOptions(0, 0, 0);
}
