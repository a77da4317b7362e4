// The show rig with the product's program: a scripted game goes through the real session into the UI
// manager, which switches states and waits for the screens this build lacks, with the screen doubles
// in their place it changes screens; nothing grows and nothing is left behind.
#include "ShowRig.h"
#include "GameClient/Client/GameClient.h"
#include "ScreenDoubles.h"
#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
const struct
{
    const char* message;
    int32_t state;
    const char* screen;
} cScript[] = {
    {"start_game 5000 77 3", eUIStarting, "StartingGameUI"},
    {"start_comp_round 30000 25000 1 QRM Sports", eUIComposition, "CompositionUI"},
    {"start_voting_round 20000 15000 1", eUIVoting, "VotingUI"},
    {"start_scores 10000 amy 3 bob 1", eUIVoting, "VotingUI"},
    {"start_categories 15000 10000 1 amy", eUICategories, "CategoriesUI"},
    {"start_ad 10000", eUIAds, "AdsUI"},
    {"start_faceoff faceoff_voter 5000 1 amy bob", eUIFaceoffSegue, "FaceoffSegueUI"},
    {"start_rules faceoff_voter 5000", eUIFaceoffVoteRules, "FaceoffRulesUI"},
    {"start_faceoff_comp_round 30000 25000 1 XYZ", eUIFaceoffComp, "CompositionUI"},
    {"start_faceoff_voting_round 20000 15000 1 XYZ", eUIFaceoffVote, "FaceoffVotingUI"},
    {"start_final_scores 5000 amy", eUIFinalScores, "FaceoffSummaryUI"},
};

int Count(TraceCapture& trace, const std::string& fragment)
{
    int n = 0;
    for (const std::string& line : trace.Texts())
        n += line.find(fragment) != std::string::npos;
    return n;
}

// The lines holding the fragment, to show beside a count that went wrong.
std::string Lines(TraceCapture& trace, const std::string& fragment)
{
    std::string out;
    for (const std::string& line : trace.Texts())
        if (line.find(fragment) != std::string::npos)
            out += line + "\n";
    return out;
}
} // namespace

TEST(ShowRig, TheProductShowFollowsAScriptedGameAndWaitsForItsScreens)
{
    ShowRig rig;
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    UIManager* ui = rig.UI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetUIState(), eUIWaiting);
    EXPECT_TRUE(rig.Trace().Contains("UIManager: Startup."));
    EXPECT_EQ(ui->NameOf(ui->GetCurrentScreen()), std::string("WaitingToPlayUI"));
    // The first game opens the readers of the music and art files for good (the resource service keeps
    // them), which the screen that first uses them shows as growth; a second game grows nothing.
    for (int game = 0; game < 2; ++game)
    {
        rig.Trace().Clear();
        for (const auto& step : cScript)
        {
            rig.Say(step.message);
            ASSERT_EQ(rig.Steps(4), 0) << step.message;
            EXPECT_EQ(ui->GetUIState(), step.state) << step.message;
            // The lines for the ZireZir go out as a connected client would send them; left queued, the
            // client's queue would grow under whichever screen is up.
            rig.TakeSentLines();
        }
    }
    // The screens this build has leave within their exit bounds; the final scores' screen stays.
    EXPECT_TRUE(rig.StepUntil(
        [&] { return ui->NameOf(ui->GetCurrentScreen()) == std::string("FaceoffSummaryUI"); }, 60));
    EXPECT_EQ(Count(rig.Trace(), "grew by"), 0) << Lines(rig.Trace(), "grew by");
    EXPECT_EQ(rig.Client()->GetState(), eClientPlaying);
    EXPECT_EQ(rig.Close(), 0) << "objects left behind";
}

TEST(ShowRig, WithScreensTheScriptedGameChangesScreensWithoutGrowthAndTheShowGoesCleanly)
{
    ScreenDoubleFactory screens;
    screens.exitPasses = 2;
    ShowRig::Options options;
    options.screens = &screens;
    ShowRig rig(options);
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    UIManager* ui = rig.UI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->NameOf(ui->GetCurrentScreen()), std::string("WaitingToPlayUI"));
    for (const auto& step : cScript)
    {
        rig.Say(step.message);
        ASSERT_EQ(rig.Steps(6), 0) << step.message;
        EXPECT_EQ(ui->GetUIState(), step.state) << step.message;
        EXPECT_EQ(ui->NameOf(ui->GetCurrentScreen()), std::string(step.screen)) << step.message;
    }
    EXPECT_EQ(Count(rig.Trace(), "Memory tracking: CompositionUI startup"), 2);
    EXPECT_EQ(Count(rig.Trace(), "grew by"), 0);
    // The game client deletes the show in the middle of play (as for New Room): nothing stays.
    EXPECT_EQ(rig.Close(), 0) << "objects left behind";
    for (ScreenDouble* screen : screens.live)
        EXPECT_EQ(screen, nullptr);
}

TEST(ShowRig, EscapeWhilePlayingOpensTheControlPanel)
{
    ScreenDoubleFactory screens;
    ShowRig::Options options;
    options.screens = &screens;
    ShowRig rig(options);
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    ASSERT_EQ(screens.Count("ControlPanelUI ET_Startup"), 0);
    rig.Key(SDLK_ESCAPE);
    ASSERT_TRUE(rig.StepUntil([&] { return screens.Count("ControlPanelUI ET_Startup") == 1; }, 20))
        << rig.Failure();
    EXPECT_EQ(rig.Client()->GetState(), eClientPlaying);
}

TEST(ShowRig, TheShowWithoutArtIsBlackAt800x600)
{
    ShowRig rig;
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    EXPECT_EQ(rig.Snapshot("show_rig_without_art_800x600"), "");
}

TEST(ShowRig, TheShowIsCentredInTheClientAreaOfEachSize)
{
    const struct
    {
        int width;
        int height;
        HandlerRect show;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {800, 600, {80, 60, 720, 540}},
        {1024, 768, {192, 144, 832, 624}},
    };
    for (const auto& c : cases)
    {
        ShowRig::Options options;
        options.width = c.width;
        options.height = c.height;
        ShowRig rig(options);
        ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
        ASSERT_NE(rig.UI(), nullptr);
        const HandlerRect bounds = rig.UI()->GetBounds();
        EXPECT_EQ(bounds.left, c.show.left) << c.width;
        EXPECT_EQ(bounds.top, c.show.top) << c.width;
        EXPECT_EQ(bounds.right, c.show.right) << c.width;
        EXPECT_EQ(bounds.bottom, c.show.bottom) << c.width;
        EXPECT_EQ(rig.Close(), 0);
    }
}
