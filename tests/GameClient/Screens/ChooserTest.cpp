// The room chooser in the whole program's show: the UI manager opens it over the rig's room, the list
// ZireZir's lines are turned into room blocks by the real converter and arrive from the chooser's own
// list service; keys and clicks go in as SDL events and time comes from the fake clock.
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Event/Event.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Game/QuorMessageConverter.h"
#include "GameClient/Game/QuorWords.h"
#include "GameClient/Screens/ChooseGameRoomUI.h"
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/ListControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
class Chooser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_rig.StartPlaying()) << m_rig.Failure();
        // The rig's session stays in its room: the chooser's list logon is answered here, not sent (a
        // record without game list servers makes the chooser report that and send none).
        Event choose(ET_ChooseGameRoom);
        SetDispatchInfoParam(choose, 0, &m_dispatch);
        m_rig.UI()->Post(choose);
        ASSERT_TRUE(m_rig.StepUntil([this] { return Screen() && Screen()->IsUp(); }, 100));
        EXPECT_TRUE(Traced("ERROR: No game list servers dispatched."));
        // Its first opening finds no art to unload.
        EXPECT_FALSE(Traced("No art loaded"));
        Deliver(ET_LogOntoGameRoomDone);
        m_rig.TakeSentLines();
    }

    ChooseGameRoomUI* Screen() const
    {
        return static_cast<ChooseGameRoomUI*>(m_rig.UI()->GetScreen(eScreenRoomChooser));
    }

    // An event as the chooser's list service hands it over.
    void Deliver(Event event)
    {
        event.SetSource(Screen()->GetListService());
        Screen()->Handle(event);
    }
    void Deliver(uint32_t type) { Deliver(Event(type)); }

    // One room line of the list ZireZir: name, room password, server, port, server password, channel,
    // channel password, nickname, clean, status, players, high score, choosing.
    void Room(const std::string& words)
    {
        const std::string line = "list_item bot 0 " + words;
        QuorWords parsed(line.c_str());
        uint8_t block[GameRoomInfo::cBlockSize];
        QuorMessageConverter::FillRoomBlock(parsed, 3, block);
        Event item(ET_QuorListItem);
        item.SetParam(0, static_cast<int32_t>(eListTypeBot));
        item.SetParam(1, static_cast<int32_t>(0));
        item.SetParam(2, block, static_cast<uint16_t>(sizeof block));
        Deliver(item);
    }
    void CleanRoom(const std::string& name, int players, const char* status = "Playing")
    {
        Room(name + " \"\" irc.rig.test 6667 \"\" #" + name + " \"\" ZireZir 1 " + status + " " +
             std::to_string(players) + " 3 0");
    }
    void ListEdge(uint32_t type)
    {
        Event e(type);
        e.SetParam(0, static_cast<int32_t>(eListTypeBot));
        Deliver(e);
    }

    bool Traced(const std::string& fragment) { return m_rig.Trace().Contains(fragment); }

    // The chooser closes once the list channel is left; the chosen room goes to the game client.
    void FinishClose()
    {
        ASSERT_TRUE(m_rig.StepUntil([this] { return Traced("ChooseGameRoomUI: Shutdown."); }, 30));
        Deliver(ET_LogOffOfGameRoomDone);
        ASSERT_TRUE(m_rig.StepUntil([this] { return Screen() == nullptr; }, 100));
        ASSERT_TRUE(m_rig.StepUntil([this] { return Traced("Logging Onto Game room"); }, 30));
    }

    static ShowRig::Options WithArt()
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        return options;
    }

    ShowRig m_rig{WithArt()};
    DispatchInfo m_dispatch;
};
} // namespace

TEST_F(Chooser, OnlyUnavailableRoomsOfTheKindEndInAllRoomsFull)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Crypt", 5, "DEAD");
    CleanRoom("Tomb", 5, "dead");
    Room("Lounge \"\" irc.rig.test 6667 \"\" #lounge \"\" ZireZir 0 Playing 5 3 0"); // adult
    ListEdge(ET_QuorListEnd);
    m_rig.Steps(3);
    EXPECT_FALSE(Screen()->IsContinueShown());
    EXPECT_EQ(ChooseGameRoomUI::ePageOptions, Screen()->GetPage());

    m_rig.Clock().Advance(ChooseGameRoomUI::cInactivityMs);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Traced("All Game Rooms Full"); }, 30));
    EXPECT_TRUE(Traced("all clean game rooms are full"));
    EXPECT_TRUE(Screen()->IsChoosing());
    EXPECT_FALSE(Traced("Game Room Choosen"));
    for (const std::string& line : m_rig.TakeSentLines())
        EXPECT_EQ(std::string::npos, line.find("logoff")) << line;
}

