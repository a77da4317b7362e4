// The face-off results through the whole show: the table from the game's record, the winner (or a tie)
// highlighted after the reveal, the outcome reported, and the exit.
#include "GameClient/Screens/FaceoffSummaryUI.h"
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
} // namespace

TEST(FaceoffSummary, TheTableShowsTheRecordAndTheWinnerOrATie)
{
    const struct
    {
        const char* first;  // list item of player 0: nickname, answer, votes, total
        const char* second; // player 1
        int winner;
        const char* snapshot;
    } cases[] = {
        {"amy apple 3 3", "bob banana 1 1", 0, "faceoff_summary"},
        {"amy apple 2 2", "bob banana 2 2", FaceoffSummaryUI::cNoWinner, nullptr},
    };
    for (const auto& c : cases)
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        ShowRig rig(options);
        ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
        for (const char* line : {"player add amy 0 AmyB", "player add bob 0 BobC", "start_game 5000 77 3",
                                 "start_faceoff faceoff_voter 5000 1 amy bob"})
            rig.Say(line);
        rig.Steps(6);
        rig.Say("start_faceoff_summary 1 ABC amy");
        rig.Say("start_list faceoff_summary 2");
        rig.Say(std::string("list_item faceoff_summary 0 ") + c.first);
        rig.Say(std::string("list_item faceoff_summary 1 ") + c.second);
        rig.Say("end_list faceoff_summary");
        rig.Steps(4);
        rig.Say("start_final_scores 8000 amy");
        FaceoffSummaryUI* screen = nullptr;
        ASSERT_TRUE(rig.StepUntil(
            [&] {
                screen = dynamic_cast<FaceoffSummaryUI*>(rig.UI()->GetCurrentScreen());
                return screen && screen->IsRevealed();
            },
            120))
            << c.first;
        EXPECT_EQ(screen->GetWinner(), c.winner) << c.first;
        // A voter, not one of the two.
        EXPECT_EQ(screen->GetOutcome(), 1);
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotTitle), "Face-Off Results");
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotName), "AmyB");
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotName + 1), "BobC");
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotAcronym), "ABC");
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotAnswer), "apple");
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotAnswer + 3), "banana");
        EXPECT_EQ(SlotText(FaceoffSummaryUI::eSlotAnswer + 1), "");
        rig.Steps(4);
        if (c.snapshot)
        {
            EXPECT_EQ(rig.Snapshot(c.snapshot), "");
        }
        rig.Say("start_waiting 5000");
        rig.Steps(20);
        EXPECT_FALSE(rig.Trace().Contains("Assertion Failed"));
        EXPECT_EQ(rig.Close(), 0) << "objects left behind";
    }
}
