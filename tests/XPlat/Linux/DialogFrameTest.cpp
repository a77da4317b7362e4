// Dialogs whose button handlers open boxes, nested dialogs, fail a check or raise a code, with every box
// really drawn on the offscreen video driver and answered by queued mouse and key events.
#include "TraceCapture.h"
#include "WindowPicture.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include <SDL.h>
#include <cstdlib>
#include <deque>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <string>
#include <vector>

namespace
{
// Plays input into the show window a few frames apart, as a user would: the mouse is moved onto a
// button before it is pressed, and a key is held for some frames. With nothing left to play and no
// answer for a long while, it posts quit, which closes every box and modal dialog.
class InputPlayer
{
public:
    InputPlayer() { xPollAddTick(&InputPlayer::Tick, this); }
    ~InputPlayer() { xPollRemoveTick(&InputPlayer::Tick, this); }

    // Moves to (x, y) in the show's coordinates and clicks the left button there.
    void Click(int x, int y)
    {
        m_steps.push_back({eMove, x, y, SDL_SCANCODE_UNKNOWN});
        m_steps.push_back({eButton, x, y, SDL_SCANCODE_UNKNOWN});
    }
    void Key(SDL_Scancode code)
    {
        m_steps.push_back({eKeyDown, 0, 0, code});
        m_steps.push_back({eKeyUp, 0, 0, code});
    }
    bool Done() const { return m_steps.empty(); }
    bool GaveUp() const { return m_gaveUp; }

private:
    enum Kind
    {
        eMove,
        eButton,
        eKeyDown,
        eKeyUp
    };
    struct Step
    {
        Kind kind;
        int x, y;
        SDL_Scancode code;
    };

    static void Tick(void* context) { static_cast<InputPlayer*>(context)->Play(); }

    void Play()
    {
        if (!ImGui::GetCurrentContext())
            return;
        int frame = ImGui::GetFrameCount();
        if (frame < m_nextFrame)
            return;
        if (m_steps.empty())
        {
            if (!m_gaveUp && frame > m_nextFrame + 300)
            {
                m_gaveUp = true;
                xPostQuitMessage(0);
            }
            return;
        }
        Step step = m_steps.front();
        m_steps.pop_front();
        SDL_Event e = {};
        switch (step.kind)
        {
        case eMove:
            SDL_WarpMouseInWindow(xShowSDLWindow(), step.x, step.y);
            break;
        case eButton:
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.windowID = SDL_GetWindowID(xShowSDLWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.clicks = 1;
            e.button.x = step.x;
            e.button.y = step.y;
            SDL_PushEvent(&e);
            e.type = SDL_MOUSEBUTTONUP;
            e.button.state = SDL_RELEASED;
            SDL_PushEvent(&e);
            break;
        case eKeyDown:
        case eKeyUp:
            e.type = step.kind == eKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = SDL_GetWindowID(xShowSDLWindow());
            e.key.state = step.kind == eKeyDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = step.code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(step.code);
            SDL_PushEvent(&e);
            break;
        }
        // Windows that just appeared take the pointer only after a frame of their own.
        m_nextFrame = frame + 3;
    }

    std::deque<Step> m_steps;
    int m_nextFrame = 0;
    bool m_gaveUp = false;
};

constexpr int cBox = 201, cNested = 202, cCheck = 203, cRaise = 204;
constexpr int cWidth = 400, cHeight = 200;
const xControlSpec cActions[] = {
    {cBox, eCtlButton, 10, 10, 80, 20, "Box", 0},      {cNested, eCtlButton, 100, 10, 80, 20, "Nested", 0},
    {cCheck, eCtlButton, 190, 10, 80, 20, "Check", 0}, {cRaise, eCtlButton, 280, 10, 80, 20, "Raise", 0},
    {xIDOK, eCtlDefButton, 10, 120, 80, 20, "OK", 0},  {xIDCANCEL, eCtlButton, 100, 120, 80, 20, "Cancel", 0},
};

// Where a button of the actions dialog is on the show: the dialog is centred, controls sit below its
// title bar.
int ButtonX(int id)
{
    for (const xControlSpec& c : cActions)
        if (c.id == id)
            return xShowWidth() / 2 - cWidth / 2 + c.x + c.width / 2;
    return 0;
}
int ButtonY(int id)
{
    for (const xControlSpec& c : cActions)
        if (c.id == id)
            return xShowHeight() / 2 - cHeight / 2 + c.y + 20 + 9;
    return 0;
}

const xControlSpec cInner[] = {
    {xIDOK, eCtlDefButton, 10, 60, 80, 20, "OK", 0},
    {xIDCANCEL, eCtlButton, 100, 60, 80, 20, "Cancel", 0},
};

class InnerDialog : public xDialog
{
public:
    InnerDialog() : xDialog("Inner", 300, 120, cInner, 2) {}
    bool OnInit() override
    {
        // Escape must not get round a disabled Cancel button.
        EnableItem(xIDCANCEL, false);
        return true;
    }
};

class ActionsDialog : public xDialog
{
public:
    ActionsDialog() : xDialog("Actions", cWidth, cHeight, cActions, 6) {}
    void OnCommand(int id) override
    {
        commands.push_back(id);
        switch (id)
        {
        case cBox:
            boxAnswer = xGripeOkCancel(0, "Go on?", "Box from a button");
            break;
        case cNested: {
            InnerDialog inner;
            innerResult = inner.DoModal();
            break;
        }
        case cCheck:
            xAssert(commands.size() == 0);
            wentOn = true;
            break;
        case cRaise:
            xThrow(28);
            wentOn = true;
            break;
        default:
            xDialog::OnCommand(id);
        }
    }
    std::vector<int> commands;
    int boxAnswer = -5;
    int innerResult = -5;
    bool wentOn = false;
};

class DialogFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Keep("SDL_VIDEODRIVER", "offscreen");
        Keep("QUOR_NONINTERACTIVE", "0");
        ASSERT_FALSE(xIsNonInteractive());
        // The software renderer on a plain window surface: no GL driver is loaded (and none leaks).
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(xShowWindowCreate("DialogFrameTest"));
        xMessageBoxClearAnswers();
        xPumpClear();
        xSetErrorCode(0);
    }
    void TearDown() override
    {
        xPumpClear();
        xShowWindowDestroy();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        for (const auto& [name, value] : m_saved)
        {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        xSetErrorCode(0);
    }
    void Keep(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({name, {old ? old : "", old != nullptr}});
        setenv(name, value, 1);
    }

    TraceCapture m_trace;
    std::vector<std::pair<std::string, std::pair<std::string, bool>>> m_saved;
};
} // namespace

