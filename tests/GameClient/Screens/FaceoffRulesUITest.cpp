// The face-off rules through the whole show: the players' and the voters' rules with their phrases, the
// screen made and deleted for each, and a rules type the screen does not know.
#include "GameClient/Screens/FaceoffRulesUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string SlotText(int slot)
{
    char buffer[600] = "";
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->GetText(slot, buffer, sizeof buffer);
    return buffer;
}

// Counts every startup line in the whole trace, so the count rises by one each time a
// FaceoffRulesUI is made. This lets a test tell a new screen from an earlier one that is still
// current.
int StartCount(ShowRig& rig)
{
    int n = 0;
    for (const std::string& line : rig.Trace().Texts())
        n += line.find("Memory tracking: FaceoffRulesUI startup") != std::string::npos;
    return n;
}

ShowRig::Options WithArt()
{
    ShowRig::Options options;
    options.skeletonArt = true;
    return options;
}
} // namespace

TEST(FaceoffRules, PlayersThenVotersEachGetTheirRulesAndPhraseAndTheScreenGoesLeavingNothing)
{
    ShowRig rig(WithArt());
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    // The face-off starts first, and the two rules messages follow it.
    rig.Say("start_faceoff faceoff_player 5000 1 amy bob");
    rig.Steps(4);
    const struct
    {
        const char* message;
        int32_t state;
        const char* rules;
        int32_t phrase;
    } cases[] = {
        {"start_rules faceoff_player 8000", eUIFaceoffCompRules, "Face-off Player Rules",
         FaceoffRulesUI::cPhrasePlayers},
        {"start_rules faceoff_voter 8000", eUIFaceoffVoteRules, "Face-off Voter Rules",
         FaceoffRulesUI::cPhraseVoters},
    };
    int starts = 0;
    for (const auto& c : cases)
    {
        rig.Say(c.message);
        // Each rules phase makes the screen anew (the earlier one is deleted once it has gone).
        ++starts;
        FaceoffRulesUI* screen = nullptr;
        ASSERT_TRUE(rig.StepUntil(
            [&] {
                screen = dynamic_cast<FaceoffRulesUI*>(rig.UI()->GetCurrentScreen());
                return screen && screen->IsActive() && StartCount(rig) == starts;
            },
            60))
            << c.message;
        EXPECT_EQ(rig.UI()->GetUIState(), c.state);
        EXPECT_EQ(SlotText(FaceoffRulesUI::eSlotTitle), "Face-Off Instructions");
        EXPECT_EQ(SlotText(FaceoffRulesUI::eSlotRules), c.rules);
        // Neither rules type puts anything in the line slot.
        EXPECT_EQ(SlotText(FaceoffRulesUI::eSlotLine), "");
        EXPECT_EQ(screen->GetPhrase(), c.phrase);
        rig.Steps(10);
    }
    EXPECT_EQ(rig.Snapshot("faceoff_voter_rules"), "");
    rig.Say("start_faceoff_voting_round 20000 15000 1 XYZ");
    // The face-off voting round ends the rules screen. The test waits up to 60 steps for its
    // shutdown line.
    ASSERT_TRUE(
        rig.StepUntil([&] { return rig.Trace().Contains("Memory tracking: FaceoffRulesUI shutdown"); }, 60));
    EXPECT_FALSE(rig.Trace().Contains("Assertion Failed"));
    EXPECT_EQ(rig.Close(), 0);
}

TEST(FaceoffRules, AnUnknownRulesTypeIsReportedAndShowsNoRules)
{
    ShowRig rig(WithArt());
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    // The screen is built directly instead of through a message. Parameter 0 of 2 is the rules
    // type that the test name calls unknown. The test deletes the screen itself after five steps.
    auto* rules = new FaceoffRulesUI(rig.UI());
    Event start(ET_Startup);
    start.SetParam(0, static_cast<int32_t>(2));
    rules->Handle(start);
    EXPECT_TRUE(rig.Trace().Contains("ERROR: Bad Face-off rules type."));
    EXPECT_EQ(SlotText(FaceoffRulesUI::eSlotRules), "");
    // With no known type, the phrase stays 0.
    EXPECT_EQ(rules->GetPhrase(), 0);
    rig.Steps(5);
    delete rules;
}
