// The face-off vote through the whole show: the two answers in random order, "1" always the answer shown
// first, the count into the totals with equal counts both lit, the winner or a tie, a new round that
// hurries the last one's end, and list items for players the face-off does not have.
#include "GameClient/Screens/FaceoffVotingUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/UIManager.h"
#include "RecordingScreen.h"
#include "RecordingScreenFactory.h"
#include "ShowRig.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Reads one text-strip slot into a 600-byte buffer. Without text strips the result stays the empty
// string the buffer starts as.
std::string SlotText(int slot)
{
    char buffer[600] = "";
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->GetText(slot, buffer, sizeof buffer);
    return buffer;
}

// Each test calls Start for a fresh rig, so a test that loops over cases must close and reset the
// rig itself before starting again. Every Round refreshes the screen pointer.
class FaceoffVote : public ::testing::Test
{
protected:
    // Plays up to the vote of a face-off round with both answers; settle: frames before the round.
    void Start(int settle = 0, int round = 1)
    {
        ShowRig::Options options;
        options.skeletonArt = true;
        // The rig makes its screens through the fixture's recording factory. That is how
        // screens.chat collects the chat lines the tests compare.
        options.screens = &screens;
        rig = std::make_unique<ShowRig>(options);
        ASSERT_TRUE(rig->StartPlaying()) << rig->Failure();
        rig->Say("player add amy 0 AmyB");
        rig->Say("player add bob 0 BobC");
        // The settle frames only delay the face-off's start; the first test relies on this to get
        // both display orders.
        rig->Steps(4 + settle);
        rig->Say("start_faceoff faceoff_voter 6000 0 amy bob");
        rig->Steps(10);
        Round(round, "ABC");
    }

    void Round(int round, const char* acronym)
    {
        // For round 1 and acronym ABC this says "start_faceoff_voting_round 30000 25000 1 ABC".
        // The quotes in the items keep each answer's spaces in one field.
        rig->Say("start_faceoff_voting_round 30000 25000 " + std::to_string(round) + " " + acronym);
        rig->Say("start_list answer 2");
        rig->Say("list_item answer 0 amy \"apple bread cake\"");
        rig->Say("list_item answer 1 bob \"big brown cow\"");
        rig->Say("end_list answer");
        // Waits up to 300 steps for a FaceoffVotingUI that accepts votes, and leaves it in screen
        // for the tests.
        ASSERT_TRUE(rig->StepUntil(
            [&] {
                screen = dynamic_cast<FaceoffVotingUI*>(rig->UI()->GetCurrentScreen());
                return screen && screen->CanVote();
            },
            300))
            << "the vote did not open";
        // Throws away everything sent so far, so SentVotes later sees only what the vote itself
        // sent.
        rig->TakeSentLines();
    }

    // The scores of the round: the vote counts, then (for the last round) the face-off scores.
    void Scores(int amyVotes, int bobVotes, int amyScore = -1, int bobScore = -1)
    {
        // Each vote_count item carries the nickname, the votes and a trailing 1. A negative
        // amyScore, the default, skips the faceoff_score list, which only the last round sends.
        rig->Say("start_face_scores 20000 x");
        rig->Say("start_list vote_count 2");
        rig->Say("list_item vote_count 0 amy " + std::to_string(amyVotes) + " 1");
        rig->Say("list_item vote_count 1 bob " + std::to_string(bobVotes) + " 1");
        rig->Say("end_list vote_count");
        if (amyScore >= 0)
        {
            rig->Say("start_list faceoff_score 2");
            rig->Say("list_item faceoff_score 0 amy " + std::to_string(amyScore));
            rig->Say("list_item faceoff_score 1 bob " + std::to_string(bobScore));
            rig->Say("end_list faceoff_score");
        }
    }

    void ChatCommand(const std::string& argument)
    {
        // Posts what a typed chat command would: parameter 0 is 1 and parameter 1 is the text. The
        // four steps let the screen answer in chat and send its vote.
        Event command(ET_ChatCommand);
        command.SetParam(0, static_cast<int32_t>(1));
        command.SetParam(1, argument.c_str());
        rig->UI()->Post(command);
        rig->Steps(4);
    }

    std::vector<std::string> SentVotes()
    {
        std::vector<std::string> out;
        // Taking the lines empties the rig's record, so a second call returns only votes sent
        // since the first.
        for (const std::string& line : rig->TakeSentLines())
            if (line.find("response vote") != std::string::npos)
                out.push_back(line);
        return out;
    }

