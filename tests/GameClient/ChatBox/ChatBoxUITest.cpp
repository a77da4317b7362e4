// The chat box in the whole program's show: lines typed and sent to the room, lines from the room and the
// ZireZir shown by the showing rules, the commands that come back through the UI manager's gate, hostile
// room text, and the chat log file.
#include "GameClient/ChatBox/ChatBoxUI.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/ChatBox/ChatBoxEditControl.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Screens/VotingUI.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/ListControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include "XPlat/X/xMemory.h"
#include <SDL.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>

namespace
{
// A chat line as the room carries it.
std::string RoomLine(const std::string& text) { return "chat \"" + text + "\""; }

// Sender ids that Open registers as Big Al and Big. One name is a prefix of the other, so the
// ignore and private-message tests can check that matching takes the whole name.
constexpr const char* cBigAl = "ip7";
constexpr const char* cBig = "ip8";

// Each test calls Open itself, so the layout and snapshot tests can build a fresh rig for each
// window size. The rig is reset between sizes, and m_sent gathers sent lines across the whole
// test.
class ChatBoxShow : public ::testing::Test
{
protected:
    // Starts a playing rig with skeleton art at the given size and registers the two senders. It
    // then posts the chat box's startup event and steps up to 60 times until the box reports that
    // it started. A failed ASSERT here returns only from Open, not from the calling test.
    void Open(int width = 800, int height = 600)
    {
        ShowRig::Options options;
        options.width = width;
        options.height = height;
        options.skeletonArt = true;
        m_rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(m_rig->StartPlaying()) << m_rig->Failure();
        PlayerDBService::AddPlayer(cBigAl, 0, "Big Al");
        PlayerDBService::AddPlayer(cBig, 0, "Big");
        m_rig->UI()->Post(Event(ET_ChatBoxUIStartup));
        ASSERT_TRUE(m_rig->StepUntil([this] { return Chat() && Chat()->IsStarted(); }, 60))
            << "the chat box did not start";
        // Startup traffic is dropped so that later sent-line checks see only what the test caused.
        m_rig->TakeSentLines();
    }

    // This is null until the UI manager holds a ChatBoxUI under eScreenChatBox, which is why
    // Open's wait tests Chat() before IsStarted.
    ChatBoxUI* Chat() const { return dynamic_cast<ChatBoxUI*>(m_rig->UI()->GetScreen(eScreenChatBox)); }
    std::string Own() const { return QuorGameService::GetNickname(); }

    // Each call allows the text's length plus 8 steps for the keys to be handled, e.g. 18 for
    // "hello room". With enter false the text stays in the field unsent.
    void TypeLine(const std::string& text, bool enter = true)
    {
        m_rig->Type(text);
        if (enter)
            m_rig->Key(SDLK_RETURN);
        ASSERT_EQ(m_rig->Steps(static_cast<int>(text.size()) + 8), 0);
    }

    // Starts a composition round; the round once its answer field is enabled and holds the focus, else null.
    CompositionUI* StartCompositionRound()
    {
        m_rig->Say("start_comp_round 60000 55000 1 QDM Sports");
        CompositionUI* round = nullptr;
        // Waits up to 400 steps. The lambda rereads the current screen on every step, because the
        // screen changes while the round opens.
        const bool ready = m_rig->StepUntil(
            [&] {
                round = dynamic_cast<CompositionUI*>(m_rig->UI()->GetCurrentScreen());
                return round && round->GetEdit()->IsEnabled() && round->GetEdit()->HasFocus();
            },
            400);
        return ready ? round : nullptr;
    }

    std::string EditText() const
    {
        // The chat field is read into a fixed 600-byte buffer.
        char buffer[600];
        Chat()->GetEdit()->GetText(buffer, sizeof buffer);
        return buffer;
    }

