// The player list panel: rows by score with ties by score time, the own row highlighted (at two screen
// sizes), refreshes only when started and not frozen, counting-up scores while frozen, the wider slots
// made once, and the panel dragged by the mouse.
#include "GameClient/UI/PlayerListUI.h"
#include "ControlRig.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Text/TextSlotTable.h"
#include "GameClient/Text/TextStrip.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <string>
#include <vector>

namespace
{
// One player of the sample database: the nickname keys it, the name is what the rows show, and the
// time breaks ties between equal scores.
struct Player
{
    const char* nickname;
    const char* name;
    int16_t score;
    int32_t time;
};
// Zed and Amy tie at 10, and Amy's lower time puts her first, so the sorted rows read me 12, amy
// 10, zed 10, bob 5. The database itself keeps this listed order.
const Player cPlayers[] = {
    {"zed", "Zed", 10, 50},
    {"me", "Myself", 12, 70},
    {"amy", "Amy", 10, 20},
    {"bob", "Bob", 5, 0},
};
} // namespace

class PlayerListTest : public ControlRig
{
protected:
    void SetUp() override { Begin(800, 600); }
    // Starts the rig at the given size, creates the database service, empties it and adds the four
    // sample players with their scores and times.
    void Begin(int width, int height)
    {
        Start(width, height);
        m_db = xNew PlayerDBService(&m_root, true);
        PlayerDBService::RemoveAllPlayers();
        for (const Player& p : cPlayers)
        {
            PlayerDBService::AddPlayer(p.nickname, 0, p.name);
            PlayerDBService::SetPlayerScore(p.nickname, p.score, p.time);
        }
    }
    void TearDown() override { End(); }
    // Shared by TearDown and by a test that restarts at another screen size.
    void End()
    {
        // The panels' database slaves go before their master.
        delete m_pOwner;
        m_pOwner = nullptr;
        PlayerDBService::RemoveAllPlayers();
        delete m_db;
        m_db = nullptr;
        Stop();
    }
    // Makes a panel for the own nickname "me". When asked to start it, it posts Startup, steps
    // until the owner has logged StartupDone and takes one more step before the rows are read.
    PlayerListUI* Make(bool start = true)
    {
        auto* list = xNew PlayerListUI(m_pOwner);
        list->Init("me", 14, 40);
        if (start)
        {
            m_pOwner->PostTo(list, ET_Startup);
            EXPECT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
            Step();
        }
        return list;
    }
    // Renders each row as "nickname=score", with a star when the row's colour is set, as in
    // "me=12*".
    static std::vector<std::string> Shown(const PlayerListUI* list)
    {
        std::vector<std::string> out;
        for (const PlayerListUI::Row& r : list->GetRows())
            out.push_back(r.nickname + "=" + std::to_string(r.score) + (r.colour ? "*" : ""));
        return out;
    }
    static std::string Slot(int slot)
    {
        char buffer[64] = {};
        AnimateService::GetTextStrips()->GetText(slot, buffer, sizeof buffer - 1);
        return buffer;
    }
    // The event is posted from the database service, as a player list update would be.
    void Announce(PlayerListUI* list)
    {
        Event e(ET_PlayerList);
        m_db->PostTo(list, e);
    }
    void Send(PlayerListUI* list, uint32_t type, const char* text, int16_t number)
    {
        Event e(type);
        if (text)
            e.SetParam(0, text);
        // The number follows the text as parameter 1; without a text it is parameter 0, so a
        // freeze sent with 1 carries 1 in parameter 0.
        e.SetParam(text ? 1 : 0, number);
        m_pOwner->SendTo(list, e);
    }
    PlayerDBService* m_db = nullptr;
};

class PlayerListSizes : public PlayerListTest, public ::testing::WithParamInterface<int>
{
protected:
    // The height is three quarters of the width: 800 gives 600 and 640 gives 480.
    void SetUp() override { Begin(GetParam(), GetParam() * 3 / 4); }
};

INSTANTIATE_TEST_SUITE_P(Screens, PlayerListSizes, ::testing::Values(800, 640));