TEST_F(DialogFrameTest, ButtonOpensAMessageBoxThatIsDrawnAndAnswered)
{
    InputPlayer player;
    player.Click(ButtonX(cBox), ButtonY(cBox));
    player.Key(SDL_SCANCODE_RETURN); // the box's default button
    player.Click(ButtonX(xIDOK), ButtonY(xIDOK));
    ActionsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), xIDOK);
    EXPECT_FALSE(player.GaveUp());
    EXPECT_EQ(dialog.boxAnswer, 1);
    EXPECT_EQ(dialog.commands, (std::vector<int>{cBox, xIDOK}));
    // Drawn and answered on the screen, not by the headless shortcut.
    EXPECT_FALSE(m_trace.Contains("Message box \"Box from a button\""));
    EXPECT_FALSE(xGuiHasSurfaces());
}

TEST_F(DialogFrameTest, ButtonOpensANestedDialogAndEscapeActsAsCancel)
{
    InputPlayer player;
    player.Click(ButtonX(cNested), ButtonY(cNested));
    player.Key(SDL_SCANCODE_ESCAPE); // the inner Cancel is disabled: nothing happens
    player.Key(SDL_SCANCODE_RETURN); // the inner default button (the outer one lies below it)
    player.Key(SDL_SCANCODE_ESCAPE); // the outer dialog's Cancel
    ActionsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), xIDCANCEL);
    EXPECT_FALSE(player.GaveUp());
    EXPECT_EQ(dialog.innerResult, xIDOK);
    EXPECT_EQ(dialog.commands, (std::vector<int>{cNested, xIDCANCEL}));
    EXPECT_TRUE(m_trace.Contains("Dialog \"Inner\" closed with 1."));
}

TEST_F(DialogFrameTest, HandlerWhoseCheckFailsShowsTheAssertionBoxAndGoesOn)
{
    long failures = xAssertFailureCount();
    InputPlayer player;
    player.Click(ButtonX(cCheck), ButtonY(cCheck));
    player.Key(SDL_SCANCODE_RETURN); // "Continue anyway?" Yes
    player.Click(ButtonX(xIDOK), ButtonY(xIDOK));
    ActionsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), xIDOK);
    EXPECT_FALSE(player.GaveUp());
    EXPECT_EQ(xAssertFailureCount(), failures + 1);
    EXPECT_TRUE(dialog.wentOn);
    EXPECT_TRUE(m_trace.Contains("commands.size() == 0 is NOT TRUE"));
    EXPECT_FALSE(m_trace.Contains("Message box \"Assertion Failed"));
}

TEST_F(DialogFrameTest, CodeRaisedByAModalHandlerClosesTheDialogAndLeavesNoFrameOpen)
{
    InputPlayer player;
    player.Click(ButtonX(cRaise), ButtonY(cRaise));
    ActionsDialog dialog;
    int result = -5;
    EXPECT_EQ(xProtected([&] { result = dialog.DoModal(); }), 28);
    EXPECT_EQ(result, -5);
    EXPECT_FALSE(dialog.wentOn);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_FALSE(xGuiHasSurfaces());
    // Frames go on: the next box draws and is answered.
    InputPlayer again;
    again.Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(xGripeOkCancel(0, "Still drawing?", "After the code"), 1);
    EXPECT_FALSE(again.GaveUp());
}