    // QUOR_DUMP_TRACE=1 shows the trace of a failed test.
    void TearDown() override { DumpOnFailure(); }
    // Prints the whole trace only when the test has failed and QUOR_DUMP_TRACE is set. The looping
    // tests call it before resetting each rig, since TearDown sees only the last one.
    void DumpOnFailure()
    {
        if (rig && HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
            for (const std::string& line : rig->Trace().Texts())
                std::printf("%s\n", line.c_str());
    }

    // Declared before rig, so it is destroyed after it; the rig was handed a pointer to this
    // factory.
    RecordingScreenFactory screens;
    std::unique_ptr<ShowRig> rig;
    FaceoffVotingUI* screen = nullptr;
};
} // namespace

TEST_F(FaceoffVote, OneIsAlwaysTheAnswerShownFirstWhoeverWroteIt)
{
    // Different start times draw different orders; both orders come up among these.
    bool seen[2] = {false, false};
    // At most six starts, settle 0 to 5, stopping as soon as both orders have appeared.
    for (int settle = 0; settle < 6 && !(seen[0] && seen[1]); ++settle)
    {
        SCOPED_TRACE(settle);
        Start(settle);
        const bool swapped = screen->IsSwapped();
        seen[swapped ? 1 : 0] = true;
        const std::string first = swapped ? "bob" : "amy";
        EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotAnswer), swapped ? "big brown cow" : "apple bread cake");
        EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotName), swapped ? "BobC" : "AmyB");
        ChatCommand("1");
        // Sent lines carry the ZireZir prefix; on an unswapped board the vote reads "ZireZir:
        // response vote amy 1".
        EXPECT_EQ(SentVotes(), std::vector<std::string>{"ZireZir: response vote " + first + " 1"});
        EXPECT_EQ(screens.chat->lines, std::vector<std::string>{"Vote was accepted"});
        screens.chat->lines.clear();
        // A number past the two answers and a non-number are each refused with a chat line, and no
        // vote goes out for either.
        for (const auto& c :
             {std::make_pair("3", "Sorry, '3' is invalid."), std::make_pair("x", "Sorry, 'x' is invalid.")})
        {
            ChatCommand(c.first);
            EXPECT_EQ(screens.chat->lines, std::vector<std::string>{c.second});
            screens.chat->lines.clear();
        }
        EXPECT_TRUE(SentVotes().empty());
        DumpOnFailure();
        rig->Close();
        rig.reset();
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "only one order came up";
}

TEST_F(FaceoffVote, EqualCountsLightBothPanelsAndTheCountsMoveIntoTheTotals)
{
    Start();
    Scores(3, 3);
    ASSERT_TRUE(rig->StepUntil([&] { return screen->GetState() == FaceoffVotingUI::ePause; }, 200));
    EXPECT_TRUE(screen->IsHighlighted(0));
    EXPECT_TRUE(screen->IsHighlighted(1));
    EXPECT_EQ(screen->GetShownCount(0), 3);
    EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotCount), "3");
    rig->Steps(3);
    EXPECT_EQ(rig->Snapshot("faceoff_count"), "");
    // In round 1 each total ends equal to its round's count, 3.
    ASSERT_TRUE(rig->StepUntil([&] { return screen->GetState() == FaceoffVotingUI::eInactive; }, 200));
    EXPECT_EQ(screen->GetTotal(0), 3);
    EXPECT_EQ(screen->GetTotal(1), 3);
    EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotTotal), "3");
}

TEST_F(FaceoffVote, TheLastRoundShowsTheWinnerOrATie)
{
    const struct
    {
        // The winner follows these face-off scores, not the vote counts: both cases vote 2 to 1,
        // yet 5 to 5 gives the tie.
        int amy, bob;
        const char* name;
        const char* word;
    } cases[] = {{7, 4, "AmyB", "Wins!"}, {5, 5, "Tie", "Game!"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Round 3 here plays the last round, so Scores also sends the face-off scores.
        Start(0, 3);
        Scores(2, 1, c.amy, c.bob);
        ASSERT_TRUE(
            rig->StepUntil([&] { return SlotText(FaceoffVotingUI::eSlotWinnerWord) == c.word; }, 300));
        EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotWinnerName), c.name);
        EXPECT_TRUE(rig->Trace().Contains("FaceoffVotingUI: Show winner"));
        if (c.amy == 7)
        {
            rig->Steps(3);
            EXPECT_EQ(rig->Snapshot("faceoff_winner"), "");
        }
        // The final scores end the screen, hurried.
        rig->Say("start_final_scores 20000 x");
        ASSERT_TRUE(rig->StepUntil(
            [&] { return rig->Trace().Contains("Memory tracking: FaceoffVotingUI shutdown"); }, 100));
        DumpOnFailure();
        rig->Close();
        rig.reset();
    }
}

