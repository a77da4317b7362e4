// Grids: controls by row and column (out of range: null and a report), their buttons reporting row and
// column through the grid, start-up answered once every shown control has started, and the scroll buttons
// (made once) moving the window of shown rows.
#include "GameClient/UI/GridControl.h"
#include "ControlFixture.h"
#include "GameClient/UI/ButtonControl.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"

namespace
{
// The contract's grid: button areas 150, 152 (row 0) and 154, 156 (row 1); scroll areas 158 and 160.
constexpr int16_t cAreas[2][2] = {{150, 152}, {154, 156}};
// Points inside the contract's button areas: columns at x 360 and 490 and rows at y 114 and 154,
// so AreaX(0), AreaY(1) falls on area 154.
int AreaX(int column) { return 360 + 130 * column; }
int AreaY(int row) { return 114 + 40 * row; }
} // namespace

class GridControlTest : public ControlFixture
{
protected:
    // A 2 x 2 grid showing shown rows at a time; each cell is a toggle button made as the grid's
    // child on its contract area and labelled R<row>C<column>.
    GridControl* MakeGrid(int16_t shown)
    {
        auto* grid = xNew GridControl(m_screen);
        grid->Init(shown, 2, 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                auto* b = xNew ButtonControl(grid);
                b->Init("Default", csControlsArt, cAreas[r][c], ButtonControl::eToggle, 10);
                b->SetLabel(("R" + std::to_string(r) + "C" + std::to_string(c)).c_str());
                grid->SetControl(r, c, b);
            }
        return grid;
    }
    // Handle is called directly, so startup begins at once; the two extra frames let the buttons
    // settle after the answer.
    void Start(EventHandler* h)
    {
        Event e(ET_Startup);
        h->Handle(e);
        ASSERT_TRUE(StepUntil("StartupDone"));
        Step(2);
    }
    // GetControl returns the base handler type, so the cast is needed for button calls.
    ButtonControl* At(GridControl* grid, int r, int c)
    {
        return static_cast<ButtonControl*>(grid->GetControl(r, c));
    }
};

TEST_F(GridControlTest, GetControlOutOfRangeIsNullAndReported)
{
    GridControl* grid = MakeGrid(2);
    struct Case
    {
        int row, column;
        const char* report;
    } cases[] = {
        {-1, 0, "nRow >= 0 && nRow < m_nRows is NOT TRUE"}, {2, 1, "nRow >= 0 && nRow < m_nRows is NOT TRUE"},
        {0, -1, "nCol >= 0 && nCol < m_nCols is NOT TRUE"}, {1, 2, "nCol >= 0 && nCol < m_nCols is NOT TRUE"},
        {-5, 9, "nRow >= 0 && nRow < m_nRows is NOT TRUE"},
    };
    // The row is checked before the column, so (-5, 9) is reported for its row only, with one
    // failure per call.
    for (const Case& c : cases)
    {
        TraceCapture trace;
        const long before = xAssertFailureCount();
        EXPECT_EQ(grid->GetControl(c.row, c.column), nullptr) << c.row << "," << c.column;
        EXPECT_EQ(xAssertFailureCount(), before + 1);
        EXPECT_TRUE(trace.Contains(c.report)) << c.row << "," << c.column;
    }
    const long before = xAssertFailureCount();
    ASSERT_NE(At(grid, 1, 1), nullptr);
    EXPECT_EQ(At(grid, 1, 1)->GetScene(), 156);
    EXPECT_EQ(xAssertFailureCount(), before);

    // Geometry the grid cannot have is reported and made sound.
    GridControl bad(m_screen);
    // Three shown rows in a grid of two rows give one assert, and the shown count is clamped to 2.
    bad.Init(3, 2, 1);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_EQ(bad.GetShownRows(), 2);
    delete grid;
}

TEST_F(GridControlTest, ButtonsReportTheirRowAndColumnThroughTheGrid)
{
    GridControl* grid = MakeGrid(2);
    Start(grid);
    const std::vector<std::string> started = m_screen->Take();
    // The grid answers StartupDone once, after all four buttons have started.
    EXPECT_EQ(std::count(started.begin(), started.end(), "StartupDone"), 1)
        << "once, when all four have started";
    // Row 1, column 0; the grid adds row and column to each of the button's events before the
    // screen sees them.
    Click(AreaX(0), AreaY(1));
    Step(); // the grid passes them on
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ButtonDown 1 0", "ButtonUp 1 0", "ButtonClick 1 0",
                                                          "ButtonSelected 1 0 1"}));
    // Selecting from code also reports, carrying row 0 and column 1.
    At(grid, 0, 1)->SetSelected(true);
    Step(3);
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ButtonSelected 0 1 0"}));
    // Handled directly, like Start.
    Event stop(ET_Shutdown);
    grid->Handle(stop);
    ASSERT_TRUE(StepUntil("ShutdownDone"));
    EXPECT_FALSE(grid->IsActive());
    // Shutdown also leaves the button clicked earlier unselected.
    EXPECT_FALSE(At(grid, 1, 0)->IsSelected());
    delete grid;
}

TEST_F(GridControlTest, ScrollButtonsAreMadeOnceAndMoveTheWindowOfShownRows)
{
    GridControl* grid = MakeGrid(1);
    ButtonControl* up = grid->CreateScrollUpButton("ScrollUp", csControlsArt, 158, 10);
    ButtonControl* down = grid->CreateScrollDownButton("ScrollDown", csControlsArt, 160, 10);
    {
        TraceCapture trace;
        // A second call returns the first button and reports the failed check instead of making
        // another.
        EXPECT_EQ(grid->CreateScrollUpButton("ScrollUp", csControlsArt, 158, 10), up);
        EXPECT_EQ(grid->CreateScrollDownButton("ScrollDown", csControlsArt, 160, 10), down);
        EXPECT_TRUE(trace.Contains("m_ScrollWindowUpButton == NULL is NOT TRUE"));
        EXPECT_TRUE(trace.Contains("m_ScrollWindowDownButton == NULL is NOT TRUE"));
    }
    Start(grid);
    // With one shown row, only row 0's buttons start.
    EXPECT_TRUE(At(grid, 0, 0)->IsActive());
    EXPECT_FALSE(At(grid, 1, 0)->IsActive());

    struct Case
    {
        const char* what;
        int x, y;
        int first;
    } cases[] = {{"down", 608, 160, 1},
                 {"down at the end", 608, 160, 1},
                 {"up", 608, 108, 0},
                 {"up at the start", 608, 108, 0}};
    // The down button at (608, 160) moves the window one row and stops at row 1, the last; the up
    // button at (608, 108) moves it back and stops at 0, and only the first shown row's buttons
    // may be active.
    for (const Case& c : cases)
    {
        // Click sends down and up and then runs two frames, so the window has moved before the
        // check.
        Click(c.x, c.y);
        EXPECT_EQ(grid->GetFirstRow(), c.first) << c.what;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(At(grid, r, col)->IsActive() != 0, r == c.first)
                    << c.what << " " << r << "," << col;
    }
    // The scroll buttons' own clicks stay in the grid.
    for (const std::string& e : m_screen->Take())
        EXPECT_EQ(e.find("Button"), std::string::npos) << e;
    delete grid;
}
