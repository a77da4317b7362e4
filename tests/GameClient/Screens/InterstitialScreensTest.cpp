// The screens around play in the whole program's show: the splash, the introduction and the starting
// countdown open on the UI manager's request and close by a key, by themselves or by the game moving on.
#include "GameClient/Screens/InstructionsUI.h"
#include "GameClient/Screens/IntroductionUI.h"
#include "GameClient/Screens/StartingGameUI.h"
#include "GameClient/UI/TimerControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
std::unique_ptr<ShowRig> OpenShow()
{
    ShowRig::Options options;
    options.skeletonArt = true;
    auto rig = std::make_unique<ShowRig>(options);
    EXPECT_TRUE(rig->StartPlaying()) << rig->Failure();
    return rig;
}

bool IsUp(ShowRig& rig, UIScreenId id)
{
    const EventHandler* screen = rig.UI()->GetScreen(id);
    return screen && screen->IsActive();
}
} // namespace

TEST(InterstitialScreens, TheSplashEndsWithTheSpaceBarButNotWithAnotherKey)
{
    auto rig = OpenShow();
    rig->UI()->Post(Event(ET_PlayJovium));
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenJovium); }, 10));
    rig->Type("a");
    ASSERT_EQ(rig->Steps(3), 0);
    EXPECT_TRUE(IsUp(*rig, eScreenJovium)) << "a key other than Space closed the splash";
    rig->Type(" ");
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetScreen(eScreenJovium) == nullptr; }, 10));
    EXPECT_TRUE(rig->Trace().Contains("JoviumUI: Shutdown done"));
    EXPECT_EQ(rig->Close(), 0);
}

TEST(InterstitialScreens, TheSplashEndsWhenItsAnimationEnds)
{
    auto rig = OpenShow();
    rig->UI()->Post(Event(ET_PlayJovium));
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenJovium); }, 10));
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetScreen(eScreenJovium) == nullptr; }, 80));
    EXPECT_EQ(rig->Close(), 0);
}

TEST(InterstitialScreens, AnyKeyEndsTheIntroduction)
{
    auto rig = OpenShow();
    rig->UI()->Post(Event(ET_PlayIntroduction));
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenIntroduction); }, 10));
    EXPECT_TRUE(rig->Trace().Contains("IntroductionUI: Startup"));
    rig->Type("b");
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetScreen(eScreenIntroduction) == nullptr; }, 10));
    EXPECT_TRUE(rig->Trace().Contains("IntroductionUI: Shutdown."));
    EXPECT_EQ(rig->Close(), 0);
}

TEST(InterstitialScreens, TheIntroductionEndsWithItsMusic)
{
    // The music belongs to the game client's background master; its start and end must reach the screen.
    // Without music files the sections play as instant sounds: start and end at once.
    auto rig = OpenShow();
    rig->UI()->Post(Event(ET_PlayIntroduction));
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenIntroduction); }, 10));
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetScreen(eScreenIntroduction) == nullptr; }, 60))
        << "the introduction never heard its music end";
    EXPECT_TRUE(rig->Trace().Contains("IntroductionUI: Shutdown."));
    EXPECT_EQ(rig->Close(), 0);
}

TEST(InterstitialScreens, TheStartingCountdownRunsUntilTheFirstRound)
{
    auto rig = OpenShow();
    rig->Say("start_game 5000 77 3");
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenStarting); }, 30));
    auto* starting = dynamic_cast<StartingGameUI*>(rig->UI()->GetScreen(eScreenStarting));
    ASSERT_NE(starting, nullptr);
    ASSERT_TRUE(rig->StepUntil([&] { return starting->GetTimer()->IsCounting(); }, 30));
    rig->Say("start_comp_round 30000 25000 1 QRM Sports");
    ASSERT_TRUE(rig->StepUntil([&] { return !starting->IsActive(); }, 30));
    EXPECT_TRUE(rig->Trace().Contains("StartingGameUI: Shutdown."));
    EXPECT_EQ(rig->UI()->GetUIState(), eUIComposition);
    EXPECT_EQ(rig->Close(), 0);
}

TEST(InterstitialScreens, TheInstructionsSkipOnlyOnceSkippingIsAllowed)
{
    auto rig = OpenShow();
    rig->UI()->Post(Event(ET_PlayInstructions));
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenInstructions); }, 10));
    auto* instructions = dynamic_cast<InstructionsUI*>(rig->UI()->GetScreen(eScreenInstructions));
    ASSERT_NE(instructions, nullptr);
    // The speech is silent here and moves on by itself, so the keys go in at once, between two passes.
    Event space(ET_Key);
    space.SetParam(0, int16_t{32});
    instructions->Handle(space);
    EXPECT_FALSE(instructions->IsSkipping()) << "skipped before skipping was allowed";
    Event allow(ET_InstructionsAllowSkip);
    instructions->Handle(allow);
    EXPECT_TRUE(instructions->IsSkipAllowed());
    instructions->Handle(space);
    EXPECT_TRUE(instructions->IsSkipping());
    EXPECT_TRUE(rig->Trace().Contains("InstructionsUI: Key press received = ' '."));
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetScreen(eScreenInstructions) == nullptr; }, 40));
    EXPECT_TRUE(rig->Trace().Contains("InstructionsUI: Shutdown."));
    EXPECT_EQ(rig->Close(), 0);
}

TEST(InterstitialScreens, TheInstructionsEndByThemselvesAfterTheirLastExplanation)
{
    auto rig = OpenShow();
    rig->UI()->Post(Event(ET_PlayInstructions));
    ASSERT_TRUE(rig->StepUntil([&] { return IsUp(*rig, eScreenInstructions); }, 10));
    // Without recordings the host's parts start and end at once: the speech runs through to its end.
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetScreen(eScreenInstructions) == nullptr; }, 40));
    EXPECT_FALSE(rig->Trace().Contains("is NOT TRUE"));
    EXPECT_EQ(rig->Close(), 0);
}

// The title comes once, a moment after the music starts, and the screen reports its start once.
TEST(InterstitialScreens, TheIntroductionsTitleComesOnce)
{
    ShowRig::Options options;
    options.skeletonArt = true;
    options.recordings = {{3400, 20000}};
    ShowRig rig(options);
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    rig.UI()->Post(Event(ET_PlayIntroduction));
    ASSERT_TRUE(rig.StepUntil([&] { return IsUp(rig, eScreenIntroduction); }, 10));
    rig.Steps(static_cast<int>(10 * IntroductionUI::cTitleDelayMs / ShowRig::cFrameMs));
    ASSERT_TRUE(IsUp(rig, eScreenIntroduction)) << "the music ended early";
    int titles = 0;
    for (const std::string& line : rig.Trace().Texts())
        titles += line.find("IntroductionUI: Title") != std::string::npos;
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(rig.Close(), 0);
}
