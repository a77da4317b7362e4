// Which screen each ZireZir message brings up, what is flushed first, and how screens change: the old one
// stops before the new one starts, and screens made on demand go when they are done.
#include "GameClient/Game/QuorGameService.h"
#include "UIFixture.h"
#include "XPlat/X/xCursor.h"
#include <algorithm>
#include <functional>

namespace
{
// Fixture for the screen-change cases; it drives the UI through ZireZir messages and reads the
// screens' log.
class ScreenChange : public UIFixture
{
};

struct PhaseCase
{
    const char* message;
    int32_t state;
    const char* screen;
    const char* startParams; // the start event's parameters as the screen saw them
    std::vector<std::string> flushed;
};

// The flushed column names the screens whose stale events are dropped first: none for game start,
// the face-off segue, the rules and the final scores, and the composition screen ahead of face-off
// voting. "L0" and "L1" tell the two composition starts and the two rules starts apart.
const PhaseCase cPhases[] = {
    {"start_game 5000 77 3", eUIStarting, "StartingGameUI", "", {}},
    {"start_comp_round 30000 25000 1 QRM Sports", eUIComposition, "CompositionUI", "L0", {"CompositionUI"}},
    {"start_voting_round 20000 15000 1", eUIVoting, "VotingUI", "", {"VotingUI"}},
    {"start_categories 15000 10000 1 Winner", eUICategories, "CategoriesUI", "", {"CategoriesUI"}},
    {"start_ad 10000", eUIAds, "AdsUI", "", {"AdsUI"}},
    {"start_faceoff faceoff_player 5000 1 amy bob", eUIFaceoffSegue, "FaceoffSegueUI", "", {}},
    {"start_rules faceoff_player 5000", eUIFaceoffCompRules, "FaceoffRulesUI", "L0", {}},
    {"start_rules faceoff_voter 5000", eUIFaceoffVoteRules, "FaceoffRulesUI", "L1", {}},
    {"start_faceoff_comp_round 30000 25000 1 XYZ", eUIFaceoffComp, "CompositionUI", "L1", {"CompositionUI"}},
    {"start_faceoff_voting_round 20000 15000 1 XYZ",
     eUIFaceoffVote,
     "FaceoffVotingUI",
     "",
     {"CompositionUI"}},
    {"start_final_scores 5000 amy", eUIFinalScores, "FaceoffSummaryUI", "", {}},
};
} // namespace

class PhaseScreens : public UIFixture, public ::testing::WithParamInterface<PhaseCase>
{
};

TEST_P(PhaseScreens, EachPhaseMessageBringsUpItsScreenAfterFlushingItsStaleEvents)
{
    const PhaseCase& c = GetParam();
    Playing();
    screens.log.clear();
    Say({c.message});
    EXPECT_EQ(ui->GetUIState(), c.state);
    EXPECT_EQ(CurrentName(), c.screen);
    std::vector<std::string> flushed;
    for (const std::string& line : screens.Lines(" flush"))
        flushed.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(flushed, c.flushed);
    // The waiting screen stopped and went; then the new screen was started with its parameter.
    const std::string start =
        std::string(c.screen) + " ET_Startup" + (*c.startParams ? " " : "") + c.startParams;
    // The start line is the screen name, " ET_Startup" and any parameters, such as "CompositionUI
    // ET_Startup L0"; it must appear exactly once.
    ASSERT_EQ(screens.Count(start), 1);
    // Gives a line's position in the log. A missing line gives the log's length, so it sorts after
    // every line that is present.
    auto at = [&](const std::string& line) {
        return std::find(screens.log.begin(), screens.log.end(), line) - screens.log.begin();
    };
    EXPECT_LT(at("WaitingToPlayUI ET_Shutdown"), at("WaitingToPlayUI delete"));
    EXPECT_LT(at("WaitingToPlayUI delete"), at(start));
    // The waiting screen is not just stopped; it no longer exists.
    EXPECT_EQ(screens.Live(eScreenWaiting), nullptr);
    // The round states start the chat box and the player list, once; game start and ads do not.
    const int chat = c.state == eUIAds || c.state == eUIStarting ? 0 : 1;
    // Game start and ads leave the chat box and the player list unstarted; every other state
    // starts each of them exactly once.
    EXPECT_EQ(screens.Count("ChatBoxUI ET_Startup"), chat);
    EXPECT_EQ(screens.Count("PlayerListUI ET_Startup"), chat);
    EXPECT_EQ(Lines("grew by"), 0) << Matching("grew by");
}

INSTANTIATE_TEST_SUITE_P(Messages, PhaseScreens, ::testing::ValuesIn(cPhases));

