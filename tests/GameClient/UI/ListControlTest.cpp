// Lists: a full list drops its oldest line and the selection follows its line, clear, the top row read and
// set within the kept lines, disabled rows, clicks choosing rows, colours of the rows' slots, and the view
// drawn into the slots (snapshot).
#include "GameClient/UI/ListControl.h"
#include "ControlFixture.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ScrollBarControl.h"
#include "TraceCapture.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xFileSpec.h"
#include <fstream>
#include <sstream>

namespace
{
// The contract's sample list: area scene 144 of the controls' art, 4 rows of 2 columns in boxes 21000-21070.
constexpr int16_t cListArea = 144;
constexpr int cRows = 4, cColumns = 2;
const xRect cShot = {36, 96, 304, 204};
// The y of row r's click point: rows are 24 pixels apart from 113, so row 1 is at 137 and row 3 at
// 185.
int RowY(int r) { return 113 + 24 * r; }
} // namespace

class ListControlTest : public ControlFixture
{
protected:
    // Builds a list over eight slots, starts it and steps until it reports StartupDone. The list
    // keeps cRows + scrollBack lines, so a scrollBack of 2 keeps 6 lines and 0 keeps only the 4
    // visible ones.
    ListControl* MakeList(int scrollBack)
    {
        // m_first is kept so that Shown and SlotOf can find the slot of a visible row and column.
        m_first = AddSlots(21000, cRows * cColumns);
        auto* list = xNew ListControl(m_screen);
        // The first and last slot cover all eight boxes, m_first to m_first + 7.
        list->Init(m_first, m_first + cRows * cColumns - 1, csControlsArt, cListArea, cRows,
                   static_cast<int16_t>(scrollBack), cColumns, 5);
        Event start(ET_Startup);
        list->Handle(start);
        EXPECT_TRUE(StepUntil("StartupDone"));
        // Drains what startup sent, so a later Take sees only the events the test itself caused.
        m_screen->Take();
        return list;
    }
    std::string Shown(int row, int column) const
    {
        char text[64] = {};
        // The buffer is zeroed and one byte short of its size is passed, so the text always ends
        // in a terminator.
        AnimateService::GetTextStrips()->GetText(m_first + row * cColumns + column, text, sizeof text - 1);
        return text;
    }
    const TextSlot* SlotOf(int row, int column) const
    {
        return AnimateService::GetTextStrips()->GetSlot(m_first + row * cColumns + column);
    }
    void AddLines(ListControl* list, int from, int to)
    {
        // Line i has the cells "Li" and i * 10 split by a tab, so i = 6 shows "L6" in column 0 and
        // "60" in column 1.
        for (int i = from; i <= to; ++i)
            list->AddLine(0, ("L" + std::to_string(i) + "\t" + std::to_string(i * 10)).c_str());
    }
    // Stays -1 until MakeList has run.
    int m_first = -1;
};

TEST_F(ListControlTest, FullListDropsItsOldestLineAndTheSelectionFollowsItsLine)
{
    ListControl* list = MakeList(2); // keeps 4 + 2 lines
    AddLines(list, 0, 5);
    // Six lines and four rows put the top row at 6 - 4 = 2.
    EXPECT_EQ(list->GetLineCount(), 6);
    EXPECT_EQ(list->GetTopRow(), 2) << "the view follows the newest line";
    list->SetSelection(1);
    EXPECT_EQ(list->GetTopRow(), 1) << "the selection is scrolled into view";
    // Scrolls back to the end so the next added line shows in the last row.
    list->ScrollDown(ListControl::csToTheEnd);

    // A seventh line exceeds the six kept. Every index moves down by one, so the selection goes
    // from 1 to 0 and still names L1.
    AddLines(list, 6, 6); // L0 goes
    EXPECT_EQ(list->GetLineCount(), 6);
    EXPECT_EQ(list->GetCell(0, 0), "L1");
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(list->GetCell(list->GetSelection(), 0), "L1");
    EXPECT_EQ(list->GetTopRow(), 2);
    EXPECT_EQ(Shown(3, 0), "L6");
    EXPECT_EQ(Shown(3, 1), "60");

    // The selected line itself is dropped, so there is nothing left for the selection to follow.
    AddLines(list, 7, 7); // L1, the selected line, goes
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(list->GetCell(0, 0), "L2");
    delete list;
}

