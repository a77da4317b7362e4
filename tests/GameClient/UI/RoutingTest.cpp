// Lists go to the screen of the state that reads them (never the room list); the chat command gate
// answers through the chat box; hiding the show around a full-screen ad and restoring it.
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Sound/SoundService.h"
#include "UIFixture.h"
#include "XPlat/X/xAssert.h"

namespace
{
// Fixture for the routing cases; it drives the UI through messages and reads the screens' log.
class Routing : public UIFixture
{
protected:
    // Brings the UI to a state by its message ("" stays waiting).
    void Reach(const char* message)
    {
        Playing();
        if (*message)
            Say({message});
        // Clears the log so that only events caused after reaching the state are counted.
        screens.log.clear();
    }
    // Which screens saw the list's three events.
    std::vector<std::string> ListReceivers(int32_t kind)
    {
        // A list is sent as three events: a start with its kind and a count of 1, one item at
        // index 0 carrying "amy", and an end.
        Event start(ET_QuorListStart);
        start.SetParam(0, kind);
        start.SetParam(1, uint16_t{1});
        Event item(ET_QuorListItem);
        item.SetParam(0, kind);
        item.SetParam(1, uint16_t{0});
        item.SetParam(2, "amy");
        Event end(ET_QuorListEnd);
        end.SetParam(0, kind);
        for (Event* e : {&start, &item, &end})
            Post(*e);
        Pass();
        std::vector<std::string> receivers;
        // Each matching log line starts with the receiving screen's name, so "VotingUI
        // ET_QuorListStart ..." yields "VotingUI".
        for (const std::string& line : screens.Lines(" ET_QuorList"))
            receivers.push_back(line.substr(0, line.find(' ')));
        return receivers;
    }
};

// A state message, a list kind sent in that state, and the one screen expected to get the list.
struct ListCase
{
    const char* message;
    int32_t kind;
    const char* receiver; // "" for none
};

// Each list reaches only the screen of its state's kind. Bot lists and the player list reach no
// screen in any state shown, and the composition and final-score states take none of these kinds.
const ListCase cLists[] = {
    {"", eListTypePlayer, ""},
    {"start_comp_round 30000 25000 1 QRM Sports", eListTypeAnswer, ""},
    {"start_voting_round 20000 15000 1", eListTypeAnswer, "VotingUI"},
    {"start_voting_round 20000 15000 1", eListTypeBot, ""},
    {"start_categories 15000 10000 1 amy", eListTypeCategory, "CategoriesUI"},
    {"start_categories 15000 10000 1 amy", eListTypeBot, ""},
    {"start_ad 10000", eListTypePlayAd, "AdsUI"},
    {"start_ad 10000", eListTypeBot, ""},
    {"start_faceoff_voting_round 20000 15000 1 XYZ", eListTypeFaceoffScore, "FaceoffVotingUI"},
    {"start_faceoff_voting_round 20000 15000 1 XYZ", eListTypeBot, ""},
    {"start_final_scores 5000 amy", eListTypeFaceoffSummary, ""},
};

class ListRouting : public Routing, public ::testing::WithParamInterface<ListCase>
{
};

// Kind 1 is a vote command and kind 2 a category command. The active screens are started, and the
// open ones have their input open.
struct GateCase
{
    int32_t kind;
    bool chatActive;
    std::vector<UIScreenId> active;
    std::vector<UIScreenId> open;
    const char* answer; // "" for none
};

// A vote is answered unless an active voting or face-off voting screen has its input open. A
// category is answered unless an active categories screen is open. Nothing is answered while the
// chat box is inactive, and kind 3 is never answered. An open but unstarted screen counts for
// nothing.
const GateCase cGate[] = {
    {1, true, {eScreenComposition}, {}, "You can't enter a vote now."},
    {1, true, {eScreenVoting}, {}, "You can't enter a vote now."},
    {1, true, {eScreenVoting}, {eScreenVoting}, ""},
    {1, true, {eScreenFaceoffVoting}, {eScreenFaceoffVoting}, ""},
    {1, true, {eScreenCategories}, {eScreenCategories}, "You can't enter a vote now."},
    {1, true, {}, {eScreenVoting}, "You can't enter a vote now."},
    {1, false, {eScreenComposition}, {}, ""},
    {2, true, {eScreenCategories}, {eScreenCategories}, ""},
    {2, true, {eScreenCategories}, {}, "You can't choose a category now."},
    {2, true, {eScreenVoting}, {eScreenVoting}, "You can't choose a category now."},
    {2, false, {eScreenVoting}, {}, ""},
    {3, true, {}, {}, ""},
};

class Gate : public Routing, public ::testing::WithParamInterface<GateCase>
{
};
} // namespace

TEST_P(ListRouting, ListsReachOnlyTheScreenOfTheState)
{
    const ListCase& c = GetParam();
    Reach(c.message);
    // Each of the three list events must reach the same screen, or none may reach any screen.
    const std::vector<std::string> expected =
        *c.receiver ? std::vector<std::string>(3, c.receiver) : std::vector<std::string>{};
    EXPECT_EQ(ListReceivers(c.kind), expected);
}

INSTANTIATE_TEST_SUITE_P(TypeByState, ListRouting, ::testing::ValuesIn(cLists));

