// A game over a real IRC server: the program's own session and IRC client in a configured room, a scripted
// ZireZir on the same server, and the product's screens with their art, from the room's logon through a
// regular round and a face-off to the final scores. What the client sends is what the ZireZir receives.
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/Display.h"
#include "GameClient/Screens/FaceoffVotingUI.h"
#include "GameClient/Screens/VotingUI.h"
#include "GameClient/UI/UIManager.h"
#include "Ngircd.h"
#include "RecordingScreenFactory.h"
#include "ShowRig.h"
#include "ZireZirPeer.h"
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test drives three parties on one server: the server object, the scripted peer speaking as
// ZireZir, and the rig running the client. Run advances the rig and the peer together.
class GameOverIrc : public ::testing::Test
{
protected:
    // Steps the show and the ZireZir until done(), each step waiting a little for the sockets.
    bool Run(const std::function<bool()>& done, int maxSteps = 600)
    {
        // Checks done before each step, so a condition that is already true costs no step. After
        // maxSteps it gives done() one last check.
        for (int i = 0; i < maxSteps; ++i)
        {
            if (done())
                return true;
            // Each step lets the rig's sockets work, then the peer reads what reached it.
            rig->StepWithNetwork(5);
            peer.Pump();
        }
        return done();
    }

    // The peer addresses the text to the client's own nickname.
    void Bot(const std::string& text) { peer.Say(QuorGameService::GetNickname(), text); }

    bool Screen(const char* name)
    {
        UIManager* ui = rig->UI();
        // False when there is no UI manager; otherwise the current screen's name must match
        // exactly.
        return ui && ui->NameOf(ui->GetCurrentScreen()) == std::string(name);
    }

    void TearDown() override
    {
        if (rig && HasFailure() && std::getenv("QUOR_DUMP_TRACE"))
            for (const std::string& line : rig->Trace().Texts())
                std::printf("%s\n", line.c_str());
    }

    // Members are destroyed in reverse order, so the rig goes first and the server last.
    Ngircd server;
    ZireZirPeer peer{ShowRig::cZireZir};
    RecordingScreenFactory screens;
    std::unique_ptr<ShowRig> rig;
};
} // namespace

