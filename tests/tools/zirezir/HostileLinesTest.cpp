// Lines a client should not send are ignored without a trace in the game; and a face-off without votes
// ends in a tie with no winner.
#include "HostTable.h"
#include "RoomGame.h"
#include <gtest/gtest.h>

namespace
{
RoomGame::Settings Room(int rounds)
{
    RoomGame::Settings s;
    s.roomName = "Test Room";
    s.channel = "room1";
    s.botNick = "ZZ1";
    s.rounds = rounds;
    s.seed = 99;
    return s;
}

std::string Fit(const std::string& acronym)
{
    std::string out;
    for (char c : acronym)
        out += std::string(out.empty() ? "" : " ") + c + "ox";
    return out;
}

void Seat(HostTable& t, const std::vector<std::string>& nicks)
{
    for (const std::string& n : nicks)
    {
        t.LogOn(n, "U" + n);
        t.Say(n, "start_play");
    }
}
} // namespace

TEST(HostHostileLines, AreIgnored)
{
    RoomGame room(Room(3));
    HostTable t(room);
    Seat(t, {"ip101", "ip102", "ip103"});
    t.Advance(room.GetSettings().timing.start.d);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eComposition);
    const std::string a = room.Acronym();
    t.lines.clear();
    const std::string hostile[] = {
        "response",
        "response answer",
        "response answer 100 ip101",
        "response answer 100 ip101 1",
        "response answer 100 ip101 2 \"" + Fit(a) + "\"",       // wrong round
        "response answer 100 ip102 1 \"" + Fit(a) + "\"",       // another nick's answer
        "response answer 100 ip101 1 \"" + Fit(a) + " extra\"", // does not fit
        "response answer 100 ip101 1 \"" + Fit(a) + std::string(600, 'x') + "\"",
        "response answer 100 ip101 1 \"" + Fit(a) + "\x01\"" + std::string(600, ' '), // a control character
        "response answer x ip101 1 \"" + Fit(a) + "\"",
        "response category 0 1", // not the categories
        "command join_game_room",
        "logon \"Amy\" \"pw\" 1 1 1 1 1 1 1", // logged on already
        std::string(600, 'z'),
        "",
    };
    for (const std::string& line : hostile)
        t.Say("ip101", line);
    // A channel member that never logged on is not heard either.
    room.Message("stranger", "response answer 100 stranger 1 \"" + Fit(a) + "\"", t.now);
    t.Take();
    // Nothing in the game; the sender alone is told once (within the reply gap) that a line was not
    // understood.
    ASSERT_EQ(t.lines.size(), 1u) << t.lines.front();
    EXPECT_EQ(t.lines[0].rfind("ip101: chat \"Sorry, I don't understand ", 0), 0u) << t.lines[0];
    t.lines.clear();

    // Then the right lines are read.
    t.Say("ip101", "response answer 100 ip101 1 \"" + Fit(a) + "\"");
    t.Say("ip102", "response answer 100 ip102 1 \"" + Fit(a) + "\"");
    EXPECT_EQ(t.lines, (std::vector<std::string>{"#room1: answer_received 1", "#room1: answer_received 2"}));
    t.Advance(room.GetSettings().timing.composition.d + 1000);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eVoting);
    t.lines.clear();
    // Self vote, wrong round, unknown author, a vote for a player that did not answer.
    for (const char* line : {"response vote ip101 1", "response vote ip102 2", "response vote nobody 1",
                             "response vote ip103 1", "response vote", "response vote ip102 x"})
        t.Say("ip101", line);
    t.Advance(room.GetSettings().timing.voting.d + 1000);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eScores);
    EXPECT_TRUE(t.Has("#room1: start_scores 25000 ip0 0 ip0 0"));
    EXPECT_TRUE(t.Has("#room1: list_item vote_count 0 ip101 0 0"));
    EXPECT_TRUE(t.Has("#room1: start_list voted_for 0"));
}

TEST(HostHostileLines, FaceoffWithoutVotesIsATie)
{
    RoomGame room(Room(1));
    HostTable t(room);
    Seat(t, {"ip101", "ip102", "ip103"});
    // Nothing is answered: nobody wins a round, the finalists are the first two, the face-off ties.
    for (int i = 0; i < 200 && room.CurrentPhase() != RoomGame::eAds; ++i)
        t.Advance(5000);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eAds);
    EXPECT_TRUE(t.Has("ip103: start_faceoff faceoff_voter 12000 " + HostWords(t.To("ip103").back()).Word(3) +
                      " ip101 ip102"));
    EXPECT_TRUE(t.Has("#room1: start_final_scores 25000 ip0"));
}

TEST(HostHostileLines, GameEndsWhenPlayersLeave)
{
    RoomGame room(Room(3));
    HostTable t(room);
    Seat(t, {"ip101", "ip102"});
    t.Advance(room.GetSettings().timing.start.d);
    ASSERT_EQ(room.CurrentPhase(), RoomGame::eComposition);
    room.Leave("ip102", t.now);
    t.Advance(room.GetSettings().timing.composition.d + 1000);
    EXPECT_EQ(room.CurrentPhase(), RoomGame::eFinalScores);
    t.Advance(room.GetSettings().timing.finalScores.d);
    t.Advance(room.GetSettings().timing.adsExtra);
    EXPECT_EQ(room.CurrentPhase(), RoomGame::ePrestart);
    EXPECT_EQ(room.Status(), "Wait for players");
}
