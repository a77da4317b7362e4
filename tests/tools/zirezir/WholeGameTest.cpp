// A whole game with three players whose answers, votes and category choice the test picks: every line the
// host sends, in order, against a small text golden (QUOR_UPDATE_GOLDENS=1 rewrites it). The test also
// checks the lines a client must never get.
#include "HostTable.h"
#include "RoomGame.h"
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
TimingProfile Timing()
{
    TimingProfile t;
    t.start = {5000, 0};
    t.composition = {30000, 20000};
    t.voting = {20000, 10000};
    t.scores = {10000, 0};
    t.categories = {10000, 5000};
    t.segue = {6000, 0};
    t.rules = {7000, 0};
    t.faceoffComposition = {30000, 20000};
    t.faceoffVoting = {20000, 10000};
    t.faceoffScores = {8000, 0};
    t.finalScores = {9000, 0};
    t.adsExtra = 8000;
    return t;
}

// An answer that fits: each letter followed by "ux", the last word with tag (the client has already
// turned double quotes into two apostrophes).
std::string AnswerFor(const std::string& acronym, const std::string& tag)
{
    std::string out;
    for (char c : acronym)
        out += std::string(out.empty() ? "" : " ") + c + "ux";
    return out + tag;
}

} // namespace

TEST(HostWholeGame, ThreePlayersWordForWord)
{
    RoomGame::Settings s;
    s.roomName = "Test Room";
    s.channel = "room1";
    s.botNick = "ZZ1";
    s.rounds = 3;
    s.timing = Timing();
    s.ads = {{"ad1.qad", "First Ad", 5000}};
    s.seed = 2024;
    RoomGame room(s);
    HostTable t(room);
    const std::vector<std::string> nicks{"ip101", "ip102", "ip103"};
    for (size_t i = 0; i < nicks.size(); ++i)
    {
        t.LogOn(nicks[i], std::string("User") + char('A' + i));
        t.Say(nicks[i], "start_play");
        t.Advance(100);
    }
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eStartGame);
    t.Advance(5000);
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_EQ(room.CurrentPhase(), RoomGame::eComposition) << round;
        std::string acronym = room.Acronym();
        std::string r = std::to_string(round);
        // ip103 answers first, then ip101; ip102 answers only from round 2 on, and changes its mind.
        t.Advance(2000);
        t.Say("ip103", "response answer 2000 ip103 " + r + " \"" + AnswerFor(acronym, "") + "\"");
        t.Advance(1500);
        t.Say("ip101", "response answer 3500 ip101 " + r + " \"" + AnswerFor(acronym, "''s") + "\"");
        if (round > 1)
        {
            t.Say("ip102", "response answer 3600 ip102 " + r + " \"" + AnswerFor(acronym, "") + "\"");
            t.Say("ip102", "response answer 3700 ip102 " + r + " \"" + AnswerFor(acronym, "s") + "\"");
        }
        t.Advance(30000 + 1000 - 3500);
        ASSERT_EQ(room.CurrentPhase(), RoomGame::eVoting) << round;
        // ip101 and ip102 vote for ip103; ip103 votes for ip101 but not in round 3 (it loses its points).
        t.Advance(1000);
        t.Say("ip101", "response vote ip103 " + r);
        t.Say("ip102", "response vote ip101 " + r);
        t.Say("ip102", "response vote ip103 " + r);
        if (round < 3)
            t.Say("ip103", "response vote ip101 " + r);
        t.Advance(20000);
        ASSERT_EQ(room.CurrentPhase(), RoomGame::eScores) << round;
        t.Advance(10000);
        if (round < 3)
        {
            ASSERT_EQ(room.CurrentPhase(), RoomGame::eCategories) << round;
            // Only the chooser's row counts.
            t.Say("ip102", "response category 0 " + r);
            t.Say("ip103", "response category 2 " + r);
            t.Advance(11000);
        }
    }
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eSegue);
    std::vector<std::string> finalists = room.Finalists();
    ASSERT_EQ(finalists.size(), 2u);
    t.Advance(6000 + 7000);
    for (int round = 1; round <= 3; ++round)
    {
        ASSERT_EQ(room.CurrentPhase(), RoomGame::eFaceComposition) << round;
        std::string acronym = room.Acronym();
        std::string r = std::to_string(round);
        t.Advance(1000);
        t.Say(finalists[0],
              "response answer 1000 " + finalists[0] + " " + r + " \"" + AnswerFor(acronym, "") + "\"");
        if (round != 2)
            t.Say(finalists[1],
                  "response answer 1000 " + finalists[1] + " " + r + " \"" + AnswerFor(acronym, "") + "\"");
        // A non-finalist's answer is not listed.
        t.Say("ip102", "response answer 1000 ip102 " + r + " \"" + AnswerFor(acronym, "") + "\"");
        t.Advance(30000);
        if (round == 1)
        {
            ASSERT_EQ(room.CurrentPhase(), RoomGame::eVoterRules);
            t.Advance(7000);
        }
        ASSERT_EQ(room.CurrentPhase(), RoomGame::eFaceVoting) << round;
        t.Advance(1000);
        // Only the third player votes; the finalists' votes are ignored.
        t.Say(finalists[0], "response vote " + finalists[1] + " " + r);
        t.Say(finalists[1], "response vote " + finalists[0] + " " + r);
        t.Say("ip102", "response vote " + finalists[round == 3 ? 1 : 0] + " " + r);
        t.Advance(20000);
        ASSERT_EQ(room.CurrentPhase(), RoomGame::eFaceScores) << round;
        t.Advance(8000);
    }
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eFinalScores);
    t.Advance(9000);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eAds);
    t.Advance(13000);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eStartGame);

    // The next game starts every player at 0 on every client's list: the score list follows its start.
    size_t next = t.lines.size();
    for (size_t i = 0; i < t.lines.size(); ++i)
        if (t.lines[i].rfind("#room1: start_game ", 0) == 0)
            next = i;
    ASSERT_LT(next + 5, t.lines.size());
    EXPECT_EQ(t.lines[next + 1], "#room1: start_list score 3");
    for (size_t i = 0; i < nicks.size(); ++i)
        EXPECT_EQ(t.lines[next + 2 + i],
                  "#room1: list_item score " + std::to_string(i) + " " + nicks[i] + " 0 0");
    EXPECT_EQ(t.lines[next + 5], "#room1: end_list score");

    // What no client may be sent.
    for (const std::string& line : t.lines)
    {
        EXPECT_LE(line.size(), 470u) << line;
        for (char c : line)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
        EXPECT_EQ(line.find("command join_game_room"), std::string::npos) << line;
        EXPECT_FALSE(line.rfind("#room1: logon_now", 0) == 0) << line;
        EXPECT_FALSE(line.rfind("#room1: current_state", 0) == 0) << line;
    }

    std::ostringstream text;
    for (const std::string& line : t.lines)
        text << line << "\n";
    std::string path = std::string(QUOR_GOLDEN_DIR) + "/zirezir_three_player_game.txt";
    const char* update = std::getenv("QUOR_UPDATE_GOLDENS");
    if (update && std::string(update) == "1")
        std::ofstream(path) << text.str();
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden " << path << " (QUOR_UPDATE_GOLDENS=1 makes it)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text.str(), expected.str());
}