TEST_F(DialogFrameTest, CodeRaisedByAModelessHandlerReachesThePumpsCallerAndTheDialogStaysUsable)
{
    ActionsDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    InputPlayer player;
    player.Click(ButtonX(cRaise), ButtonY(cRaise));
    int16_t code = 0;
    for (int i = 0; i < 2000 && code == 0; ++i)
        code = xProtected([] {
            PumpOneMessage();
            xPollRun(10);
        });
    EXPECT_EQ(code, 28);
    EXPECT_TRUE(dialog.IsOpen());
    player.Click(ButtonX(cBox), ButtonY(cBox));
    player.Key(SDL_SCANCODE_RETURN);
    player.Click(ButtonX(xIDOK), ButtonY(xIDOK));
    for (int i = 0; i < 2000 && dialog.IsOpen(); ++i)
    {
        EXPECT_EQ(xProtected([] { PumpOneMessage(); }), 0);
        xPollRun(10);
    }
    EXPECT_FALSE(player.GaveUp());
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(dialog.boxAnswer, 1);
    EXPECT_EQ(dialog.commands, (std::vector<int>{cRaise, cBox, xIDOK}));
}

TEST_F(DialogFrameTest, CodeRaisedWhileABoxWaitsTakesTheBoxAwayAndLaterBoxesDraw)
{
    // A socket's message handled while the box waits raises a code.
    xWindow socketWindow = xCreateMessageWindow([](xWindow, uint32_t, uintptr_t, intptr_t) -> intptr_t {
        xThrow(30);
        return 0;
    });
    ASSERT_NE(socketWindow, 0u);
    xPostMessage(socketWindow, xWM_USER, 0, 0);
    EXPECT_EQ(xProtected([] { xGripe(0, "Waiting", "Box under a raise"); }), 30);
    EXPECT_FALSE(xGuiHasSurfaces());
    xDestroyMessageWindow(socketWindow);
    InputPlayer player;
    player.Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(xGripeOkCancel(0, "Still drawing?", "After the raise"), 1);
    EXPECT_FALSE(player.GaveUp());
}

// The final error report comes after the show has closed: its box gets a window of its own titled with the
// program's name, drawn like the dialogs, with its text wrapped into lines a reader takes in.
TEST_F(DialogFrameTest, TheFinalErrorBoxWithoutTheShowHasAWindowOfItsOwnAndWrappedLines)
{
    xShowWindowDestroy();
    const char* text =
        "Quorumatic cannot communicate with the Dispatch server. The server may be unavailable. "
        "Make sure you are connected to the Internet, and try running Quorumatic again later.";
    struct Seen
    {
        std::string windowTitle;
        float boxWidth = 0;
        float lineHeight = 0;
        float textHeight = 0;
        int frames = 0;
    } seen;
    auto look = [](void* context) {
        auto* s = static_cast<Seen*>(context);
        if (!xShowSDLWindow() || !ImGui::GetCurrentContext())
            return;
        s->windowTitle = SDL_GetWindowTitle(xShowSDLWindow());
        for (const ImGuiWindow* w : GImGui->Windows)
            if (std::string(w->Name).rfind("Quorumatic - Error 30##", 0) == 0 && w->Active)
            {
                s->boxWidth = w->SizeFull.x;
                s->textHeight = w->ContentSize.y;
                s->lineHeight = ImGui::GetTextLineHeightWithSpacing();
                if (++s->frames == 20)
                    if (const char* folder = std::getenv("QUOR_SHOT_DIR"))
                        SaveWindowPicture(std::string(folder) + "/final-error-box.bmp");
            }
    };
    xPollAddTick(look, &seen);
    InputPlayer player;
    // A reader's while (Shift alone does nothing to a box), then Enter.
    for (int i = 0; i < 8; ++i)
        player.Key(SDL_SCANCODE_LSHIFT);
    player.Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(xMessageBox(text, "Quorumatic - Error 30", xMB_OK | xMB_ICONERROR), xIDOK);
    xPollRemoveTick(look, &seen);
    EXPECT_FALSE(player.GaveUp());
    EXPECT_FALSE(xShowWindowExists()) << "the box's window closes with it";
    EXPECT_EQ(seen.windowTitle, "Quorumatic");
    ASSERT_GT(seen.frames, 0) << "the box was drawn";
    // Sixty characters of the dialogs' font, not the width of the screen; three lines and the buttons.
    EXPECT_LT(seen.boxWidth, 60 * 8 + 40);
    EXPECT_GT(seen.textHeight, 3 * seen.lineHeight);
    EXPECT_LT(seen.textHeight, 6 * seen.lineHeight);
}