TEST_F(Chooser, HostileRoomLinesAreShownDisabledAndNeverChosen)
{
    const struct
    {
        const char* words;
        const char* name;
        const char* players;
        const char* status;
        bool enabled;
    } cases[] = {
        {"Comma \"\" irc.rig.test 6667 \"\" quor1,#other \"\" ZireZir 1 Playing 5 3 0", "Comma", "5",
         "Unavailable", false},
        {"Blank \"\" irc.rig.test 6667 \"\" #blank \"\" \"Zire Zir\" 1 Playing 5 3 0", "Blank", "5",
         "Unavailable", false},
        {"Port0 \"\" irc.rig.test 0 \"\" #port \"\" ZireZir 1 Playing 5 3 0", "Port0", "5", "Unavailable",
         false},
        {"%s%n \"\" irc.rig.test 6667 \"\" #fmt \"\" ZireZir 1 Playing 5 3 0", "%s%n", "5", "Playing", true},
    };
    ListEdge(ET_QuorListStart);
    for (const auto& c : cases)
        Room(c.words);
    const std::string longName(70, 'L');
    CleanRoom(longName, 4);
    // A line cut short: an adult room (no clean flag) that cannot be joined.
    Room("Short \"\" irc.rig.test");
    ListEdge(ET_QuorListEnd);
    // The list page shows every row.
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    m_rig.Steps(3);
    ListControl* list = Screen()->GetList();
    ASSERT_EQ(5, list->GetLineCount());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int row = -1;
        for (int r = 0; r < list->GetLineCount(); ++r)
            if (list->GetCell(r, 0) == c.name)
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(c.players, list->GetCell(row, 1));
        EXPECT_EQ(c.status, list->GetCell(row, 3));
        EXPECT_EQ(c.enabled, list->IsRowEnabled(row));
    }
    int longRow = -1;
    for (int r = 0; r < list->GetLineCount(); ++r)
        if (list->GetCell(r, 0) == std::string(63, 'L'))
            longRow = r;
    EXPECT_GE(longRow, 0);
    EXPECT_TRUE(Traced("cannot be joined (channel name)"));
    EXPECT_TRUE(Traced("cannot be joined (bot nickname)"));
    EXPECT_TRUE(Traced("cannot be joined (server port)"));
    EXPECT_TRUE(Traced("The room's room name is longer than 63 characters and is cut."));

    // Choosing for the player takes only the joinable rooms: the one named "%s%n" has the most players.
    m_rig.Type("b");
    m_rig.Steps(2);
    m_rig.Type("c");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    FinishClose();
    EXPECT_TRUE(Traced("    channel name = #fmt"));
    for (const std::string& line : m_rig.TakeSentLines())
        EXPECT_EQ(std::string::npos, line.find("#other")) << line;
    EXPECT_EQ(1, m_rig.Client()->GetLogRecord4Number());
    EXPECT_FALSE(Traced("grew by"));
}

TEST_F(Chooser, AChoiceFromTheListByKeysJoinsTheRoomOnTheSelectedRow)
{
    ListEdge(ET_QuorListStart);
    for (int i = 0; i < 250; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "room%03d", i);
        CleanRoom(name, 5);
    }
    ListEdge(ET_QuorListEnd);
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    ListControl* list = Screen()->GetList();
    EXPECT_EQ(RoomList::cMaxRows, list->GetLineCount());
    m_rig.Key(SDLK_END);
    m_rig.Steps(2);
    const int row = list->GetSelection();
    ASSERT_GE(row, 0);
    const std::string shown = list->GetCell(row, 0);
    EXPECT_EQ("room185", shown);
    m_rig.Key(SDLK_RETURN);
    FinishClose();
    EXPECT_TRUE(Traced("    channel name = #" + shown));
    EXPECT_EQ(2, m_rig.Client()->GetLogRecord4Number());
    EXPECT_FALSE(Traced("grew by"));
}

