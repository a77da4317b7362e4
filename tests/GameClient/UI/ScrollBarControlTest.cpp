// Scroll bars: the slider placed along the track for the view's first line, the buttons and the track
// telling the owner to move by lines and pages, and a dragged slider tracking lines (snapshot).
#include "GameClient/UI/ScrollBarControl.h"
#include "ControlFixture.h"
#include "GameClient/UI/ButtonControl.h"

namespace
{
// The contract's scroll bar: track 170 (300,260)-(316,420), up 172 and down 174 at its ends, slider 176
// (24 high) at the top of the 128 pixels between them: 104 pixels of travel.
constexpr int cX = 308;
const xRect cShot = {296, 256, 320, 424};
} // namespace

class ScrollBarControlTest : public ControlFixture
{
protected:
    ScrollBarControl* MakeBar()
    {
        auto* bar = xNew ScrollBarControl(m_screen);
        bar->Init(csControlsArt, 170, 172, 174, 176, 10);
        Event e(ET_Startup);
        bar->Handle(e);
        EXPECT_TRUE(StepUntil("StartupDone"));
        Step(2);
        m_screen->Take();
        return bar;
    }
};

TEST_F(ScrollBarControlTest, SliderSitsAlongTheTrackForTheFirstLine)
{
    ScrollBarControl* bar = MakeBar();
    struct Case
    {
        int total, shown, top;
        int expectTop, offset;
    } cases[] = {
        {20, 4, 0, 0, 0},  {20, 4, 16, 16, 104}, {20, 4, 8, 8, 52}, {20, 4, 99, 16, 104},
        {20, 4, -3, 0, 0}, {3, 4, 2, 0, 0},      {5, 4, 1, 1, 104},
    };
    for (const Case& c : cases)
    {
        bar->SetRange(c.total, c.shown, c.top);
        EXPECT_EQ(bar->GetTop(), c.expectTop) << c.total << "/" << c.shown << "/" << c.top;
        EXPECT_EQ(bar->GetSliderOffset(), c.offset) << c.total << "/" << c.shown << "/" << c.top;
        EXPECT_EQ(bar->GetSlider()->GetArea().top, 276 + c.offset);
    }
    bar->SetRange(20, 4, 0);
    Event position(ET_ScrollPosition);
    position.SetParam(0, static_cast<int32_t>(4));
    bar->Handle(position);
    EXPECT_EQ(bar->GetTop(), 4);
    EXPECT_EQ(bar->GetSliderOffset(), 26);
    delete bar;
}

TEST_F(ScrollBarControlTest, ButtonsAndTrackTellTheOwnerToMoveByLinesAndPages)
{
    ScrollBarControl* bar = MakeBar();
    bar->SetRange(20, 4, 8); // slider at 328-352
    struct Case
    {
        int y;
        const char* event;
    } cases[] = {{268, "ScrollLineUp 0"},
                 {412, "ScrollLineDown 0"},
                 {300, "ScrollPageUp 0"},
                 {380, "ScrollPageDown 0"}};
    for (const Case& c : cases)
    {
        Click(cX, c.y);
        Step(); // a button's click goes through the bar
        EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{c.event})) << c.y;
    }
    EXPECT_EQ(bar->GetTop(), 8) << "the owner moves the view, then places the slider";
    delete bar;
}

TEST_F(ScrollBarControlTest, DraggedSliderTracksLinesWithinTheTrack)
{
    ScrollBarControl* bar = MakeBar();
    bar->SetRange(20, 4, 0);
    Down(cX, 280); // 4 pixels into the slider
    Move(cX, 332); // 52 of 104 pixels down
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ScrollTrack 8"}));
    EXPECT_EQ(bar->GetSliderOffset(), 52);
    Step(2);
    EXPECT_EQ(Snapshot("scrollbar_dragged", cShot), "");
    Move(cX, 900);
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ScrollTrack 16"}));
    EXPECT_EQ(bar->GetSliderOffset(), 104);
    Move(cX, 0);
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ScrollTrack 0"}));
    Up(cX, 0);
    EXPECT_EQ(bar->GetSliderOffset(), 0);
    EXPECT_TRUE(m_screen->Take().empty());
    Event stop(ET_Shutdown);
    bar->Handle(stop);
    EXPECT_TRUE(StepUntil("ShutdownDone"));
    EXPECT_FALSE(bar->IsActive());
    delete bar;
}
