// Round scores and the choice of finalists.
#include "RoundScoring.h"
#include <gtest/gtest.h>

namespace
{
using A = RoundScoring::Answer;
using V = RoundScoring::Vote;
} // namespace

// In the first case amy has two votes and wins, adding the bonus of 3 (one per answer) for 5
// points; cat answered fastest but got no vote, so bob, at 3000 ms with one vote, takes the speed
// bonus of 2 for 3 points.
TEST(HostScoring, RoundTable)
{
    struct Case
    {
        const char* what;
        std::vector<A> answers;
        std::vector<V> votes;
        std::vector<int> round; // per answer
        std::string winner;
        int winnerBonus;
        std::string speed;
    } cases[] = {
        {"votes, winner bonus = answers, speed to the fastest with a vote",
         {{"amy", 0, 5000}, {"bob", 1, 3000}, {"cat", 2, 1000}},
         {{"amy", "bob"}, {"bob", "amy"}, {"cat", "amy"}},
         {2 + 3, 1 + 2, 0},
         "amy",
         3,
         "bob"},
        {"a non-voter loses the round's votes and bonuses",
         {{"amy", 0, 5000}, {"bob", 1, 3000}, {"cat", 2, 1000}},
         {{"bob", "amy"}, {"cat", "amy"}},
         {0, 0, 0},
         "amy",
         3,
         "amy"},
        {"a tie on votes goes to the earlier answer",
         {{"amy", 5, 5000}, {"bob", 1, 6000}, {"cat", 2, 1000}},
         {{"amy", "bob"}, {"bob", "amy"}, {"cat", "bob"}},
         {1 + 2, 2 + 3, 0},
         "bob",
         3,
         "amy"},
        {"the fastest answer without a vote gets no speed bonus",
         {{"amy", 0, 9000}, {"bob", 1, 100}, {"cat", 2, 50}},
         {{"bob", "amy"}, {"amy", "bob"}, {"cat", "amy"}},
         {2 + 3, 1 + 2, 0},
         "amy",
         3,
         "bob"},
        {"nobody answering", {}, {}, {}, "ip0", 0, "ip0"},
        {"answers without votes", {{"amy", 0, 100}, {"bob", 1, 200}}, {}, {0, 0}, "ip0", 0, "ip0"},
    };
    for (const Case& c : cases)
    {
        // ip0 is the winner and speed name when nobody qualifies, and both bonuses are then 0; the
        // second case still names amy for both, though her points are 0 because she did not vote.
        RoundScoring::Result r = RoundScoring::Score(c.answers, c.votes);
        ASSERT_EQ(r.points.size(), c.round.size()) << c.what;
        for (size_t i = 0; i < c.round.size(); ++i)
            EXPECT_EQ(r.points[i].round, c.round[i]) << c.what << " #" << i;
        EXPECT_EQ(r.winner, c.winner) << c.what;
        EXPECT_EQ(r.winnerBonus, c.winnerBonus) << c.what;
        EXPECT_EQ(r.speed, c.speed) << c.what;
        // Whenever someone gets the speed bonus, it is 2.
        EXPECT_EQ(r.speedBonus, c.speed == "ip0" ? 0 : 2) << c.what;
    }
}

// The two finalists are chosen by total, with ties going to the lower time: in the second case all
// have 5, so bob (100) and cat (500) go through; cat's time of 1 does not lift a total of 1, and a
// lone standing gives one finalist.
TEST(HostScoring, FinalistsByTotalThenTime)
{
    struct Case
    {
        std::vector<RoundScoring::Standing> standings;
        std::vector<std::string> expected;
    } cases[] = {
        {{{"amy", 5, 100}, {"bob", 9, 100}, {"cat", 7, 100}}, {"bob", "cat"}},
        {{{"amy", 5, 900}, {"bob", 5, 100}, {"cat", 5, 500}}, {"bob", "cat"}},
        {{{"amy", 3, 100}, {"bob", 3, 100}, {"cat", 1, 1}}, {"amy", "bob"}},
        {{{"amy", 3, 100}}, {"amy"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundScoring::Finalists(c.standings), c.expected);
}