TEST_F(Chooser, AFoundFriendsRoomIsJoinedAndUnaskedAnswersAreIgnored)
{
    // An answer before any search changes nothing.
    Event early(ET_QuorPlayerNotFound);
    early.SetParam(0, "ghost");
    Deliver(early);
    EXPECT_TRUE(Traced("player_not_found answer nobody asked for"));

    m_rig.Type("f");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageFind; }, 30));
    m_rig.StepUntil([this] { return Screen()->GetEdit()->IsOpen(); }, 60);
    m_rig.Type("a\"b");
    m_rig.Steps(4);
    m_rig.Key(SDLK_RETURN);
    m_rig.Steps(4);
    bool asked = false;
    for (const std::string& line : m_rig.TakeSentLines())
        asked = asked || line.find("command find_player \"a''b\"") != std::string::npos;
    EXPECT_TRUE(asked);

    const std::string found =
        "player_found \"a\\\"b\" Den \"\" irc.rig.test 6667 \"\" #den \"\" ZireZir 1 ok 2 9 0";
    QuorWords words(found.c_str());
    uint8_t block[GameRoomInfo::cBlockSize];
    QuorMessageConverter::FillRoomBlock(words, 2, block);
    Event answer(ET_QuorPlayerFound);
    answer.SetParam(0, "a\"b");
    answer.SetParam(1, block, static_cast<uint16_t>(sizeof block));
    Deliver(answer);
    m_rig.Steps(3);
    ASSERT_TRUE(Screen()->GetGoTo()->IsActive());
    m_rig.Steps(3);
    EXPECT_EQ("", m_rig.Snapshot("chooser_found_friend"));
    // Typing again hides the way to the room; Enter then searches again.
    m_rig.Type("x");
    m_rig.Steps(3);
    EXPECT_FALSE(Screen()->GetGoTo()->IsActive());
    m_rig.Key(SDLK_BACKSPACE);
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    m_rig.Steps(4);
    EXPECT_EQ(1u, m_rig.TakeSentLines().size());
    Deliver(answer);
    m_rig.Steps(3);
    ASSERT_TRUE(Screen()->GetGoTo()->IsActive());
    m_rig.Key(SDLK_RETURN);
    FinishClose();
    EXPECT_TRUE(Traced("    channel name = #den"));
    EXPECT_EQ(3, m_rig.Client()->GetLogRecord4Number());
}

// Fifteen rooms fill every row of the list page: each of the 15 x 4 text slots fits its box in one line.
TEST_F(Chooser, AFullListPageFitsEveryRowAndColumn)
{
    ListEdge(ET_QuorListStart);
    for (char c = 'A'; c < 'A' + 15; ++c)
        CleanRoom(std::string("Room") + c, 5);
    ListEdge(ET_QuorListEnd);
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    m_rig.Steps(6);
    EXPECT_FALSE(Traced("with a rect that is too small"));
    EXPECT_FALSE(Traced("Text placement rect too small"));
}

TEST_F(Chooser, TheListPageLooksRight)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Attic", 3);
    CleanRoom("Barn", 14);
    CleanRoom("Cellar", 6, "DEAD");
    CleanRoom("Den", 9);
    ListEdge(ET_QuorListEnd);
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    m_rig.Key(SDLK_DOWN);
    m_rig.Steps(6);
    EXPECT_EQ("", m_rig.Snapshot("chooser_list_page"));
    // The column headings read as one row: one size for all five.
    TextStrip* text = AnimateService::GetTextStrips();
    ASSERT_NE(text, nullptr);
    std::string sizes;
    for (int slot = 42; slot <= 46; ++slot)
        sizes += std::to_string(text->GetSlot(slot)->currentSize) + " ";
    const std::string first = std::to_string(text->GetSlot(42)->currentSize) + " ";
    EXPECT_EQ(sizes, first + first + first + first + first);
}

TEST_F(Chooser, TheOptionsPageWhileRoomsLoadLooksRight)
{
    m_rig.Steps(4);
    EXPECT_EQ("", m_rig.Snapshot("chooser_options_loading"));
}

TEST_F(Chooser, InactivityJoinsTheSelectedRowOnTheListPage)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Attic", 3);
    CleanRoom("Barn", 9);
    ListEdge(ET_QuorListEnd);
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    EXPECT_EQ(ChooseGameRoomUI::cLongInactivityMs, Screen()->GetInactivityTimeout());
    m_rig.Key(SDLK_DOWN);
    m_rig.Steps(3);
    // The short time-out has no effect any more.
    m_rig.Clock().Advance(ChooseGameRoomUI::cInactivityMs);
    m_rig.Steps(3);
    EXPECT_FALSE(Screen()->IsChoosing());
    m_rig.Clock().Advance(ChooseGameRoomUI::cLongInactivityMs);
    FinishClose();
    EXPECT_TRUE(Traced("    channel name = #Barn"));
    EXPECT_EQ(2, m_rig.Client()->GetLogRecord4Number());
}