TEST_F(FaceoffVote, ANewRoundDuringTheCountRunsItFourTimesFaster)
{
    Start();
    Scores(12, 9);
    // Waits until the first count shows at least 2 of its 12, so the count is still running when
    // the next round arrives.
    ASSERT_TRUE(rig->StepUntil([&] { return screen->GetShownCount(0) >= 2; }, 100));
    EXPECT_EQ(screen->GetState(), FaceoffVotingUI::eCounting);
    EXPECT_EQ(screen->GetStepMs(), 150u);
    rig->Say("start_faceoff_comp_round 30000 25000 2 DEF");
    rig->Say("start_faceoff_voting_round 30000 25000 2 DEF");
    ASSERT_TRUE(
        rig->StepUntil([&] { return rig->Trace().Contains("FaceoffVotingUI: SpeedupEndOfRound"); }, 60));
    // The step time is divided by four: 150 ms becomes 37 ms in unsigned integer division.
    EXPECT_EQ(screen->GetStepMs(), 150u / 4);
}

TEST_F(FaceoffVote, ItemsForAPlayerOtherThanTheTwoAreIgnoredWithATraceLine)
{
    Start();
    // Each item has index 2, past the face-off's two players; the trace line names the item number
    // for each kind of list.
    const struct
    {
        const char* item;
        const char* trace;
    } cases[] = {
        {"list_item answer 2 amy \"odd one\"", "FaceoffVotingUI: ignored list 1 item #2"},
        {"list_item vote_count 2 amy 9 1", "FaceoffVotingUI: ignored list 5 item #2"},
        {"list_item faceoff_score 2 amy 9", "FaceoffVotingUI: ignored list 6 item #2"},
    };
    for (const auto& c : cases)
    {
        rig->Say(c.item);
        rig->Steps(3);
        EXPECT_TRUE(rig->Trace().Contains(c.trace)) << c.item;
    }
    EXPECT_EQ(screen->GetAnswer(0), "apple bread cake");
    EXPECT_EQ(screen->GetVotes(0), 0);
    EXPECT_TRUE(screen->CanVote());
    EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
}

// The voting screen goes between rounds (the composition screen comes between them); the totals and the
// panels' entrance belong to the whole face-off.
TEST_F(FaceoffVote, TheTotalsRunOnAcrossRoundsAndThePanelsComeInOnce)
{
    // Round 1 counts 3 to 1 and round 2 counts 2 to 2, so the totals reach 3 + 2 = 5 for amy and 1
    // + 2 = 3 for bob.
    Start();
    Scores(3, 1);
    ASSERT_TRUE(rig->StepUntil([&] { return screen->GetState() == FaceoffVotingUI::eInactive; }, 200));
    rig->Say("start_faceoff_comp_round 30000 25000 2 DEF");
    ASSERT_TRUE(rig->StepUntil([&] { return rig->UI()->GetUIState() == eUIFaceoffComp; }, 60));
    rig->Steps(20);
    Round(2, "DEF");
    Scores(2, 2);
    ASSERT_TRUE(rig->StepUntil([&] { return screen->GetState() == FaceoffVotingUI::eInactive; }, 200));
    EXPECT_EQ(screen->GetTotal(0), 5);
    EXPECT_EQ(screen->GetTotal(1), 3);
    // The first total slot belongs to the answer shown first. A swapped board shows bob's 3 there
    // and amy's 5 in the slot four further on.
    const std::string first = screen->IsSwapped() ? "3" : "5";
    const std::string second = screen->IsSwapped() ? "5" : "3";
    EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotTotal), first);
    EXPECT_EQ(SlotText(FaceoffVotingUI::eSlotTotal + 4), second);
    // Counts the panels' entrance lines over both rounds. One means the second round kept the
    // panels already in.
    int entrances = 0;
    for (const std::string& line : rig->Trace().Texts())
        entrances += line.find("FaceoffVotingUI: Startup total 1") != std::string::npos;
    EXPECT_EQ(entrances, 1);
}