    // Both this helper and CountShown copy the shown lines on each call, so they see the box's
    // state at that moment.
    bool Shows(const std::string& line) const
    {
        const std::vector<std::string> lines = Chat()->GetLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    int CountShown(const std::string& line) const
    {
        const std::vector<std::string> lines = Chat()->GetLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    // Looks only in m_sent. Lines drained by calling TakeSentLines directly, as Open does, never
    // show up here.
    bool Sent(const std::string& fragment)
    {
        for (const std::string& line : m_sent)
            if (line.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    void TakeSent()
    {
        for (std::string& line : m_rig->TakeSentLines())
            m_sent.push_back(std::move(line));
    }

    // Reads the whole chat log from the rig's folder. A missing file gives an empty string.
    std::string LogText() const
    {
        std::ifstream in(m_rig->Folder() + ChatBoxUI::cLogName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<ShowRig> m_rig;
    std::vector<std::string> m_sent;
};
} // namespace

TEST_F(ChatBoxShow, ALineTypedGoesToTheRoomAndLinesFromTheRoomAreShownOnce)
{
    Open();
    TypeLine("hello room");
    TakeSent();
    EXPECT_TRUE(Sent("hello room")) << "nothing sent to the room";
    // Sending a line clears the field.
    EXPECT_EQ(EditText(), "");
    // The local copy is labelled with the own player name, while the echo below is sent under the
    // nickname.
    const std::string ownLine = "<" + std::string(QuorGameService::GetOwnPlayerName()) + ">: hello room";
    // The room echoes the player's own line: it is not shown twice.
    m_rig->SayInRoom(RoomLine("hello room"), Own().c_str());
    m_rig->SayInRoom(RoomLine("hi there"), cBigAl);
    ASSERT_EQ(m_rig->Steps(4), 0);
    // There must be exactly one copy: the local line is shown and the room's echo of it is not
    // added.
    EXPECT_EQ(CountShown(ownLine), 1);
    EXPECT_TRUE(Shows("<Big Al>: hi there"));
}

TEST_F(ChatBoxShow, RoomLinesFollowTheShowingRules)
{
    Open();
    // /ignore toggles. This first use hides Big and leaves Big Al, whose name starts with Big,
    // shown.
    TypeLine("/ignore Big");
    EXPECT_TRUE(Shows("<Zirezir>: Ignoring messages from Big."));
    const struct
    {
        const char* sender;
        std::string text;
        bool inRoom;
        const char* shown; // null: dropped
    } cases[] = {
        {cBig, RoomLine("you cannot see me"), true, nullptr},
        {cBigAl, RoomLine("/me dances"), true, nullptr},
        {cBigAl, RoomLine("<<-action->>waves"), true, "** Big Al waves"},
        {cBigAl, RoomLine("psst"), false, "<Big Al>: psst"},
        {"ip99", RoomLine("who am I"), true, nullptr},
        {ShowRig::cZireZir, RoomLine("Welcome!"), false, "<Zirezir>: Welcome!"},
    };
    for (const auto& c : cases)
    {
        // A dropped line is detected by an unchanged count, which works only while the list is
        // below its kept-line capacity. A shown line must be the newest one.
        const size_t before = Chat()->GetLines().size();
        if (c.inRoom)
            m_rig->SayInRoom(c.text, c.sender);
        else
            m_rig->Say(c.text, c.sender);
        ASSERT_EQ(m_rig->Steps(3), 0);
        const std::vector<std::string> lines = Chat()->GetLines();
        if (!c.shown)
            EXPECT_EQ(lines.size(), before) << c.text;
        else
            EXPECT_EQ(lines.back(), c.shown) << c.text;
    }
    // The lowercase name undoes the ignore, so names match regardless of case, and the reply
    // repeats the name as it was typed.
    TypeLine("/ignore big");
    EXPECT_TRUE(Shows("<Zirezir>: Showing messages from big."));
    m_rig->SayInRoom(RoomLine("back again"), cBig);
    ASSERT_EQ(m_rig->Steps(3), 0);
    EXPECT_TRUE(Shows("<Big>: back again"));
}

TEST_F(ChatBoxShow, HostileRoomTextIsShownLiterallyAndBoundedWithoutTouchingTheTypedLine)
{
    Open();
    // A 63-character name, registered under a sender id that the table uses.
    const std::string longName(63, 'N');
    PlayerDBService::AddPlayer("ip9", 0, longName.c_str());
    TypeLine("half typed", false);
    // The long name plus these 470 characters runs past cMaxLine. The expected line is therefore
    // the formatted line cut to cMaxLine characters.
    const std::string longText(470, 'x');
    const struct
    {
        const char* sender;
        std::string text;
        std::string shown; // empty: dropped
    } cases[] = {
        {cBigAl, "%s%n%x", "<Big Al>: %s%n%x"},
        {"ip9", longText, ("<" + longName + ">: " + longText).substr(0, ChatBoxUI::cMaxLine)},
        {cBigAl,
         "a\x7f"
         "b",
         "<Big Al>: a\x7f"
         "b"},
        {"ip42", "stranger", ""},
    };
    for (const auto& c : cases)
    {
        const size_t before = Chat()->GetLines().size();
        m_rig->SayInRoom(RoomLine(c.text), c.sender);
        ASSERT_EQ(m_rig->Steps(3), 0);
        const std::vector<std::string> lines = Chat()->GetLines();
        // As above, a dropped line is one that leaves the count unchanged. Here the table covers
        // format specifiers kept verbatim, a DEL byte kept in place and an unknown id dropped.
        if (c.shown.empty())
            EXPECT_EQ(lines.size(), before);
        else
        {
            EXPECT_EQ(lines.back(), c.shown);
            // The length bound is checked on every shown line, not just the long one.
            EXPECT_LE(lines.back().size(), ChatBoxUI::cMaxLine);
        }
    }
    // None of these arrivals touched the half-typed line or took its focus away.
    EXPECT_EQ(EditText(), "half typed");
    EXPECT_TRUE(Chat()->GetEdit()->HasFocus());
    // No trace line may contain "is NOT TRUE", and the dropped stranger must leave its own trace
    // line.
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
    EXPECT_TRUE(m_rig->Trace().Contains("ChatBoxUI: Dropped a line from an unknown sender."));
}

TEST_F(ChatBoxShow, CommandsComeBackThroughTheGateOrGoToTheZireZir)
{
    Open();
    // Big Al is a known name, so the recipient is the longer name rather than Big, and the sent
    // line carries cBigAl's id.
    TypeLine("/msg Big Al hello there");
    TakeSent();
    EXPECT_TRUE(Sent(std::string(cBigAl) + ": ")) << "the private message went elsewhere";
    EXPECT_TRUE(Sent("hello there"));
    // Two numbers do not make a vote command, so the whole line goes unchanged to the ZireZir's
    // id.
    TypeLine("/vote 3 4");
    TakeSent();
    EXPECT_TRUE(Sent(std::string(ShowRig::cZireZir) + ": ") && Sent("/vote 3 4"));
    // One number is a vote, which the box refuses here because no voting round has been started.
    TypeLine("/VOTE 3");
    EXPECT_TRUE(Shows("<Zirezir>: You can't enter a vote now."));
    TypeLine("/msg Nobody hi");
    EXPECT_TRUE(Shows("<Zirezir>: Player Nobody not found."));
    // /me goes out with the action marker and is shown locally as an action line under the own
    // player name.
    TypeLine("/me waves");
    TakeSent();
    EXPECT_TRUE(Sent("<<-action->>waves"));
    EXPECT_EQ(Chat()->GetLines().back(), "** " + std::string(QuorGameService::GetOwnPlayerName()) + " waves");
    // /stat only has to run without a failed check appearing in the trace.
    TypeLine("/stat pr");
    EXPECT_FALSE(m_rig->Trace().Contains("is NOT TRUE"));
}

TEST_F(ChatBoxShow, TheLogTogglesWritesItsBannerAndSavesTheWholeHistory)
{
    Open();
    for (int i = 0; i < ChatBoxUI::cKeptLines + 5; ++i)
    {
        m_rig->SayInRoom(RoomLine("line " + std::to_string(i)), cBigAl);
        if (i % 8 == 7)
        {
            ASSERT_EQ(m_rig->Steps(1), 0);
        }
    }
    ASSERT_EQ(m_rig->Steps(3), 0);
    TypeLine("/save");
    EXPECT_TRUE(Shows("<Zirezir>: Saving message history to QUORLOG.TXT."));
    std::string log = LogText();
    // The banner is a date and a time between rows of equals signs, with two spaces between the
    // date and the time.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("========== \\d{1,2}/\\d{1,2}/\\d{4}  \\d{1,2}:\\d{1,2} ==========")));
    EXPECT_EQ(log.find("<Big Al>: line 5\r\n"), std::string::npos) << "older than the kept lines";
    EXPECT_NE(log.find("<Big Al>: line 6\r\n"), std::string::npos);
    EXPECT_NE(log.find("<Big Al>: line 204\r\n"), std::string::npos);
    // A second /save while the log is open only reports that it is open.
    TypeLine("/save");
    EXPECT_TRUE(Shows("<Zirezir>: Message history is already being logged to QUORLOG.TXT."));
    // A bare /log toggles, here from on to off.
    TypeLine("/log");
    EXPECT_FALSE(Chat()->IsLogOpen());
    EXPECT_TRUE(Shows("<Zirezir>: Message logging is now off."));
    TypeLine("/log on");
    EXPECT_TRUE(Chat()->IsLogOpen());
    m_rig->SayInRoom(RoomLine("logged now"), cBigAl);
    ASSERT_EQ(m_rig->Steps(3), 0);
    TypeLine("/log off");
    // The line written while logging was on is read back after /log off has closed the file.
    EXPECT_NE(LogText().find("<Big Al>: logged now\r\n"), std::string::npos);
}

TEST_F(ChatBoxShow, ALogThatCannotBeOpenedTurnsLoggingOffAndPlayGoesOn)
{
    Open();
    const std::string path = m_rig->Folder() + ChatBoxUI::cLogName;
    std::filesystem::remove(path);
    // A directory in place of the log file makes every open of the log fail.
    std::filesystem::create_directory(path);
    TypeLine("/log on");
    EXPECT_FALSE(Chat()->IsLogOpen());
    EXPECT_TRUE(Shows("<Zirezir>: Message logging is now off."));
    // /save log fails the same way: it leaves the log closed and traces an error, and the client
    // keeps playing.
    TypeLine("/save log");
    EXPECT_FALSE(Chat()->IsLogOpen());
    EXPECT_TRUE(m_rig->Trace().Contains("ERROR: ChatBoxUI: the chat log"));
    EXPECT_EQ(m_rig->Client()->GetState(), eClientPlaying);
}

TEST_F(ChatBoxShow, TheLayoutFollowsTheClientArea)
{
    const struct
    {
        int width, height;
        int16_t base;
        int lines;
    } cases[] = {{640, 480, 1, 10}, {800, 600, 34, 10}, {1024, 768, 57, 12}};
    for (const auto& c : cases)
    {
        Open(c.width, c.height);
        EXPECT_EQ(Chat()->GetSceneBase(), c.base) << c.width;
        EXPECT_EQ(Chat()->GetVisibleLines(), c.lines) << c.width;
        // The list's capacity is cKeptLines at every size.
        EXPECT_EQ(Chat()->GetList()->GetCapacity(), ChatBoxUI::cKeptLines);
        // Close must return 0, and the rig is reset so the next Open starts from nothing.
        EXPECT_EQ(m_rig->Close(), 0);
        m_rig.reset();
    }
}

TEST_F(ChatBoxShow, SnapshotsOfTheFourColoursAtEachLayout)
{
    const struct
    {
        int width, height;
        const char* golden;
    } cases[] = {
        {640, 480, "chat_box_four_colours_640x480"},
        {800, 600, "chat_box_four_colours_800x600"},
        {1024, 768, "chat_box_four_colours_1024x768"},
    };
    for (const auto& c : cases)
    {
        Open(c.width, c.height);
        // One line of each kind: room chat, a line sent by Say, an action, and a line sent by Say
        // with no sender given.
        m_rig->SayInRoom(RoomLine("hi all"), cBigAl);
        m_rig->Say(RoomLine("just for you"), cBigAl);
        m_rig->SayInRoom(RoomLine("<<-action->>bows"), cBigAl);
        m_rig->Say(RoomLine("Welcome to the room!"));
        ASSERT_EQ(m_rig->Steps(6), 0);
        // Snapshot returns an empty string when the picture matches the named golden.
        EXPECT_EQ(m_rig->Snapshot(c.golden), "");
        EXPECT_EQ(m_rig->Close(), 0);
        m_rig.reset();
    }
}

TEST_F(ChatBoxShow, ArrowsAndPageKeysScrollTheHistory)
{
    Open();
    for (int i = 0; i < 30; ++i)
        m_rig->SayInRoom(RoomLine("line " + std::to_string(i)), cBigAl);
    // Waits up to 120 steps for all 30 lines to be in the list.
    ASSERT_TRUE(m_rig->StepUntil([this] { return Chat()->GetList()->GetLineCount() == 30; }, 120));
    ListControl* list = Chat()->GetList();
    // With ten rows visible, having the newest line in view puts row 20 at the top.
    ASSERT_EQ(list->GetTopRow(), 20) << "the newest line is in view";
    const struct
    {
        int32_t key;
        int top;
    } steps[] = {{SDLK_UP, 19},       {SDLK_PAGEUP, 10},   {SDLK_PAGEUP, 1},
                 {SDLK_PAGEUP, 0},    {SDLK_DOWN, 1},      {SDLK_PAGEDOWN, 10},
                 {SDLK_PAGEDOWN, 19}, {SDLK_PAGEDOWN, 20}, {SDLK_DOWN, 20}};
    // Arrows move one row and page keys move nine, one less than the rows in view, clamped to 0
    // and 20. Up and three PageUps go 20, 19, 10, 1, 0; Down and three PageDowns go 1, 10, 19, 20;
    // the final Down stays at 20.
    for (const auto& s : steps)
    {
        m_rig->Key(s.key);
        ASSERT_EQ(m_rig->Steps(4), 0);
        EXPECT_EQ(list->GetTopRow(), s.top) << SDL_GetKeyName(s.key);
    }
    // The scroll bar's buttons found their styles while the history moved.
    EXPECT_FALSE(m_rig->Trace().Contains("ButtonStyle never started up"));
}

// In a round Tab passes the focus between the answer field and the chat field; a half-typed chat line stays
// in its field and does not pull the focus back.
TEST_F(ChatBoxShow, TabPassesTheFocusAndAHalfTypedLineStays)
{
    Open();
    CompositionUI* round = StartCompositionRound();
    ASSERT_NE(round, nullptr) << "the answer field never took the focus";
    m_rig->Key(SDLK_TAB);
    // Tab from the answer field gives the chat field the focus.
    ASSERT_TRUE(m_rig->StepUntil([this] { return Chat()->GetEdit()->HasFocus(); }, 20));
    TypeLine("half typed", false);
    // A second Tab hands the focus back even though the chat field holds text.
    m_rig->Key(SDLK_TAB);
    ASSERT_EQ(m_rig->Steps(6), 0);
    EXPECT_TRUE(round->GetEdit()->HasFocus());
    EXPECT_FALSE(Chat()->GetEdit()->HasFocus());
    EXPECT_EQ(EditText(), "half typed");
    m_rig->Type("x");
    ASSERT_EQ(m_rig->Steps(4), 0);
    EXPECT_EQ(round->GetEdit()->GetLength(), 1) << "typing goes to the answer field";
    EXPECT_EQ(EditText(), "half typed");
}

// When the answer field closes with the composition round, the chat line takes the keys again: a vote
// typed in the voting round goes out without a click on the chat line.
TEST_F(ChatBoxShow, TheChatLineHasTheKeysAgainWhenTheCompositionRoundCloses)
{
    Open();
    // Two players whose answers the voting round lists.
    for (const char* line : {"player add amy 0 AmyB", "player add bob 0 BobC"})
        m_rig->Say(line);
    CompositionUI* round = StartCompositionRound();
    ASSERT_NE(round, nullptr) << "the answer field never took the focus";
    // The voting round follows the composition round, and its answer list is built item by item
    // between start_list and end_list.
    m_rig->Say("start_voting_round 30000 25000 1");
    m_rig->Say("start_list answer 2");
    m_rig->Say("list_item answer 0 amy \"quick dark mile\"");
    m_rig->Say("list_item answer 1 bob \"quiet dog moon\"");
    m_rig->Say("end_list answer");
    VotingUI* vote = nullptr;
    ASSERT_TRUE(m_rig->StepUntil(
        [&] {
            vote = dynamic_cast<VotingUI*>(m_rig->UI()->GetCurrentScreen());
            return vote && vote->IsRunning() && vote->AreVotesOpen();
        },
        400))
        << "the vote did not open";
    // The chat field has the focus once the answer field is gone, without any click.
    EXPECT_TRUE(Chat()->GetEdit()->HasFocus());
    // These lines are drained directly, so they never enter m_sent.
    m_rig->TakeSentLines();
    TypeLine("/v 2");
    std::vector<std::string> votes;
    for (const std::string& line : m_rig->TakeSentLines())
        if (line.find("response vote") != std::string::npos)
            votes.push_back(line);
    // Exactly one vote response must go out for the typed /v 2.
    EXPECT_EQ(votes.size(), 1u) << "the typed vote was lost";
    EXPECT_EQ(EditText(), "");
}

TEST_F(ChatBoxShow, ThePanelIsDraggedByTheMouse)
{
    Open();
    // The title row, in the 800 x 600 window that centres the show.
    const ArtContractRow* title = ArtContract::FindScene(
        ChatBoxUI::cArt, static_cast<int16_t>(Chat()->GetSceneBase() + 12), ArtContract::ShowLayout());
    ASSERT_NE(title, nullptr);
    // Centre of the title row, shifted by the 80, 60 offset of the show inside the window.
    const int x = 80 + (title->left + title->right) / 2, y = 60 + (title->top + title->bottom) / 2;
    m_rig->PressAt(x, y);
    m_rig->MoveTo(x + 40, y - 25);
    ASSERT_EQ(m_rig->Steps(12), 0);
    m_rig->ReleaseAt(x + 40, y - 25);
    ASSERT_EQ(m_rig->Steps(2), 0);
    // The panel starts at 0, 0 and moves by exactly the drag of 40 right and 25 up, so its top
    // becomes negative.
    EXPECT_EQ(Chat()->GetBounds().left, 40);
    EXPECT_EQ(Chat()->GetBounds().top, -25);
}
