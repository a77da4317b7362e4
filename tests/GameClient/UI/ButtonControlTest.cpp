// Buttons: each kind's answer to a click inside, a release outside and a selection by program; the label's
// one-pixel shift while pressed, its colours, selection kept over start-up, and shutdown clearing the
// selection and the mouse state.
#include "GameClient/UI/ButtonControl.h"
#include "ArtSkeleton.h"
#include "ControlFixture.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/UI/ButtonStyle.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <algorithm>

namespace
{
// The contract's sample button: area scene 140 of the controls' art, label box 20000.
constexpr int16_t cArea = 140;
constexpr int cInX = 300, cInY = 234;     // inside its area
constexpr int cOutX = 450, cOutY = 300;   // outside it
const xRect cShot = {250, 212, 390, 256}; // the area with a margin
} // namespace

class ButtonControlTest : public ControlFixture
{
protected:
    // SetNumbers(7, 9) is why every expected event carries "7 9". The caller owns the button and
    // deletes it.
    ButtonControl* MakeButton(int16_t kind, const char* style = "Default")
    {
        auto* b = xNew ButtonControl(m_screen);
        b->Init(style, csControlsArt, cArea, kind, 10);
        b->SetNumbers(7, 9);
        b->SetLabel("OK");
        return b;
    }
    // Take drops the start-up events, so each case's expected list holds only what its own action
    // posts.
    void Start(ButtonControl* b)
    {
        SendTo(b, ET_Startup);
        ASSERT_TRUE(StepUntil("StartupDone"));
        m_screen->Take();
    }
    static int16_t SendTo(EventHandler* to, uint32_t type)
    {
        Event e(type);
        // Returns whatever the handler answers for the event.
        return to->Handle(e);
    }
    // The bounding box of the label's pixels: inside the area, neither the style's colour nor black.
    xRect LabelPixels(uint8_t styleColour) const
    {
        // Starts as an inverted box so the first label pixel sets all four edges. If no pixel
        // qualifies, left stays above right, which the pressed test asserts against.
        xRect box{32000, 32000, -32000, -32000};
        for (int y = cShot.top; y < cShot.bottom; ++y)
            for (int x = cShot.left; x < cShot.right; ++x)
            {
                const uint8_t p = PixelAt(x, y);
                if (p == 0 || p == styleColour)
                    continue;
                box.left = std::min<int16_t>(box.left, static_cast<int16_t>(x));
                box.top = std::min<int16_t>(box.top, static_cast<int16_t>(y));
                box.right = std::max<int16_t>(box.right, static_cast<int16_t>(x + 1));
                box.bottom = std::max<int16_t>(box.bottom, static_cast<int16_t>(y + 1));
            }
        return box;
    }
    // Looks up the Default style's art and its normal or chosen scene, then returns that scene's
    // colour. The tests read it at (cShot.left+12, cShot.top+10), a point off the label.
    uint8_t StyleColour(bool selected) const
    {
        int32_t art = 0;
        int16_t normal = 0, chosen = 0;
        ArtContract::FindStyle("Default", art, normal, chosen);
        return ArtSkeleton::SceneColour(art, selected ? chosen : normal);
    }
};