TEST_F(Routing, TheFaceoffVotingScreenIsMadeForAListThatFindsItMissing)
{
    // The face-off comp round shuts this screen down and it is deleted, while the face-off vote is
    // what brings it back.
    Reach("start_faceoff_voting_round 20000 15000 1 XYZ");
    // Gone when it was shut down as the current screen; the state stays.
    Say({"start_faceoff_comp_round 30000 25000 2 ABC"});
    ui->SendTo(ui, ET_QuorStartFaceoffVote);
    Pass();
    // The start event alone makes the screen again, without a new round message.
    ASSERT_NE(screens.Live(eScreenFaceoffVoting), nullptr);
    EXPECT_EQ(ListReceivers(eListTypeFaceoffScore), std::vector<std::string>(3, "FaceoffVotingUI"));
}

TEST_P(Gate, VoteAndCategoryCommandsAreAnsweredOnlyThroughAnActiveChatBox)
{
    const GateCase& c = GetParam();
    ASSERT_TRUE(StartUI());
    ASSERT_TRUE(session->LogOn());
    screens.Live(eScreenChatBox)->SetActive(c.chatActive ? 1 : 0);
    // The face-off voting screen may not exist yet, so it is made before it can be started.
    if (!screens.Live(eScreenFaceoffVoting))
    {
        // Made on demand: the face-off scores bring it.
        Post(ET_QuorStartFaceoffScores);
        Pass();
    }
    // Started as the UI manager starts its current screen, so they take their parent's events.
    for (UIScreenId id : c.active)
    {
        ASSERT_NE(screens.Live(id), nullptr);
        ui->SendTo(screens.Live(id), ET_Startup);
    }
    for (UIScreenId id : c.open)
        screens.Live(id)->inputOpen = true;
    screens.log.clear();
    Event command(ET_ChatCommand);
    command.SetParam(0, c.kind);
    command.SetParam(1, "3");
    // The command comes from the game client, as a typed command would.
    client->SendTo(ui, command);
    Pass();
    const std::vector<std::string> answers = screens.Lines("ChatBoxUI ET_ChatMessageIn");
    if (*c.answer)
    {
        // Exactly one answer is given, through the chat box.
        ASSERT_EQ(answers.size(), 1u);
        // Public, to the player, from the room's host, with the text.
        const std::string expected = std::string("ChatBoxUI ET_ChatMessageIn L0 T'") + session->Nickname() +
                                     "' T'ZireZir' T'" + c.answer + "'";
        // The message is logged with its parameters in order: the player's nickname, the room's
        // host and the answer text.
        EXPECT_EQ(answers[0], expected);
    }
    else
        EXPECT_TRUE(answers.empty());
    // The command itself reaches the chat box when active and each active game screen.
    EXPECT_EQ(screens.Lines("ChatBoxUI ET_ChatCommand").size(), c.chatActive ? 1u : 0u);
    // Each active screen gets the command once, whether or not an answer was given.
    for (UIScreenId id : c.active)
        EXPECT_EQ(screens.Lines(std::string(UIManager::ScreenName(id)) + " ET_ChatCommand").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(KindByScreens, Gate, ::testing::ValuesIn(cGate));

TEST_F(Routing, HidingTheShowSavesWhatWasVisibleAndTheMutesAndRestoringPutsThemBack)
{
    ASSERT_TRUE(StartUI());
    ScreenDouble* chat = screens.Live(eScreenChatBox);
    ScreenDouble* list = screens.Live(eScreenPlayerList);
    chat->SetVisible(1);
    list->SetVisible(0);
    // Channel 0 starts unmuted, and channels 1 and 3 start muted.
    sound->SetChannelMute(0, 0);
    sound->SetChannelMute(1, 1);
    sound->SetChannelMute(3, 1);

    // Hiding clears the visibility of every screen and the background. It mutes channel 0 and
    // unmutes 1 and 3, whatever they were before.
    Post(ET_UISaveAndHideVisibleState);
    Pass();
    EXPECT_EQ(chat->IsVisible(), 0);
    EXPECT_EQ(list->IsVisible(), 0);
    EXPECT_EQ(ui->GetBackground()->IsVisible(), 0);
    EXPECT_EQ(sound->IsChannelMute(0), 1) << "the music is muted";
    EXPECT_EQ(sound->IsChannelMute(1), 0) << "the ad's effects play";
    EXPECT_EQ(sound->IsChannelMute(3), 0);
    EXPECT_TRUE(ui->IsVisibleStateSaved());

    // Restoring puts back what was saved: the list stays hidden, because it was hidden before the
    // save.
    Post(ET_UIRestoreVisibleState);
    Pass();
    EXPECT_EQ(chat->IsVisible(), 1);
    EXPECT_EQ(list->IsVisible(), 0);
    EXPECT_EQ(ui->GetBackground()->IsVisible(), 1);
    EXPECT_EQ(sound->IsChannelMute(0), 0);
    EXPECT_EQ(sound->IsChannelMute(1), 1);
    EXPECT_EQ(sound->IsChannelMute(3), 1);
    EXPECT_FALSE(ui->IsVisibleStateSaved());
}

TEST_F(Routing, SavingTwiceOrRestoringWithoutASaveIsReportedAndGoesOn)
{
    ASSERT_TRUE(StartUI());
    const long before = xAssertFailureCount();
    // A restore with nothing saved counts one assertion failure and is otherwise carried on.
    Post(ET_UIRestoreVisibleState);
    Pass();
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("m_bSaveVisibleInfoIsValid is NOT TRUE"));
    // The second save counts another failure, and the saved state remains valid afterwards.
    Post(ET_UISaveAndHideVisibleState);
    Post(ET_UISaveAndHideVisibleState);
    Pass();
    EXPECT_EQ(xAssertFailureCount(), before + 2);
    EXPECT_TRUE(trace.Contains("!m_bSaveVisibleInfoIsValid is NOT TRUE"));
    EXPECT_TRUE(ui->IsVisibleStateSaved());
}