TEST_P(PlayerListSizes, EqualScoresGoByTimeAndTheOwnRowIsHighlighted)
{
    TraceCapture trace;
    PlayerListUI* list = Make();
    EXPECT_TRUE(trace.Contains("PlayerListUI: Startup"));
    EXPECT_TRUE(trace.Contains("PlayerListUI: Refresh"));
    EXPECT_FALSE(trace.Contains("SIMUTALE"));
    // Ties are ordered by the lower time, so amy (20) comes before zed (50).
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"me=12*", "amy=10", "zed=10", "bob=5"}));
    // Row r, column k is slot 193 + 2r + k.
    EXPECT_EQ(Slot(193), "Myself");
    // Row 1 starts at slot 195 and row 3 ends at 200; slot 201 would be a fifth row, and it is
    // empty with four players.
    EXPECT_EQ(Slot(194), "12");
    EXPECT_EQ(Slot(195), "Amy");
    EXPECT_EQ(Slot(197), "Zed");
    EXPECT_EQ(Slot(200), "5");
    EXPECT_EQ(Slot(201), "");
    TextStrip* text = AnimateService::GetTextStrips();
    // The own row's slot shows colour 1; the other rows show colour 0.
    EXPECT_TRUE(text->GetSlot(193)->currentColor == text->GetSlot(193)->colors[1]);
    EXPECT_TRUE(text->GetSlot(195)->currentColor == text->GetSlot(195)->colors[0]);
    // At 800 the sizes are 7, 9 and 11; at 640 they are 1, 3 and 5.
    const int m = GetParam() >= 800 ? 9 : 3;
    EXPECT_EQ(list->GetSizes()[0], m - 2);
    EXPECT_EQ(list->GetSizes()[1], m);
    EXPECT_EQ(list->GetSizes()[2], m + 2);
    // The database's own order is untouched.
    EXPECT_EQ(PlayerDBService::GetPlayer(0)->nickname, "zed");
    Step(5);
    const std::string golden = "player_list_" + std::to_string(GetParam());
    // Compares the part of the screen holding the panel with the stored picture for this width.
    EXPECT_EQ(Snapshot(golden.c_str(), 440, 286, 640, 480), "");
}

TEST_F(PlayerListTest, NothingIsShownUntilStartedAndTheSortIsAnExchangeOverTheCopy)
{
    TraceCapture trace;
    // Left unstarted, so the update below may only be logged and noted.
    PlayerListUI* list = Make(false);
    Announce(list);
    Step(5);
    EXPECT_TRUE(trace.Contains("PlayerListUI: Got player list update:"));
    // The trace lists the players in database order and numbers them from 1.
    EXPECT_TRUE(trace.Contains("     #1 - nick=\"zed\", score=10, name=\"Zed\""));
    EXPECT_TRUE(trace.Contains("     #4 - nick=\"bob\", score=5, name=\"Bob\""));
    EXPECT_FALSE(trace.Contains("PlayerListUI: Refresh"));
    EXPECT_TRUE(list->GetRows().empty());
    // The update is kept as a pending refresh, for when the panel starts.
    EXPECT_TRUE(list->IsRefreshNeeded());
    // The times are passed beside the rows. c scores 7 and comes first. a and b tie at 1, and b's
    // time 3 is below a's 9, so the order is c, b, a.
    std::vector<PlayerListUI::Row> rows(3);
    std::vector<int32_t> times = {9, 3, 3};
    rows[0].nickname = "a";
    rows[0].score = 1;
    rows[1].nickname = "b";
    rows[1].score = 1;
    rows[2].nickname = "c";
    rows[2].score = 7;
    PlayerListUI::Sort(rows, times);
    EXPECT_EQ(rows[0].nickname + rows[1].nickname + rows[2].nickname, "cba");
}

