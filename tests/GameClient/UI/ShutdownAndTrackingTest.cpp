// The shutdown chain of the whole show, memory tracking around screens, a burst of phase messages, and
// the show deleted in the middle of a change.
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Sound/SoundService.h"
#include "UIFixture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xMemory.h"
#include <algorithm>
#include <random>

namespace
{
class ShowEnd : public UIFixture
{
protected:
    // The order in which the links heard ET_Shutdown.
    std::vector<std::string> Stops() const
    {
        std::vector<std::string> stops;
        // Keeps the text before the first space: "ChatBoxUI ET_Shutdown" becomes "ChatBoxUI".
        for (const std::string& line : screens.Lines(" ET_Shutdown"))
            stops.push_back(line.substr(0, line.find(' ')));
        return stops;
    }
};

// Index-aligned with cPhaseScreens: message i leads to state and screen i, which the shuffle test
// looks up by the index it picked.
const char* const cPhaseMessages[] = {
    "start_game 5000 77 3",
    "start_comp_round 30000 25000 1 QRM Sports",
    "start_voting_round 20000 15000 1",
    "start_categories 15000 10000 1 amy",
    "start_ad 10000",
    "start_faceoff faceoff_player 5000 1 amy bob",
    "start_rules faceoff_player 5000",
    "start_rules faceoff_voter 5000",
    "start_faceoff_comp_round 30000 25000 1 XYZ",
    "start_faceoff_voting_round 20000 15000 1 XYZ",
    "start_final_scores 5000 amy",
};
const struct
{
    int32_t state;
    const char* screen;
} cPhaseScreens[] = {
    {eUIStarting, "StartingGameUI"},
    {eUIComposition, "CompositionUI"},
    {eUIVoting, "VotingUI"},
    {eUICategories, "CategoriesUI"},
    {eUIAds, "AdsUI"},
    {eUIFaceoffSegue, "FaceoffSegueUI"},
    {eUIFaceoffCompRules, "FaceoffRulesUI"},
    {eUIFaceoffVoteRules, "FaceoffRulesUI"},
    {eUIFaceoffComp, "CompositionUI"},
    {eUIFaceoffVote, "FaceoffVotingUI"},
    {eUIFinalScores, "FaceoffSummaryUI"},
};
} // namespace

TEST_F(ShowEnd, EachLinkOfTheShutdownChainWaitsForThePreviousOne)
{
    screens.exitPasses = 3;
    Playing();
    Say({"start_comp_round 30000 25000 1 QRM Sports"}, 12);
    ASSERT_EQ(CurrentName(), "CompositionUI");
    // Clearing the log lets Stops see only the shutdown chain and not the earlier screen change.
    screens.log.clear();
    Post(ET_Shutdown);
    // Bounded: the chain has four links of at most three passes each.
    for (int i = 0; i < 40 && client->Count(ET_ShutdownDone) == 0; ++i)
        ASSERT_EQ(Pass(1), 0);
    EXPECT_EQ(client->Count(ET_ShutdownDone), 1);
    EXPECT_EQ(Stops(), (std::vector<std::string>{"CompositionUI", "ChatBoxUI", "PlayerListUI"}));
    // Each stop came only after the previous link answered.
    auto at = [&](const std::string& line) {
        // Gives the index of the first exactly equal line, or the log's size if there is none, so
        // an absent line counts as the latest.
        return std::find(screens.log.begin(), screens.log.end(), line) - screens.log.begin();
    };
    EXPECT_EQ(ui->GetUIState(), eUIShuttingDown);
    EXPECT_TRUE(trace.Contains("UIManager: Shutdown."));
    EXPECT_TRUE(trace.Contains("BackgroundUI: Shutdown.") ||
                trace.Contains("Memory tracking: Other shutdown"));
    EXPECT_FALSE(ui->IsActive());
    EXPECT_LT(at("CompositionUI ET_Shutdown"), at("ChatBoxUI ET_Shutdown"));
    // Ten more passes must not bring a second ShutdownDone to the client.
    Pass(10);
    EXPECT_EQ(client->Count(ET_ShutdownDone), 1) << "reported once";
    // The shutdown stops the screens but leaves them alive.
    EXPECT_NE(screens.Live(eScreenComposition), nullptr) << "the show's screens go with the UI manager";
}

TEST_F(ShowEnd, TheChainPassesOverWhatThisBuildLacksAndScreensThatNeverStarted)
{
    // Make returns null for the chat box, so the chain has to step over that link.
    screens.missing[eScreenChatBox] = true;
    Playing();
    Post(ET_Shutdown);
    Pass(20);
    EXPECT_EQ(client->Count(ET_ShutdownDone), 1);
    EXPECT_EQ(Stops(), std::vector<std::string>{"WaitingToPlayUI"}) << "the player list never started";
    EXPECT_TRUE(trace.Contains("UIManager: There is no ChatBoxUI; going on without it."));
}