TEST_F(ListControlTest, ClearAndTopRowStayWithinTheKeptLines)
{
    // A scrollBack of 6 keeps 4 + 6 = 10 lines, so none of the ten added is dropped and the
    // furthest top row is 10 - 4 = 6.
    ListControl* list = MakeList(6);
    AddLines(list, 0, 9);
    list->SetSelection(8);
    // The cases run in order, each starting from the top the previous one left: "down 2" goes from
    // 0 to 2 and "up 1" goes from 6 to 5.
    struct Case
    {
        const char* what;
        void (*act)(ListControl*);
        int top;
    } cases[] = {
        {"set 3", [](ListControl* l) { l->SetTopRow(3); }, 3},
        {"set below 0", [](ListControl* l) { l->SetTopRow(-3); }, 0},
        {"set past the end", [](ListControl* l) { l->SetTopRow(50); }, 6},
        {"up to the start", [](ListControl* l) { l->ScrollUp(ListControl::csToTheEnd); }, 0},
        {"down 2", [](ListControl* l) { l->ScrollDown(2); }, 2},
        {"down to the end", [](ListControl* l) { l->ScrollDown(ListControl::csToTheEnd); }, 6},
        {"up 1", [](ListControl* l) { l->ScrollUp(1); }, 5},
        {"up past the start", [](ListControl* l) { l->ScrollUp(40); }, 0},
    };
    for (const Case& c : cases)
    {
        c.act(list);
        EXPECT_EQ(list->GetTopRow(), c.top) << c.what;
        // No line was dropped, so the line index equals its number, and row 0 shows "L" followed
        // by the top.
        EXPECT_EQ(Shown(0, 0), "L" + std::to_string(c.top)) << c.what;
    }
    // Clear empties the lines, the selection, the top row and the slots together.
    list->Clear();
    EXPECT_EQ(list->GetLineCount(), 0);
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(list->GetTopRow(), 0);
    EXPECT_EQ(Shown(0, 0), "");
    list->SetSelection(2); // nothing to select
    EXPECT_EQ(list->GetSelection(), -1);
    // After a clear, new lines fill the view again from row 0.
    AddLines(list, 20, 21);
    EXPECT_EQ(Shown(0, 0), "L20");
    delete list;
}

TEST_F(ListControlTest, DisabledRowsAreNeverSelectedAndShowColourThree)
{
    // With scrollBack 0 the list keeps just the four visible lines.
    ListControl* list = MakeList(0);
    AddLines(list, 0, 3);
    list->SetRowEnabled(1, false);
    list->SetSelection(1);
    EXPECT_EQ(list->GetSelection(), -1);
    list->SetSelection(2);
    EXPECT_EQ(list->GetSelection(), 2);
    // An index past the end is clamped to the last line, 3, which is enabled.
    list->SetSelection(99); // clamped to the last row
    EXPECT_EQ(list->GetSelection(), 3);
    list->SetRowEnabled(3, false); // disabling the selected row clears the selection
    EXPECT_EQ(list->GetSelection(), -1);
    list->SetRowEnabled(3, true);
    list->SetSelection(3);
    // The selected row shows colour 1, a disabled row (row 1 since it was disabled above) shows
    // colour 3, and a plain row shows colour 0.
    EXPECT_EQ(SlotOf(3, 0)->currentColor, SlotOf(3, 0)->colors[1]);
    EXPECT_EQ(SlotOf(1, 1)->currentColor, SlotOf(1, 1)->colors[3]);
    EXPECT_EQ(SlotOf(0, 0)->currentColor, SlotOf(0, 0)->colors[0]);

    // Row indexes out of range change nothing and say so in the trace.
    TraceCapture trace;
    list->SetRowEnabled(7, false);
    list->SetRowEnabled(-1, false);
    list->SetCell(4, 0, "x");
    EXPECT_TRUE(trace.Contains("Attention: ListControl:"));
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_TRUE(list->IsRowEnabled(3));
    // An out-of-range row reads as not enabled.
    EXPECT_FALSE(list->IsRowEnabled(7));

    // Two steps let the rows be drawn before the screen is compared with the stored picture; an
    // empty result means they match.
    Step(2);
    EXPECT_EQ(Snapshot("list_rows", cShot), "");
    delete list;
}