TEST_F(ButtonControlTest, EachKindAnswersClicksReleasesOutsideAndProgramSelection)
{
    enum Action
    {
        eClickInside,
        eReleaseOutside,
        eSelectByProgram,
        eUnselectByProgram,
    };
    struct Case
    {
        const char* name;
        int16_t kind;
        bool selectedBefore;
        Action action;
        bool selectedAfter;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"push click",
         ButtonControl::ePush,
         false,
         eClickInside,
         false,
         {"ButtonDown 7 9", "ButtonUp 7 9", "ButtonClick 7 9"}},
        {"push selected, click",
         ButtonControl::ePush,
         true,
         eClickInside,
         false,
         {"ButtonDown 7 9", "ButtonUp 7 9", "ButtonClick 7 9", "ButtonNotSelected 7 9 1"}},
        {"toggle click",
         ButtonControl::eToggle,
         false,
         eClickInside,
         true,
         {"ButtonDown 7 9", "ButtonUp 7 9", "ButtonClick 7 9", "ButtonSelected 7 9 1"}},
        {"toggle selected, click",
         ButtonControl::eToggle,
         true,
         eClickInside,
         false,
         {"ButtonDown 7 9", "ButtonUp 7 9", "ButtonClick 7 9", "ButtonNotSelected 7 9 1"}},
        {"toggle release outside",
         ButtonControl::eToggle,
         false,
         eReleaseOutside,
         false,
         {"ButtonDown 7 9", "ButtonUp 7 9"}},
        {"toggle selected, release outside",
         ButtonControl::eToggle,
         true,
         eReleaseOutside,
         true,
         {"ButtonDown 7 9", "ButtonUp 7 9"}},
        {"sticky click",
         ButtonControl::eSticky,
         false,
         eClickInside,
         true,
         {"ButtonDown 7 9", "ButtonUp 7 9", "ButtonClick 7 9", "ButtonSelected 7 9 1"}},
        {"sticky selected, click",
         ButtonControl::eSticky,
         true,
         eClickInside,
         true,
         {"ButtonDown 7 9", "ButtonUp 7 9", "ButtonClick 7 9"}},
        {"sticky release outside",
         ButtonControl::eSticky,
         false,
         eReleaseOutside,
         false,
         {"ButtonDown 7 9", "ButtonUp 7 9"}},
        {"inert click", ButtonControl::eInert, false, eClickInside, false, {}},
        {"toggle by program",
         ButtonControl::eToggle,
         false,
         eSelectByProgram,
         true,
         {"ButtonSelected 7 9 0"}},
        {"sticky unselected by program",
         ButtonControl::eSticky,
         true,
         eUnselectByProgram,
         false,
         {"ButtonNotSelected 7 9 0"}},
        {"push selected again by program", ButtonControl::ePush, true, eSelectByProgram, true, {}},
    };
    // Each case builds and starts a new button, so no state carries over between cases.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ButtonControl* b = MakeButton(c.kind);
        Start(b);
        // Stepping and then taking the log removes the events of this setup selection, leaving
        // only those of the action.
        if (c.selectedBefore)
        {
            b->SetSelected(true);
            Step();
            m_screen->Take();
        }
        // In these cases, selection changes made by a click end in 1 and those made by program end
        // in 0. A release outside gives Down and Up but no Click and leaves the selection
        // unchanged.
        switch (c.action)
        {
        case eClickInside:
            Click(cInX, cInY);
            break;
        case eReleaseOutside:
            Down(cInX, cInY);
            Move(cOutX, cOutY);
            Up(cOutX, cOutY);
            break;
        case eSelectByProgram:
            b->SetSelected(true);
            Step();
            break;
        case eUnselectByProgram:
            b->SetSelected(false);
            Step();
            break;
        }
        EXPECT_EQ(m_screen->Take(), c.events);
        EXPECT_EQ(b->IsSelected(), c.selectedAfter);
        // No case may leave the button held down.
        EXPECT_FALSE(b->IsPressed());
        delete b;
    }
}

TEST_F(ButtonControlTest, DisabledButtonIgnoresTheMouseAndShowsColourThree)
{
    ButtonControl* b = MakeButton(ButtonControl::eToggle);
    Start(b);
    // While disabled, a click posts nothing and does not toggle. Enabling it again makes the same
    // click select.
    Event disable(ET_Disable);
    b->Handle(disable);
    Click(cInX, cInY);
    EXPECT_TRUE(m_screen->Take().empty());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(b->GetShownColour(), ButtonControl::eColourDisabled);
    Step(2);
    EXPECT_EQ(Snapshot("button_disabled", cShot), "");
    Event enable(ET_Enable);
    b->Handle(enable);
    Click(cInX, cInY);
    EXPECT_TRUE(b->IsSelected());
    delete b;
}

TEST_F(ButtonControlTest, PressedLabelMovesOnePixelRightAndDownOnlyWhilePressed)
{
    ButtonControl* b = MakeButton(ButtonControl::ePush);
    Start(b);
    // Two steps let the first frame be drawn before pixels are read.
    Step(2);
    const uint8_t style = StyleColour(false);
    EXPECT_EQ(PixelAt(cShot.left + 12, cShot.top + 10), style);
    const xRect released = LabelPixels(style);
    ASSERT_LT(released.left, released.right) << "the label is drawn";
    EXPECT_EQ(Snapshot("button_normal", cShot), "");

    Down(cInX, cInY);
    Step(2);
    EXPECT_TRUE(b->IsPressed());
    const xRect pressed = LabelPixels(style);
    // All four edges move by one, so the label shifts without changing size.
    EXPECT_EQ(pressed.left, released.left + 1);
    EXPECT_EQ(pressed.top, released.top + 1);
    EXPECT_EQ(pressed.right, released.right + 1);
    EXPECT_EQ(pressed.bottom, released.bottom + 1);
    EXPECT_EQ(Snapshot("button_pressed", cShot), "");

    // Moving about while held does not move the label; the release puts it back.
    Move(cOutX, cOutY);
    Step(2);
    EXPECT_EQ(LabelPixels(style).left, pressed.left);
    // Releasing outside gives a push button no click, but the label still returns to its place.
    Up(cOutX, cOutY);
    Step(2);
    EXPECT_EQ(LabelPixels(style).left, released.left);
    EXPECT_EQ(LabelPixels(style).top, released.top);
    delete b;
}

