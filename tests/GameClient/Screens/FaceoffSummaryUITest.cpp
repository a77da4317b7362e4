// The face-off results through the whole show: the table from the game's record, the winner (or a tie)
// highlighted after the reveal, the outcome reported, and the exit.
#include "GameClient/Screens/FaceoffSummaryUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/TimerControl.h"
#include "GameClient/UI/UIManager.h"
#include "ShowRig.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::string SlotText(int slot)
{
    char buffer[600] = "";
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->GetText(slot, buffer, sizeof buffer);
    return buffer;
}

// A face-off of one round that amy won, 3 votes to 1, up to its results table.
void SayOneRoundSummary(ShowRig& rig)
{
    for (const char* line : {"player add amy 0 AmyB", "player add bob 0 BobC", "start_game 5000 77 3",
                             "start_faceoff faceoff_voter 5000 1 amy bob", "start_faceoff_summary 1 ABC amy",
                             "start_list faceoff_summary 2", "list_item faceoff_summary 0 amy apple 3 3",
                             "list_item faceoff_summary 1 bob banana 1 1", "end_list faceoff_summary"})
        rig.Say(line);
    rig.Steps(6);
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

// The summary starts its countdown at once but sets it only after the reveal: until then it shows no
// digits, not what the last round's timer left.
TEST(FaceoffSummary, TheCountdownShowsNoDigitsBeforeItIsSet)
{
    ShowRig::Options options;
    options.skeletonArt = true;
    ShowRig rig(options);
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    SayOneRoundSummary(rig);
    TextStrip* text = AnimateService::GetTextStrips();
    const int digits = text->FindSlot(TimerControl::cDigitsBox);
    ASSERT_GE(digits, 0);
    text->SetText(digits, "07");
    rig.Say("start_final_scores 8000 amy");
    int checked = 0;
    ASSERT_TRUE(rig.StepUntil(
        [&] {
            auto* screen = dynamic_cast<FaceoffSummaryUI*>(rig.UI()->GetCurrentScreen());
            if (!screen || screen->IsRevealed())
                return screen != nullptr;
            if (screen->GetTimer()->IsActive() && !screen->GetTimer()->IsFilling())
            {
                ++checked;
                EXPECT_EQ(SlotText(digits), "");
            }
            return false;
        },
        120));
    EXPECT_GT(checked, 0);
    EXPECT_EQ(rig.Close(), 0);
}

// The close takes the table down the way it came: the winner's highlight first, then the cells, the rows
// and the title, each channel once.
TEST(FaceoffSummary, TheTableClosesChannelByChannelInTheReverseOrder)
{
    ShowRig::Options options;
    options.skeletonArt = true;
    ShowRig rig(options);
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    SayOneRoundSummary(rig);
    rig.Say("start_final_scores 8000 amy");
    ASSERT_TRUE(rig.StepUntil(
        [&] {
            auto* screen = dynamic_cast<FaceoffSummaryUI*>(rig.UI()->GetCurrentScreen());
            return screen && screen->IsRevealed();
        },
        120));
    rig.Trace().Clear();
    rig.Say("start_game 5000 78 3");
    ASSERT_TRUE(rig.StepUntil(
        [&] { return rig.Trace().Contains("Memory tracking: FaceoffSummaryUI shutdown"); }, 100));
    std::vector<int> closed;
    for (const std::string& line : rig.Trace().Texts())
        if (line.rfind("FaceoffSummaryUI: Close channel ", 0) == 0)
            closed.push_back(std::stoi(line.substr(32)));
    // Revealed: the title (0), rows 1-10 and 17, round 1's two cells (11, 12), amy's highlight (1).
    EXPECT_EQ(closed, (std::vector<int>{1, 12, 11, 17, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0}));
    EXPECT_FALSE(rig.Trace().Contains("Assertion Failed"));
    EXPECT_EQ(rig.Close(), 0);
}
