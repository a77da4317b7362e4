// Show mode: the ad control window is told on entering and leaving; the screen saver is switched back.
#include "XPlat/X/xModule.h"
#include "XPlat/X/xShowMode.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vector>

namespace
{
// One call to the fake sender, recorded as the window it went to, the message number and its
// parameter.
struct Sent
{
    uintptr_t window;
    uint32_t message;
    uintptr_t wParam;
};
// Shared by both fakes and the tests; SetUp clears it so each test counts only its own sends.
std::vector<Sent> sSent;
// Window the fake finder reports, where zero stands for no window found.
uintptr_t sWindow = 0;
// Reply the fake sender returns; the tests vary it to see when leaving sends anything.
uint16_t sAnswer = 0;

uintptr_t FindWindow() { return sWindow; }
uint16_t Send(uintptr_t window, uint32_t message, uintptr_t wParam)
{
    sSent.push_back({window, message, wParam});
    return sAnswer;
}

class ShowModeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sSent.clear();
        // Routes show mode's window lookup and sending through the fakes; TearDown passes nulls to
        // remove them.
        xShowModeSetAdControl(FindWindow, Send);
    }
    void TearDown() override { xShowModeSetAdControl(nullptr, nullptr); }
};
} // namespace

TEST_F(ShowModeTest, AdControlIsToldOnBothSidesWhenItAnswered)
{
    sWindow = 0x55;
    sAnswer = 3;
    xShowModeEnter();
    ASSERT_EQ(sSent.size(), 1u);
    EXPECT_EQ(sSent[0].message, 4031u);
    EXPECT_EQ(sSent[0].wParam, 0u);
    xShowModeLeave();
    ASSERT_EQ(sSent.size(), 2u);
    EXPECT_EQ(sSent[1].window, 0x55u);
    EXPECT_EQ(sSent[1].wParam, 1u);
    xShowModeLeave(); // the answer was forgotten
    EXPECT_EQ(sSent.size(), 2u);
}

TEST_F(ShowModeTest, NoWindowOrAZeroAnswerOrAVanishedWindowSendsNothingOnLeaving)
{
    struct Case
    {
        uintptr_t windowOnEnter;
        uint16_t answer;
        uintptr_t windowOnLeave;
        size_t sent;
    } cases[] = {{0, 9, 0, 0}, {7, 0, 7, 1}, {7, 9, 0, 1}};
    for (const Case& c : cases)
    {
        sSent.clear();
        sWindow = c.windowOnEnter;
        sAnswer = c.answer;
        xShowModeEnter();
        sWindow = c.windowOnLeave;
        xShowModeLeave();
        EXPECT_EQ(sSent.size(), c.sent);
    }
}

TEST(ShowModePlatform, ThereIsNoAdControlWindowHere) { EXPECT_EQ(xAdControlFindPlatform(), 0u); }

TEST(ShowModePlatform, ScreenSaverIsSwitchedOffAndBackOn)
{
    // The dummy driver keeps the screen-saver state without loading a GL stack.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(xOpenShowWindow("show mode"));
    // Turns the screen saver on first so that entering has something to switch off.
    xScreenSaverSetActive(true);
    xShowModeEnter();
    EXPECT_FALSE(xScreenSaverIsActive());
    xShowModeLeave();
    EXPECT_TRUE(xScreenSaverIsActive());

    xScreenSaverSetActive(false); // already off: stays off
    xShowModeEnter();
    xShowModeLeave();
    EXPECT_FALSE(xScreenSaverIsActive());
    xCloseShowWindow();
}