// The chooser closes on both halves of its handshake, whichever comes first; a logoff that takes 3 s shows
// the stand-by art meanwhile.
TEST_F(Chooser, ASlowLogoffShowsTheStandBy)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Attic", 3);
    ListEdge(ET_QuorListEnd);
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->IsChoosing(); }, 30));
    m_rig.Steps(10);
    m_rig.Clock().Advance(ChooseGameRoomUI::cStandByMs);
    m_rig.Steps(4);
    EXPECT_EQ("", m_rig.Snapshot("chooser_standby"));
    ASSERT_TRUE(Screen());
    Deliver(ET_LogOffOfGameRoomDone);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen() == nullptr; }, 100));
    EXPECT_TRUE(Traced("ChooseGameRoomUI: ShutdownDone."));
    EXPECT_FALSE(Traced("grew by"));
}

TEST_F(Chooser, ALogoffBeforeTheClosingSceneEndsAlsoCloses)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Attic", 3);
    ListEdge(ET_QuorListEnd);
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->IsChoosing(); }, 30));
    Deliver(ET_LogOffOfGameRoomDone);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen() == nullptr; }, 100));
    EXPECT_TRUE(Traced("ChooseGameRoomUI: ShutdownDone."));
    EXPECT_FALSE(Traced("Please Stand By"));
    EXPECT_FALSE(Traced("grew by"));
}

TEST_F(Chooser, NewRoomFromThePanelOverTheChooserClosesOnlyThePanel)
{
    m_rig.Key(SDLK_ESCAPE);
    auto* panel = static_cast<ControlPanelUI*>(m_rig.UI()->GetScreen(eScreenControlPanel));
    ASSERT_TRUE(m_rig.StepUntil([panel] { return panel->IsUp(); }, 60));
    m_rig.Type("n");
    ASSERT_TRUE(m_rig.StepUntil([panel] { return !panel->IsUp(); }, 60));
    EXPECT_TRUE(Traced("ControlPanelUI: <NEW ROOM>"));
    EXPECT_FALSE(Traced("Got Choose New Room"));
    ASSERT_TRUE(Screen());
    EXPECT_TRUE(Screen()->IsUp());
    // The keys are the chooser's again.
    m_rig.Steps(3);
    m_rig.Type("l");
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetChoiceMode() == 1; }, 30));
}

TEST_F(Chooser, AfterResumeOnTheFindPageTypingReachesTheNameField)
{
    m_rig.Type("f");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetEdit()->IsOpen(); }, 60));
    m_rig.Key(SDLK_ESCAPE);
    auto* panel = static_cast<ControlPanelUI*>(m_rig.UI()->GetScreen(eScreenControlPanel));
    ASSERT_TRUE(m_rig.StepUntil([panel] { return panel->IsUp(); }, 60));
    m_rig.Key(SDLK_ESCAPE);
    ASSERT_TRUE(m_rig.StepUntil([panel] { return !panel->IsUp(); }, 60));
    m_rig.Steps(3);
    m_rig.Type("z");
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetEdit()->GetLength() == 1; }, 30));
}

TEST_F(Chooser, WhileThePanelIsUpClicksOutsideItsButtonsReachNothing)
{
    // The show is centred in the 800 x 600 window; points below are in the show's 640 x 480.
    constexpr int cLeft = 80, cTop = 60;
    const int adult[2] = {cLeft + 312, cTop + 92}; // the chooser's "Adult Language" button
    const int plus[2] = {cLeft + 455, cTop + 262}; // the panel's "+"
    SoundService::GetMasterInstance()->SetMainVolume(0.5);
    m_rig.Key(SDLK_ESCAPE);
    auto* panel = static_cast<ControlPanelUI*>(m_rig.UI()->GetScreen(eScreenControlPanel));
    ASSERT_TRUE(m_rig.StepUntil([panel] { return panel->IsUp(); }, 60));
    m_rig.Click(adult[0], adult[1]);
    m_rig.Steps(4);
    EXPECT_EQ(0, Screen()->GetKind());
    m_rig.Click(plus[0], plus[1]);
    ASSERT_TRUE(m_rig.StepUntil([panel] { return panel->GetLevel() == 4; }, 30));
    EXPECT_DOUBLE_EQ(0.6, SoundService::GetMasterInstance()->GetMainVolume());

    m_rig.Key(SDLK_ESCAPE);
    ASSERT_TRUE(m_rig.StepUntil([panel] { return !panel->IsUp(); }, 60));
    // With the panel gone the same click reaches the chooser.
    m_rig.Click(adult[0], adult[1]);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetKind() == 1; }, 30));
}