TEST_F(PlayerListTest, WhileFrozenIncrementsCountUpAndOnlyPositiveValuesShow)
{
    TraceCapture trace;
    PlayerListUI* list = Make();
    const long asserts = xAssertFailureCount();
    // Before a freeze, increments are dropped, so amy still shows 10.
    Send(list, ET_PlayerListIncrementScore, "amy", 4); // not frozen: ignored
    EXPECT_EQ(Shown(list)[1], "amy=10");
    Send(list, ET_PlayerListFreeze, nullptr, 1);
    // The cases run in order. A row changes to its score minus the points only when the result is
    // above zero: amy 10 - 4 = 6 and me 12 - 3 = 9, while bob 5 - 5 = 0 leaves 5.
    struct Case
    {
        const char* nickname;
        int16_t points;
        const char* row; // the row after the increment
        size_t index;
    } cases[] = {
        {"amy", 10, "amy=10", 1},                        // 10 - 10 = 0: nothing changes
        {"amy", 12, "amy=10", 1},                        // below 0: nothing changes
        {"amy", 4, "amy=6", 1},   {"me", 3, "me=9*", 0}, // the own row stays highlighted
        {"bob", 5, "bob=5", 3},
    };
    for (const Case& c : cases)
    {
        Send(list, ET_PlayerListIncrementScore, c.nickname, c.points);
        EXPECT_EQ(Shown(list)[c.index], c.row) << c.nickname << " " << c.points;
    }
    // Slot 196 is row 1, column 1: amy's score after the increment.
    EXPECT_EQ(Slot(196), "6");
    // An unknown nickname is only traced; the assertion count stays where it was.
    Send(list, ET_PlayerListIncrementScore, "ghost", 1);
    EXPECT_TRUE(trace.Contains("PlayerList: Player nickname 'ghost' not found in database"));
    EXPECT_EQ(xAssertFailureCount(), asserts);
    // A frozen list does not refresh from the table.
    PlayerDBService::SetPlayerScore("bob", 30, 0);
    // The database now gives bob 30, but while frozen the update changes nothing shown.
    Announce(list);
    Step(5);
    EXPECT_EQ(Shown(list)[0], "me=9*");
    // Unfreezing rebuilds the rows from the database, so bob leads with 30 and me is back at the
    // full 12.
    Send(list, ET_PlayerListFreeze, nullptr, 0);
    Step(2);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"bob=30", "me=12*", "amy=10", "zed=10"}));
}

TEST_F(PlayerListTest, AddSetsTheScoreOfARowShowingTheNameOrAddsOne)
{
    TraceCapture trace;
    PlayerListUI* list = Make();
    // "Zed" matches a row's shown name, so that row takes the score 44. It stays third, so an Add
    // does not re-sort the rows.
    Send(list, ET_PlayerListAdd, "Zed", 44);
    EXPECT_EQ(Shown(list)[2], "zed=44");
    EXPECT_TRUE(trace.Contains("PlayerListUI: Add \"Zed\" = 44"));
    // No row shows "Newcomer", so a fifth row is added at slots 201 and 202.
    Send(list, ET_PlayerListAdd, "Newcomer", 3);
    ASSERT_EQ(list->GetRows().size(), 5u);
    EXPECT_EQ(Slot(201), "Newcomer");
    EXPECT_EQ(Slot(202), "3");
}

TEST_F(PlayerListTest, WideScreensWidenTheRowSlotsOnce)
{
    TextStrip* text = AnimateService::GetTextStrips();
    // The slot's sizes as the table declares them, before any panel has widened them.
    const TextSlotRow& built = TextSlotTable::Rows()[193];
    delete Make(false);
    // Making the panel a second time at 800 must not widen the slots again.
    delete Make(false); // a rebuild of the show keeps the strips
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(text->GetSlot(193)->sizes[k], built.sizes[k] ? built.sizes[k] + 2 : 0) << k;
    EXPECT_EQ(text->GetSlot(220)->sizes[0], TextSlotTable::Rows()[220].sizes[0] + 2);
}

TEST_F(PlayerListTest, TheShowAt640KeepsTheSlotSizes)
{
    End();
    Begin(640, 480);
    delete Make(false);
    // At 640 wide, the slot keeps the table's size.
    EXPECT_EQ(AnimateService::GetTextStrips()->GetSlot(193)->sizes[0], TextSlotTable::Rows()[193].sizes[0]);
}

TEST_F(PlayerListTest, ThePanelIsDraggedByTheMouse)
{
    PlayerListUI* list = Make();
    // The panel must have a tracking object for the drag to move it.
    ASSERT_NE(list->GetTracking(), nullptr);
    m_pMouse->MouseInput(MouseService::eActionDown, 500, 380);
    Step();
    // The mouse moves 30 left and 30 down while held, and the bounds end at left -30 and top 30.
    m_pMouse->MouseInput(MouseService::eActionMove, 470, 410);
    Step(6);
    m_pMouse->MouseInput(MouseService::eActionUp, 470, 410);
    Step();
    EXPECT_EQ(list->GetBounds().left, -30);
    EXPECT_EQ(list->GetBounds().top, 30);
    // After shutdown finishes, the panel no longer counts as started.
    m_pOwner->PostTo(list, ET_Shutdown);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ShutdownDone"); }));
    EXPECT_FALSE(list->IsStarted());
}