TEST_F(ButtonControlTest, LabelColoursFollowSelectionOwnAnswerAndDisabling)
{
    ButtonControl* b = MakeButton(ButtonControl::eSticky);
    Start(b);
    struct Stage
    {
        const char* what;
        bool selected, enabled;
        int16_t colour;
        int16_t shown;
    } steps[] = {
        {"normal", false, true, ButtonControl::eColourNormal, ButtonControl::eColourNormal},
        {"selected", true, true, ButtonControl::eColourNormal, ButtonControl::eColourSelected},
        {"own answer", false, true, ButtonControl::eColourOwn, ButtonControl::eColourOwn},
        {"own answer, disabled", false, false, ButtonControl::eColourOwn, ButtonControl::eColourDisabled},
        {"selected, disabled", true, false, ButtonControl::eColourNormal, ButtonControl::eColourDisabled},
    };
    // Disabled wins over every colour and selection. An unselected, enabled button shows its own
    // colour, and selection shows the selected colour over normal.
    for (const auto& s : steps)
    {
        b->SetSelected(s.selected);
        b->SetEnabled(s.enabled);
        b->SetColour(s.colour);
        EXPECT_EQ(b->GetShownColour(), s.shown) << s.what;
    }
    // Resets to enabled, normal and selected so the drawn pixel must be the style's chosen colour.
    b->SetEnabled(true);
    b->SetColour(ButtonControl::eColourNormal);
    b->SetSelected(true);
    Step(2);
    EXPECT_EQ(PixelAt(cShot.left + 12, cShot.top + 10), StyleColour(true));
    EXPECT_EQ(Snapshot("button_selected", cShot), "");
    delete b;
}

TEST_F(ButtonControlTest, SelectionSetBeforeStartupIsKeptAndShutdownClearsIt)
{
    ButtonControl* b = MakeButton(ButtonControl::eToggle);
    // Selecting before start-up still posts an event with 0, and Start keeps the selection.
    b->SetSelected(true);
    Step();
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ButtonSelected 7 9 0"}));
    Start(b);
    EXPECT_TRUE(b->IsSelected());
    Step(2);
    EXPECT_EQ(PixelAt(cShot.left + 12, cShot.top + 10), StyleColour(true));

    const long before = xAssertFailureCount();
    {
        TraceCapture trace;
        Event again(ET_Startup);
        // A second start-up while active is logged and counts exactly one assertion failure.
        b->Handle(again);
        EXPECT_TRUE(trace.Contains("Trying to startup a button that is already active."));
    }
    EXPECT_EQ(xAssertFailureCount(), before + 1);

    // Held down when the shutdown comes: selection and mouse state go, the capture is let go.
    Down(cInX, cInY);
    EXPECT_TRUE(b->IsPressed());
    // Pressing gives the mouse service a capture holder, which shutdown must clear.
    EXPECT_NE(m_mouse->GetCaptureHolder(), nullptr);
    Event shutdown(ET_Shutdown);
    b->Handle(shutdown);
    Step();
    EXPECT_FALSE(b->IsSelected());
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(m_mouse->GetCaptureHolder(), nullptr);
    EXPECT_FALSE(b->IsActive());
    const std::vector<std::string> events = m_screen->Take();
    EXPECT_NE(std::find(events.begin(), events.end(), "ShutdownDone"), events.end());
    // After shutdown, a release posts nothing.
    Up(cInX, cInY);
    EXPECT_TRUE(m_screen->Take().empty());
    delete b;
}

TEST_F(ButtonControlTest, StyleNeverStartedIsReportedAndTheButtonStillWorks)
{
    TraceCapture trace;
    ButtonStyle* late = nullptr;
    {
        // This style is made but never started, unlike the five the fixture starts. Starting the
        // button logs that, yet a click still toggles it.
        late = new ButtonStyle("CPanelPushButton");
        ButtonControl* b = MakeButton(ButtonControl::eToggle, "CPanelPushButton");
        Start(b);
        EXPECT_TRUE(trace.Contains("**** Attention: ButtonStyle never started up. ****"));
        Click(cInX, cInY);
        EXPECT_TRUE(b->IsSelected());
        delete b;
    }
    // The style is deleted only after the button that used it.
    delete late;
}