TEST_F(ShowEnd, AShutdownDuringAScreenChangeStopsTheClosingScreenOnce)
{
    screens.exitPasses = 4;
    Playing();
    Say({"start_comp_round 30000 25000 1 QRM Sports"}, 12);
    screens.log.clear();
    // Only one pass after the voting message, so with four exit passes the composition screen is
    // still counting down when the shutdown arrives.
    Say({"start_voting_round 20000 15000 1"}, 1);
    Post(ET_Shutdown);
    for (int i = 0; i < 60 && client->Count(ET_ShutdownDone) == 0; ++i)
        ASSERT_EQ(Pass(1), 0);
    EXPECT_EQ(client->Count(ET_ShutdownDone), 1);
    EXPECT_EQ(Stops(), (std::vector<std::string>{"CompositionUI", "ChatBoxUI", "PlayerListUI"}));
    // Stops already shows CompositionUI once. This also checks that the pending voting screen
    // never got its start.
    EXPECT_EQ(screens.Count("VotingUI ET_Startup"), 0) << "no screen starts once the show is ending";
}

TEST_F(ShowEnd, AScreenLeakingThreeObjectsGivesExactlyOneGrowthLine)
{
    // The two later messages take the composition screen down, so its startup and shutdown counts
    // both get logged and compared.
    screens.leakOnStart[eScreenComposition] = 3;
    Playing();
    Say({"start_comp_round 30000 25000 1 QRM Sports", "start_voting_round 20000 15000 1",
         "start_categories 15000 10000 1 amy"});
    EXPECT_EQ(Lines("grew by"), 1) << Matching("grew by");
    EXPECT_EQ(Lines("Memory tracking: CompositionUI grew by 3 objects and "), 1);
    EXPECT_EQ(Lines("Memory tracking: CompositionUI startup, objects = "), 1);
    EXPECT_EQ(Lines("Memory tracking: CompositionUI shutdown, objects = "), 1);
    EXPECT_EQ(Lines("Memory tracking: VotingUI shutdown"), 1);
}

TEST_F(ShowEnd, FiftyShuffledPhaseMessagesEndOnTheLastStatesScreenWithoutGrowth)
{
    screens.exitPasses = 2;
    Playing();
    // A fixed seed makes the shuffle the same on every run.
    std::mt19937 random(19);
    std::uniform_int_distribution<size_t> pick(0, std::size(cPhaseMessages) - 1);
    // The baseline lets the check further down count only assertion failures raised during the
    // burst.
    const long failures = xAssertFailureCount();
    size_t last = 0;
    for (int i = 0; i < 50; ++i)
    {
        // Only the last pick is kept, since the show should settle on that message's state and
        // screen.
        last = pick(random);
        session->Message(cPhaseMessages[last]);
        // 100 ms apart: six frames of 16 ms, the screens taking two passes to leave.
        ASSERT_EQ(Pass(6), 0) << cPhaseMessages[last];
    }
    // Twenty passes give the last closing screen time to answer and the last new one time to
    // start.
    ASSERT_EQ(Pass(20), 0);
    EXPECT_EQ(ui->GetUIState(), cPhaseScreens[last].state);
    EXPECT_EQ(CurrentName(), cPhaseScreens[last].screen);
    EXPECT_TRUE(ui->GetCurrentScreen()->IsActive());
    EXPECT_EQ(Lines("grew by"), 0) << Matching("grew by");
    EXPECT_EQ(xAssertFailureCount(), failures);
    for (int id = 0; id < eNumScreens; ++id)
    {
        ScreenDouble* screen = screens.live[id];
        if (!screen)
            continue;
        // Every live double must be active exactly when it is the current screen, the chat box or
        // the player list.
        const bool shown =
            screen == ui->GetCurrentScreen() || id == eScreenChatBox || id == eScreenPlayerList;
        EXPECT_EQ(screen->IsActive() != 0, shown) << UIManager::ScreenName(static_cast<UIScreenId>(id));
    }
}

TEST_F(ShowEnd, TheShowDeletedInTheMiddleOfAChangeLeavesNothing)
{
    // Five exit passes against two passes of messages leave the composition screen mid-countdown
    // when the manager is deleted.
    screens.exitPasses = 5;
    Playing();
    Say({"start_comp_round 30000 25000 1 QRM Sports"}, 12);
    // The composition screen was asked to stop and has not answered; the game events keep coming.
    Say({"start_voting_round 20000 15000 1", "start_scores 10000 amy 3 bob 1"}, 2);
    ASSERT_EQ(CurrentName(), "CompositionUI") << "still closing";
    const long before = xMemObjectCount();
    // Deleting the manager must delete every double, even the one still closing, which the null
    // slots and the drop in object count confirm.
    delete ui;
    ui = nullptr;
    for (int id = 0; id < eNumScreens; ++id)
        EXPECT_EQ(screens.live[id], nullptr) << UIManager::ScreenName(static_cast<UIScreenId>(id));
    EXPECT_LT(xMemObjectCount(), before);
    // Events the show left queued (its answers, the session's relays) reach no deleted handler; the
    // fixture's end finds no object left.
    Say({"start_categories 15000 10000 1 amy"});
    EXPECT_EQ(Pass(10), 0);
    // No shutdown was ever posted, so no ShutdownDone may arrive from the deleted show.
    EXPECT_EQ(client->Count(ET_ShutdownDone), 0);
}