// Ads leave the chat box and the player list unstarted, until the waiting screen's start report
// marks them started.
TEST_F(ScreenChange, WaitingAndAdsDoNotStartTheChatBoxAndPlayerList)
{
    Playing();
    Say({"start_ad 10000"});
    EXPECT_EQ(CurrentName(), "AdsUI");
    EXPECT_TRUE(trace.Contains("UIManager: Startup AdsUI"));
    EXPECT_EQ(screens.Count("ChatBoxUI ET_Startup"), 0);
    EXPECT_EQ(screens.Count("PlayerListUI ET_Startup"), 0);
    EXPECT_FALSE(ui->IsChatStarted());
    // The waiting screen asks for them itself: its start report marks them started.
    Post(ET_QuorCurrentState);
    // The current-state request makes the waiting screen, whose StartupDone then marks the chat as
    // started.
    Pass();
    ScreenDouble* waiting = screens.Live(eScreenWaiting);
    ASSERT_NE(waiting, nullptr);
    waiting->PostTo(ui, ET_StartupDone);
    Pass();
    EXPECT_TRUE(ui->IsChatStarted());
    Say({"start_game 5000 78 3"});
    EXPECT_TRUE(trace.Contains("UIManager: Shutdown AdsUI"));
    Say({"start_comp_round 30000 25000 1 QRM Sports"});
    // Once marked started, a later round does not start the chat box again.
    EXPECT_EQ(screens.Count("ChatBoxUI ET_Startup"), 0);
}

TEST_F(ScreenChange, TheWaitingScreenAnswersTheCurrentStateWhateverScreenIsUp)
{
    Playing();
    Say({"start_comp_round 30000 25000 1 QRM Sports"});
    // The composition round removed the waiting screen, so the request below has to make it again.
    ASSERT_EQ(screens.Live(eScreenWaiting), nullptr);
    Post(ET_QuorCurrentState);
    Pass();
    ASSERT_NE(screens.Live(eScreenWaiting), nullptr);
    EXPECT_TRUE(trace.Contains("WaitingToPlayUI: create"));
    // The waiting screen is made to answer, yet the composition screen stays current.
    EXPECT_EQ(CurrentName(), "CompositionUI");
    EXPECT_EQ(screens.Lines("WaitingToPlayUI ET_QuorCurrentState").size(), 2u);
}

TEST_F(ScreenChange, ASecondFaceoffVoteOnlyForwardsTheEvent)
{
    Playing();
    Say({"start_faceoff_voting_round 20000 15000 1 XYZ"});
    ASSERT_EQ(CurrentName(), "FaceoffVotingUI");
    screens.log.clear();
    // A second face-off voting message in the same state forwards the start event to the running
    // screen. It neither restarts the screen nor flushes any queue.
    Say({"start_faceoff_voting_round 20000 15000 2 ABC"});
    EXPECT_EQ(ui->GetUIState(), eUIFaceoffVote);
    EXPECT_EQ(screens.Count("FaceoffVotingUI ET_Shutdown"), 0);
    EXPECT_EQ(screens.Count("FaceoffVotingUI ET_Startup"), 0);
    EXPECT_EQ(screens.Lines("FaceoffVotingUI ET_QuorStartFaceoffVote").size(), 1u);
    EXPECT_TRUE(screens.Lines(" flush").empty());
}

TEST_F(ScreenChange, ScreensShownOverTheShowGoWhenTheyAreDoneAndReportToTheGameClient)
{
    struct Case
    {
        uint32_t request;
        UIScreenId screen;
        uint32_t done;
    };
    // Each request makes its screen, and its done event reaches the game client only after the
    // screen finishes.
    const Case cases[] = {
        {ET_PlayInstructions, eScreenInstructions, ET_InstructionsDone},
        {ET_PlayIntroduction, eScreenIntroduction, ET_IntroductionDone},
        {ET_PlaySponsorAd, eScreenSponsorAd, ET_PlaySponsorAdDone},
        {ET_PlayJovium, eScreenJovium, ET_PlayJoviumDone},
        {ET_ChooseGameRoom, eScreenRoomChooser, ET_ChooseGameRoomDone},
    };
    ASSERT_TRUE(StartUI());
    for (const Case& c : cases)
    {
        const char* name = UIManager::ScreenName(c.screen);
        SCOPED_TRACE(name);
        Post(c.request);
        Pass();
        // The chooser wants the mouse; the others play without it.
        EXPECT_EQ(xIsCursorVisible(), c.request == ET_ChooseGameRoom);
        ScreenDouble* screen = screens.Live(c.screen);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(trace.Contains(std::string(name) + ": create"));
        EXPECT_EQ(screens.Count(std::string(name) + " create"), 1);
        EXPECT_TRUE(screen->IsActive());
        // These screens are shown over the show, so the current screen stays empty.
        EXPECT_EQ(ui->GetCurrentScreen(), nullptr) << "shown over the show, not current";
        EXPECT_EQ(client->Count(c.done), 0);
        // Finishing deletes the screen and sends its done event to the client once.
        screen->Finish();
        Pass();
        EXPECT_EQ(screens.Live(c.screen), nullptr);
        EXPECT_EQ(screens.Count(std::string(name) + " delete"), 1);
        EXPECT_EQ(client->Count(c.done), 1);
    }
    EXPECT_EQ(screens.live[eScreenRoomChooser], nullptr);
    EXPECT_EQ(screens.live[eScreenSponsorAd], nullptr);
    // The fixed depths: 100 for the chat box, 20000 for ads and 30000 for the control panel.
    EXPECT_EQ(screens.Live(eScreenChatBox)->depth, 100);
    EXPECT_EQ(screens.Live(eScreenAds)->depth, 20000);
    EXPECT_EQ(screens.Live(eScreenControlPanel)->depth, 30000);
}