TEST_F(GameOverIrc, ARegularRoundAndAFaceoffReachTheZireZirWordForWord)
{
    // The server starts and the peer joins the room before the rig exists, so the peer is already
    // in the channel to see the client's JOIN.
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_TRUE(peer.Connect(server.Port()));
    ASSERT_TRUE(peer.Join("quorroom"));
    ShowRig::Options options;
    options.skeletonArt = true;
    options.screens = &screens;
    // The client is pointed at the same server and channel the peer joined.
    options.ircPort = server.Port();
    options.ircChannel = "quorroom";
    rig = std::make_unique<ShowRig>(options);
    // StartSession leaves the client to reach the playing state through the logon exchange below.
    ASSERT_TRUE(rig->StartSession()) << rig->Failure();

    // The client joins the room's channel; the ZireZir asks it to log on and accepts.
    ASSERT_TRUE(Run([&] {
        // A JOIN from any nickname but the peer's own is the client's.
        for (const ZireZirPeer::Line& line : peer.Lines())
            if (line.command == "JOIN" && line.from != peer.Nickname())
                return true;
        return false;
    })) << "the client did not join the channel";
    ASSERT_TRUE(Run([&] { return rig->Client()->GetState() == eClientLoggingOn; }));
    Bot("logon_now 1234 hello");
    ASSERT_TRUE(Run([&] { return !peer.PrivateTexts().empty(); }));
    // Only the start of the logon line is checked here; the whole line is compared at the end.
    EXPECT_EQ(peer.PrivateTexts().front().rfind("logon \"carol\" \"pw\" ", 0), 0u)
        << peer.PrivateTexts().front();
    Bot("logon_accepted 1.0 welcome");
    ASSERT_TRUE(Run([&] { return rig->Client()->GetState() == eClientPlaying; }));
    Bot("current_state prestart_game 1 30000 Topic 0 500");
    ASSERT_TRUE(Run([] { return QuorGameService::GetSessionState().playing != 0; }));
    Bot("player add amy 0 AmyB");
    Bot("player add bob 0 BobC");
    ASSERT_TRUE(Run([&] { return Screen("WaitingToPlayUI"); }));
    // Counts what the client has said so far, so the wait below ends on the first new line, the
    // vote.
    const size_t before = peer.PrivateTexts().size();

    // A regular round: the vote goes out; then a face-off to the final scores.
    Bot("start_comp_round 20000 15000 1 ABC Sports");
    ASSERT_TRUE(Run([&] { return Screen("CompositionUI"); }));
    Bot("start_voting_round 20000 15000 1");
    for (const char* line : {"start_list answer 2", "list_item answer 0 amy \"apple bread cake\"",
                             "list_item answer 1 bob \"big brown cow\"", "end_list answer"})
        Bot(line);
    ASSERT_TRUE(Run([&] {
        return Screen("VotingUI") && static_cast<VotingUI*>(rig->UI()->GetCurrentScreen())->AreVotesOpen();
    }));
    // "1" is the answer on the board's first slot.
    const std::string firstOnBoard =
        static_cast<VotingUI*>(rig->UI()->GetCurrentScreen())->GetBoard()->GetEntry(0).nickname;
    // The event carries the text "1" as a chat command; the same event is posted again for the
    // face-off vote.
    Event command(ET_ChatCommand);
    command.SetParam(0, static_cast<int32_t>(1));
    command.SetParam(1, "1");
    rig->UI()->Post(command);
    ASSERT_TRUE(Run([&] { return peer.PrivateTexts().size() > before; }));
    for (const char* line :
         {"start_scores 10000 amy 3 bob 1", "start_list vote_count 2", "list_item vote_count 0 amy 1 1",
          "list_item vote_count 1 bob 1 1", "end_list vote_count"})
        Bot(line);
    // A never-true condition just advances 40 steps, so the scores run before the next screen is
    // ordered.
    Run([] { return false; }, 40);
    Bot("start_categories 15000 10000 1 amy");
    for (const char* line :
         {"start_list category 4", "list_item category 0 Sports", "list_item category 1 Science",
          "list_item category 2 Movies", "list_item category 3 Food", "end_list category"})
        Bot(line);
    ASSERT_TRUE(Run([&] { return Screen("CategoriesUI"); }));
    Bot("start_faceoff faceoff_voter 5000 1 amy bob");
    ASSERT_TRUE(Run([&] { return Screen("FaceoffSegueUI"); }));
    Bot("start_rules faceoff_voter 5000");
    ASSERT_TRUE(Run([&] { return Screen("FaceoffRulesUI"); }));
    Bot("start_faceoff_comp_round 30000 25000 1 XYZ");
    ASSERT_TRUE(Run([&] { return Screen("CompositionUI"); }));
    Bot("start_faceoff_voting_round 20000 15000 1 XYZ");
    for (const char* line : {"start_list answer 2", "list_item answer 0 amy \"xenon yak zoo\"",
                             "list_item answer 1 bob \"xray yellow zebra\"", "end_list answer"})
        Bot(line);
    ASSERT_TRUE(Run([&] {
        return Screen("FaceoffVotingUI") &&
               static_cast<FaceoffVotingUI*>(rig->UI()->GetCurrentScreen())->CanVote();
    }));
    const size_t beforeFaceoffVote = peer.PrivateTexts().size();
    // In the face-off, "1" names whoever's answer is shown first, which depends on the screen's
    // swap.
    const std::string shownFirst =
        static_cast<FaceoffVotingUI*>(rig->UI()->GetCurrentScreen())->IsSwapped() ? "bob" : "amy";
    rig->UI()->Post(command);
    ASSERT_TRUE(Run([&] { return peer.PrivateTexts().size() > beforeFaceoffVote; }));
    for (const char* line :
         {"start_face_scores 10000 x", "start_list vote_count 2", "list_item vote_count 0 amy 2 1",
          "list_item vote_count 1 bob 1 1", "end_list vote_count"})
        Bot(line);
    Run([] { return false; }, 40);
    Bot("start_final_scores 5000 amy");
    ASSERT_TRUE(Run([&] { return Screen("FaceoffSummaryUI"); }));

    // Everything the client said to the ZireZir, word for word, except a usage record's session seconds
    // (the fifth field), which depend on how fast the machine runs the test.
    const std::vector<std::string> expected = {"logon \"carol\" \"pw\" 58140 1 1 106 106 0 0",
                                               "command log_string \"QRM,3,1,0,s\"",
                                               "start_play",
                                               "command log_string \"QRM,5,1,0,s,500\"",
                                               "response vote " + firstOnBoard + " 1",
                                               "response vote " + shownFirst + " 1"};
    std::vector<std::string> said = peer.PrivateTexts();
    for (std::string& line : said)
        if (line.rfind("command log_string \"QRM,", 0) == 0)
        {
            size_t field = line.find('"') + 1;
            for (int comma = 0; comma < 4 && field != std::string::npos; ++comma)
                field = line.find(',', field) + 1;
            const size_t end = line.find_first_of(",\"", field);
            // field is 0 when the fourth comma search found nothing, since npos + 1 wraps to 0;
            // such a line is left alone.
            if (field != 0 && end != std::string::npos)
                line.replace(field, end - field, "s");
        }
    EXPECT_EQ(said, expected);
    // Every screen the show passed through must have logged both its startup and its shutdown.
    // FaceoffSummaryUI is not checked, as it is still up.
    for (const char* name :
         {"CompositionUI", "VotingUI", "CategoriesUI", "FaceoffSegueUI", "FaceoffRulesUI", "FaceoffVotingUI"})
    {
        EXPECT_TRUE(rig->Trace().Contains(std::string("Memory tracking: ") + name + " startup")) << name;
        EXPECT_TRUE(rig->Trace().Contains(std::string("Memory tracking: ") + name + " shutdown")) << name;
    }
    EXPECT_FALSE(rig->Trace().Contains("Assertion Failed"));
    // Prints every line the client sent, pass or fail.
    for (const std::string& text : peer.PrivateTexts())
        std::printf("SENT %s\n", text.c_str());
}