TEST_F(ListControlTest, ClicksChooseEnabledRowsAndTellTheOwner)
{
    ListControl* list = MakeList(0);
    AddLines(list, 0, 2);
    list->SetRowEnabled(2, false);
    // x = 60 falls inside the rows, and RowY(1) = 137 hits the second row.
    Click(60, RowY(1));
    EXPECT_EQ(list->GetSelection(), 1);
    // The owner gets the chosen row in the ListSelectionChanged event.
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ListSelectionChanged 1"}));
    Click(60, RowY(2)); // disabled
    Click(60, RowY(3)); // no line there
    EXPECT_EQ(list->GetSelection(), 1);
    // The clicks on the disabled row and on the empty row send nothing and change nothing.
    EXPECT_TRUE(m_screen->Take().empty());
    delete list;
}

TEST_F(ListControlTest, OwnColoursScrollEventsAndHistory)
{
    // Keeps 4 + 4 = 8 lines.
    ListControl* list = MakeList(4);
    // The three numbers give the line its own colour, which becomes colour 0 of its slots: {10,
    // 200, 30, 0}.
    list->AddLine(10, 200, 30, "green\tline");
    const xColor own{10, 200, 30, 0};
    EXPECT_EQ(SlotOf(0, 0)->colors[0], own);
    // The slot colour of row 1 is kept before any line reaches that row.
    const xColor before = SlotOf(1, 0)->colors[0];
    AddLines(list, 1, 1);
    EXPECT_EQ(SlotOf(1, 0)->colors[0], before) << "a line without its own colour keeps the slot's";
    list->Clear();
    EXPECT_EQ(SlotOf(0, 0)->colors[0], before) << "the slot's own colour comes back";

    ScrollBarControl bar(m_screen);
    bar.Init(csControlsArt, 170, 172, 174, 176, 5);
    list->SetScrollBar(&bar);
    // Eight lines and four rows give the bar a furthest top of 8 - 4 = 4, and the view follows the
    // newest line there.
    AddLines(list, 0, 7);
    EXPECT_EQ(bar.GetMaxTop(), 4);
    EXPECT_EQ(bar.GetTop(), 4);
    // A line up takes the top from 4 to 3. A page up of four rows would reach -1 and stops at 0.
    // The owner is told each new top: 3, then 0.
    for (uint32_t type : {ET_ScrollLineUp, ET_ScrollPageUp})
    {
        Event e(type);
        list->Handle(e);
    }
    EXPECT_EQ(list->GetTopRow(), 0);
    EXPECT_EQ(bar.GetTop(), 0);
    // Tracking sets the top straight from parameter 0. It sends no ListUserScrollUp, since only
    // the two scroll-ups appear.
    Event track(ET_ScrollTrack);
    track.SetParam(0, static_cast<int32_t>(2));
    list->Handle(track);
    EXPECT_EQ(list->GetTopRow(), 2);
    Step(2);
    EXPECT_EQ(m_screen->Take(), (std::vector<std::string>{"ListUserScrollUp 3", "ListUserScrollUp 0"}));
    // Unhooks the bar, which is a local, before the list is used further.
    list->SetScrollBar(nullptr);

    SrfTestFolder out;
    const std::string path = out.Path("history.txt");
    xFileHandle file = xFileOpen(xFileSpec(path.c_str()), eFileModeCreate | eFileModeWrite);
    ASSERT_NE(file, cFileClosed);
    list->SaveHistory(file);
    xFileClose(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Each line is written as its tab-joined cells followed by CR LF, oldest first: "L0\t0\r\n" is
    // 6 characters and "L1\t10\r" another 6, making 12.
    EXPECT_EQ(text.str().substr(0, 12), "L0\t0\r\nL1\t10\r") << text.str();
    delete list;
}

TEST_F(ListControlTest, TextChangedWhileShownIsRedrawn)
{
    ListControl* list = MakeList(0);
    list->AddLine(0, "I");
    Step(2);
    // Counts the non-black pixels in the box over row 0, x 44 to 219 and y 102 to 123.
    auto lit = [&] {
        int n = 0;
        for (int y = 102; y < 124; ++y)
            for (int x = 44; x < 220; ++x)
                n += PixelAt(x, y) != 0;
        return n;
    };
    const int before = lit();
    EXPECT_GT(before, 0);
    list->SetCell(0, 0, "WWWWWW");
    Step(2);
    // Six wide letters light more than three times as many pixels as one narrow letter.
    EXPECT_GT(lit(), 3 * before) << "the slot's new text reaches the screen";
    list->SetCell(0, 0, "");
    Step(2);
    // An empty cell leaves the row's box fully dark.
    EXPECT_EQ(lit(), 0);
    delete list;
}