TEST_F(ScreenChange, TheSponsorAdStartsWithTheSkipPermissionAndTheChooserWithTheDispatchRecord)
{
    ASSERT_TRUE(StartUI());
    // The skip permission is posted first and reaches the sponsor ad's start as S1, after its two
    // texts.
    Post(ET_InstructionsAllowSkip);
    Event ad(ET_PlaySponsorAd);
    ad.SetParam(0, "ad.srf");
    ad.SetParam(1, "Our sponsor");
    Post(ad);
    Event choose(ET_ChooseGameRoom);
    const int record = 7;
    // The record is passed as a block of sizeof(int) bytes, which the log shows as D4.
    choose.SetParam(0, &record, static_cast<uint16_t>(sizeof record));
    Post(choose);
    Pass();
    EXPECT_EQ(screens.Count("SponsorAdUI ET_Startup T'ad.srf' T'Our sponsor' S1"), 1);
    EXPECT_EQ(screens.Count("ChooseGameRoomUI ET_Startup D4"), 1);
    // The sponsor ad sits one above the ads' 20000, and the chooser sits at 1000.
    EXPECT_EQ(screens.Live(eScreenSponsorAd)->depth, 20001);
    EXPECT_EQ(screens.Live(eScreenRoomChooser)->depth, 1000);
}

TEST_F(ScreenChange, AScreenThisBuildLacksIsPassedOverWithAWaitingLine)
{
    // These two screens are marked as missing, so they are never made.
    screens.missing[eScreenInstructions] = true;
    screens.missing[eScreenVoting] = true;
    Playing();
    EXPECT_TRUE(trace.Contains("UIManager: There is no VotingUI; going on without it."));
    Post(ET_PlayInstructions);
    Pass();
    EXPECT_TRUE(trace.Contains("UIManager: There is no InstructionsUI; going on without it."));
    // A missing instructions screen is reported done at once, so the client does not wait for it.
    EXPECT_EQ(client->Count(ET_InstructionsDone), 1) << "the game client's sequence goes on";
    Say({"start_voting_round 20000 15000 1"});
    // The state changes even though no screen can be current for it.
    EXPECT_EQ(ui->GetUIState(), eUIVoting);
    EXPECT_EQ(ui->GetCurrentScreen(), nullptr);
    Say({"start_comp_round 30000 25000 2 QRM Sports"});
    EXPECT_EQ(CurrentName(), "CompositionUI");
}

TEST_F(ScreenChange, TheControlPanelObeysItsDisableSwitchAndNewRoomClosesItOverTheChooser)
{
    ASSERT_TRUE(StartUI());
    Event disable(ET_ControlPanelDisable);
    disable.SetParam(0, int32_t{1});
    // With the switch at 1, a startup request for the panel is ignored.
    Post(disable);
    Post(ET_ControlPanelStartup);
    Pass();
    EXPECT_EQ(screens.Count("ControlPanelUI ET_Startup"), 0);
    disable.SetParam(0, int32_t{0});
    Post(disable);
    Post(ET_ControlPanelStartup);
    Pass();
    EXPECT_EQ(screens.Count("ControlPanelUI ET_Startup"), 1);

    Post(ET_ControlPanelNewRoom);
    Pass();
    // With no chooser up, New Room goes on to the game client.
    EXPECT_EQ(client->Count(ET_ControlPanelNewRoom), 1) << "without the chooser it goes to the game client";
    Post(ET_ChooseGameRoom);
    Pass();
    screens.log.clear();
    Post(ET_ControlPanelNewRoom);
    Pass();
    // With the chooser up, New Room shuts the panel down instead, and the client's count stays at
    // 1.
    EXPECT_EQ(client->Count(ET_ControlPanelNewRoom), 1);
    EXPECT_EQ(screens.Count("ControlPanelUI ET_Shutdown"), 1);
}