TEST_F(Chooser, AnUpdateKeepsTheSelectedRoomSelected)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Attic", 3);
    CleanRoom("Barn", 9);
    CleanRoom("Cellar", 4);
    ListEdge(ET_QuorListEnd);
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    m_rig.Key(SDLK_DOWN);
    m_rig.Steps(3);
    ListControl* list = Screen()->GetList();
    ASSERT_EQ("Barn", list->GetCell(list->GetSelection(), 0));
    // A new room sorts before it at the next list end; Barn's own line changes.
    ListEdge(ET_QuorListStart);
    CleanRoom("Aardvark", 2);
    CleanRoom("Barn", 10);
    ListEdge(ET_QuorListEnd);
    m_rig.Steps(3);
    ASSERT_GE(list->GetSelection(), 0);
    EXPECT_EQ("Barn", list->GetCell(list->GetSelection(), 0));
    EXPECT_EQ("10", list->GetCell(list->GetSelection(), 1));
    // Once Barn is full its row cannot stay selected and Continue goes.
    CleanRoom("Barn", 14);
    m_rig.Steps(3);
    EXPECT_FALSE(Screen()->GetContinue()->IsActive());
}

// The name field takes the keys on the find page; whichever way the page is left, they reach the chooser
// again.
TEST_F(Chooser, LeavingTheFindPageGivesTheKeysBackToTheChooser)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("Attic", 3);
    CleanRoom("Barn", 9);
    ListEdge(ET_QuorListEnd);
    const auto openFindPage = [this] {
        m_rig.Type("f");
        m_rig.Steps(2);
        m_rig.Key(SDLK_RETURN);
        return m_rig.StepUntil([this] { return Screen()->GetEdit()->IsOpen(); }, 60);
    };
    // Up is "« Back": on the options page "l" chooses the list.
    ASSERT_TRUE(openFindPage());
    m_rig.Key(SDLK_UP);
    ASSERT_TRUE(
        m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageOptions; }, 30));
    m_rig.Type("l");
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetChoiceMode() == 1; }, 30));
    // Down is "Choose a Room...": on the list page Down selects the next row.
    ASSERT_TRUE(openFindPage());
    m_rig.Key(SDLK_DOWN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetList()->GetSelection() == 0; }, 30));
    m_rig.Key(SDLK_DOWN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetList()->GetSelection() == 1; }, 30));
    EXPECT_FALSE(Traced("IS LOST"));
}

// A full room's row cannot be selected: Up and Down pass over it to the next room that can be joined.
TEST_F(Chooser, UpAndDownPassOverRowsThatCannotBeChosen)
{
    ListEdge(ET_QuorListStart);
    CleanRoom("alpha", 5);
    CleanRoom("bravo", 14);
    CleanRoom("charlie", 5);
    ListEdge(ET_QuorListEnd);
    m_rig.Type("l");
    m_rig.Steps(2);
    m_rig.Key(SDLK_RETURN);
    ASSERT_TRUE(m_rig.StepUntil([this] { return Screen()->GetPage() == ChooseGameRoomUI::ePageList; }, 30));
    ListControl* list = Screen()->GetList();
    ASSERT_EQ(3, list->GetLineCount());
    ASSERT_FALSE(list->IsRowEnabled(1));
    const struct
    {
        int32_t key;
        int from, to;
    } cases[] = {{SDLK_DOWN, 0, 2}, {SDLK_UP, 2, 0}, {SDLK_DOWN, 2, 2}, {SDLK_UP, 0, 0}};
    for (const auto& c : cases)
    {
        list->SetSelection(c.from);
        m_rig.Key(c.key);
        m_rig.Steps(4);
        EXPECT_EQ(c.to, list->GetSelection()) << c.from << (c.key == SDLK_DOWN ? " down" : " up");
    }
}
