// A whole game as the ZireZir scripts it, through the product's screens with their art: a regular round
// (composition, voting with a vote, scores, categories) and a face-off to the final scores. Every screen
// comes up in order and goes, the vote goes out word for word, and nothing asserts.
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/UI/UIManager.h"
#include "RecordingScreenFactory.h"
#include "ShowRig.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Step
{
    std::vector<std::string> messages;
    const char* screen; // the screen current after them
};

const Step cGame[] = {
    {{"start_comp_round 20000 15000 1 ABC Sports"}, "CompositionUI"},
    {{"start_voting_round 20000 15000 1", "start_list answer 2",
      "list_item answer 0 amy \"apple bread cake\"", "list_item answer 1 bob \"big brown cow\"",
      "end_list answer"},
     "VotingUI"},
    {{"start_scores 10000 amy 3 bob 1", "start_list vote_count 2", "list_item vote_count 0 amy 1 1",
      "list_item vote_count 1 bob 1 1", "end_list vote_count"},
     "VotingUI"},
    {{"start_categories 15000 10000 1 amy", "start_list category 4", "list_item category 0 Sports",
      "list_item category 1 Science", "list_item category 2 Movies", "list_item category 3 Food",
      "end_list category"},
     "CategoriesUI"},
    {{"start_faceoff faceoff_voter 5000 1 amy bob"}, "FaceoffSegueUI"},
    {{"start_rules faceoff_voter 5000"}, "FaceoffRulesUI"},
    {{"start_faceoff_comp_round 30000 25000 1 XYZ"}, "CompositionUI"},
    {{"start_faceoff_voting_round 20000 15000 1 XYZ", "start_list answer 2",
      "list_item answer 0 amy \"xenon yak zoo\"", "list_item answer 1 bob \"xray yellow zebra\"",
      "end_list answer"},
     "FaceoffVotingUI"},
    {{"start_face_scores 10000 x", "start_list vote_count 2", "list_item vote_count 0 amy 2 1",
      "list_item vote_count 1 bob 1 1", "end_list vote_count", "start_list faceoff_score 2",
      "list_item faceoff_score 0 amy 2", "list_item faceoff_score 1 bob 1", "end_list faceoff_score"},
     "FaceoffVotingUI"},
    {{"start_final_scores 5000 amy"}, "FaceoffSummaryUI"},
};
} // namespace

TEST(ScriptedGame, ARegularRoundAndAFaceoffShowEveryScreenInOrderWithoutAnAssertion)
{
    RecordingScreenFactory screens;
    ShowRig::Options options;
    options.skeletonArt = true;
    options.screens = &screens;
    ShowRig rig(options);
    ASSERT_TRUE(rig.StartPlaying()) << rig.Failure();
    rig.Say("player add amy 0 AmyB");
    rig.Say("player add bob 0 BobC");
    rig.Steps(4);
    rig.TakeSentLines();
    UIManager* ui = rig.UI();
    std::vector<std::string> sent;
    for (const Step& step : cGame)
    {
        for (const std::string& message : step.messages)
            rig.Say(message);
        ASSERT_TRUE(rig.StepUntil(
            [&] { return ui->NameOf(ui->GetCurrentScreen()) == std::string(step.screen); }, 200))
            << step.messages.front();
        rig.Steps(40);
        if (std::string(step.screen) == "VotingUI" && step.messages.size() == 5 &&
            step.messages.front().rfind("start_voting_round", 0) == 0)
        {
            // The vote opens after the countdown's first second; then a vote for amy's answer by click on
            // whichever slot it landed on is the same as the command for its number.
            Event command(ET_ChatCommand);
            command.SetParam(0, static_cast<int32_t>(1));
            command.SetParam(1, "1");
            ui->Post(command);
            rig.Steps(6);
        }
        for (const std::string& line : rig.TakeSentLines())
            sent.push_back(line);
    }
    // The screens in the order they came up, and each of the earlier ones gone.
    std::vector<std::string> started;
    for (const std::string& line : rig.Trace().Texts())
        if (line.rfind("Memory tracking: ", 0) == 0 && line.find(" startup,") != std::string::npos)
            started.push_back(line.substr(17, line.find(' ', 17) - 17));
    const std::vector<std::string> order = {"WaitingToPlayUI", "CompositionUI",   "VotingUI",
                                            "CategoriesUI",    "FaceoffSegueUI",  "FaceoffRulesUI",
                                            "CompositionUI",   "FaceoffVotingUI", "FaceoffSummaryUI"};
    auto from = std::find(started.begin(), started.end(), "CompositionUI");
    ASSERT_NE(from, started.end());
    EXPECT_EQ(std::vector<std::string>(from - 1, started.end()), order);
    for (const char* name :
         {"CompositionUI", "VotingUI", "CategoriesUI", "FaceoffSegueUI", "FaceoffRulesUI", "FaceoffVotingUI"})
        EXPECT_TRUE(rig.Trace().Contains(std::string("Memory tracking: ") + name + " shutdown")) << name;
    // One vote went out, for the answer in slot 1.
    int votes = 0;
    for (const std::string& line : sent)
        if (line.rfind("ZireZir: response vote ", 0) == 0)
        {
            ++votes;
            EXPECT_TRUE(line == "ZireZir: response vote amy 1" || line == "ZireZir: response vote bob 1")
                << line;
        }
    EXPECT_EQ(votes, 1);
    EXPECT_FALSE(rig.Trace().Contains("Assertion Failed"));
    if (HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
        for (const std::string& line : rig.Trace().Texts())
            std::printf("%s\n", line.c_str());
}