namespace
{
// A composition screen that is a plain handler (the screens that do not hold their parent's events).
class PlainCompositionFactory : public ScreenDoubleFactory
{
public:
    // Hands out a recording handler as the composition screen and keeps it for the test to
    // inspect.
    EventHandler* CreateComposition(EventHandler* pParent) override
    {
        return composition = new RecordingUser(pParent, "PlainComposition");
    }
    RecordingUser* composition = nullptr;
};
} // namespace

TEST_F(ScreenChange, FlushingAPlainScreenEmptiesItsQueueButKeepsTheStopItWasAskedFor)
{
    PlainCompositionFactory plain;
    // A separate manager built over this factory, deleted at the end of this case.
    ui = new UIManager(client, plain);
    ui->Initialize({80, 60, 720, 540});
    ASSERT_TRUE(StartUI());
    RecordingUser* composition = plain.composition;
    ASSERT_NE(composition, nullptr);
    // Three stale timers wait in the plain screen's queue.
    for (int i = 0; i < 3; ++i)
        ui->PostTo(composition, ET_Timer);
    Event start(ET_QuorStartComposition);
    ui->Handle(start);
    // Starting composition drops the queued events before the screen is started.
    EXPECT_EQ(composition->GetQueueCount(), 0u) << "stale events dropped";
    Pass();
    ASSERT_EQ(ui->GetCurrentScreen(), composition);

    // The change away from it asks it to stop; a flush before it answers keeps that request.
    Event voting(ET_QuorStartVoting);
    // Changing to voting posts a Shutdown to the current composition screen.
    ui->Handle(voting);
    Event change(ET_UIChangeState);
    ui->Handle(change);
    ui->PostTo(composition, ET_Timer);
    // A second flush drops the later timer but keeps the Shutdown, so the queue ends with that
    // single event.
    ui->Handle(start);
    Event queued;
    ASSERT_EQ(composition->GetQueueCount(), 1u);
    EXPECT_EQ(composition->Dequeue(&queued), static_cast<uint32_t>(ET_Shutdown));
    delete ui;
    ui = nullptr;
}

// One rule decides the cursor after every change, however many screens came before: the counter of
// shows and hides no longer drifts.
TEST_F(ScreenChange, TheCursorFollowsOneRulePerScreen)
{
    // A named action and whether the cursor must be visible after it.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    // Each helper returns a closure to run later, as one step of the show.
    auto say = [this](const char* message) { return [this, message] { Say({message}); }; };
    auto post = [this](uint32_t type) {
        return [this, type] {
            Post(type);
            Pass();
        };
    };
    auto finish = [this](UIScreenId id) {
        return [this, id] {
            // A failed ASSERT returns only from this closure, so the steps after it still run.
            ASSERT_NE(screens.Live(id), nullptr);
            screens.Live(id)->Finish();
            Pass();
        };
    };
    // One show, one step after another: each step's cursor holds whatever came before it.
    const std::vector<Step> steps = {
        {"composition", say("start_comp_round 30000 25000 1 QRM Sports"), true},
        {"voting", say("start_voting_round 20000 15000 1"), true},
        {"categories", say("start_categories 15000 10000 1 Winner"), true},
        {"composition again", say("start_comp_round 30000 25000 2 QRMS Sports"), true},
        {"instructions", post(ET_PlayInstructions), false},
        {"instructions done", finish(eScreenInstructions), true},
        {"instructions", post(ET_PlayInstructions), false},
        {"control panel", post(ET_ControlPanelStartup), true},
        {"control panel closed", finish(eScreenControlPanel), false},
        {"control panel again", post(ET_ControlPanelStartup), true},
        {"control panel closed again", finish(eScreenControlPanel), false},
        {"instructions done", finish(eScreenInstructions), true},
        {"introduction", post(ET_PlayIntroduction), false},
        {"introduction done", finish(eScreenIntroduction), true},
        {"sponsor ad", post(ET_PlaySponsorAd), false},
        {"sponsor ad done", finish(eScreenSponsorAd), true},
        {"room chooser", post(ET_ChooseGameRoom), true}};
    // The steps show the rule: round screens and the control panel show the cursor, and
    // instructions, the introduction and the sponsor ad hide it. Closing the panel hides it again
    // while instructions are still up, and finishing them brings it back.
    Playing();
    for (const Step& step : steps)
    {
        step.act();
        // Each step's expected cursor depends on every step before it, as one run of the show.
        EXPECT_EQ(xIsCursorVisible(), step.shown) << step.what;
    }
}
