// Game statistics collected from the ZireZir's messages through a game session, and the report's lines.
#include "GameClient/Statistics/StatisticsService.h"
#include "FakeClock.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "RoomSessionDriver.h"
#include "TraceCapture.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Text is padded with spaces on the right up to width and returned unchanged when it is longer.
// For example, Pad("Bob B", 12) adds 7 spaces.
std::string Pad(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Every test starts with a master statistics service, a session in play, players bob and amy, and
// game 77 started.
class Statistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stats.Init();
        root.SendTo(&stats, ET_Startup);
        ASSERT_TRUE(session.Play());
        for (const char* line :
             {"player add bob 0 \"Bob B\"", "player add amy 0 \"Amy A\"", "start_game 5000 77 1"})
            session.Message(line);
        session.Pass(4);
    }
    // Lines are sent in order and then the session is given four passes before the checks read the
    // result.
    void Say(std::initializer_list<std::string> lines)
    {
        for (const std::string& line : lines)
            session.Message(line);
        session.Pass(4);
    }
    // With current false this reads the record stored at final scores, which is empty until
    // start_final_scores arrives. With true it reads the game in progress.
    std::vector<std::string> Report(bool current)
    {
        std::vector<std::string> lines;
        stats.GetReport(lines, current);
        return lines;
    }

    // Members are built in declaration order, so the clock and the trace capture exist before the
    // session and the service, and outlive them.
    FakeClock clock;
    TraceCapture trace;
    SessionRoot root;
    RoomSessionDriver session{&root};
    StatisticsService stats{&root, true};
};
} // namespace

// In the votes, amy votes bob twice and the session's own player, listed as Wordsmith, votes bob
// once. amy's vote for the unknown ghost is traced and left out of the report.
TEST_F(Statistics, ReportOfAWholeGame)
{
    EXPECT_TRUE(Report(false).empty()); // nothing stored before the final scores
    Say({"start_comp_round 60000 50000 1 QRM Places", "start_voting_round 30000 25000 1",
         "start_list answer 2", "list_item answer 0 bob \"Quiet red moose\"",
         "list_item answer 1 amy \"Queen rides motorbike\"", "end_list answer",
         "start_scores 10000 bob 3 amy 1", "start_list voted_for 3", "list_item voted_for 0 amy bob",
         "list_item voted_for 1 " + std::string(session.Nickname()) + " bob", "list_item voted_for 2 amy bob",
         "list_item voted_for 3 amy ghost", "end_list voted_for",
         // The same round's scores again add nothing.
         "start_scores 10000 bob 3 amy 1"});
    EXPECT_TRUE(trace.Contains(
        "StatisticsService: round = 1, winner = Bob B, quor = QRM, category = Places, answer = "
        "Quiet red moose"));
    EXPECT_TRUE(trace.Contains("StatisticsService: Can't resolve nickname 'ghost'"));
    // A round whose winner is unknown is listed as "none" without an answer.
    Say({"start_comp_round 60000 50000 2 AB Food", "start_voting_round 30000 25000 2",
         "start_scores 10000 ghost 1 bob 0"});
    // The face-off: the voting round's answers, then the summary.
    Say({"start_faceoff faceoff_voter 9000 1 bob amy", "start_faceoff_voting_round 20000 15000 1 XYZ",
         "start_list answer 2", "list_item answer 0 bob \"X ya zoo\"",
         "list_item answer 1 amy \"Xeno yak zen\"", "list_item answer 5 amy \"out of range\"",
         "end_list answer", "start_faceoff_summary 1 XYZ bob", "start_list faceoff_summary 2",
         "list_item faceoff_summary 0 bob \"\" 3 3", "list_item faceoff_summary 1 ghost \"\" 2 2",
         "end_list faceoff_summary"});
    // Answer index 5 is outside the two-player face-off, so it is traced and ignored. Summary item
    // 1's votes land in Amy's row even though its nickname is ghost.
    EXPECT_TRUE(trace.Contains("Attention: StatisticsService ignores face-off item 5 of round 1."));
    EXPECT_EQ(stats.GetFaceoffPlayerName(0), "Bob B");
    EXPECT_EQ(stats.GetFaceoffPlayerName(1), "Amy A");
    EXPECT_EQ(stats.GetFaceoffAnswer(1, 1), "Xeno yak zen");
    EXPECT_EQ(stats.GetFaceoffVotes(0, 1), 3);
    EXPECT_EQ(stats.GetFaceoffTotal(1), 2);
    EXPECT_EQ(stats.GetFaceoffAcronym(1), "XYZ");
    EXPECT_EQ(stats.GetFaceoffWinner(), "Bob B");

    std::vector<std::string> expected = {
        "==================== Statistics ====================",
        "Round winners",
        " 1  " + Pad("Bob B", 12) + "  " + Pad("QRM", 7) + "  " + Pad("Places", 20) + "  Quiet red moose",
        " 2  " + Pad("none", 12) + "  " + Pad("AB", 7) + "  " + Pad("Food", 20) + "  ",
        "Who voted for whom",
        "  Amy A voted for:",
        "    " + Pad("Bob B", 13) + "   2",
        "  Wordsmith voted for:",
        "    " + Pad("Bob B", 13) + "   1",
        "Face-off results",
        " 1  XYZ",
        "  " + Pad("Bob B", 13) + "   3  X ya zoo",
        "  " + Pad("Amy A", 13) + "   2  Xeno yak zen",
        " 2  ",
        "  " + Pad("Bob B", 13) + "   0  ",
        "  " + Pad("Amy A", 13) + "   0  ",
        " 3  ",
        "  " + Pad("Bob B", 13) + "   0  ",
        "  " + Pad("Amy A", 13) + "   0  ",
        " Total (winner = Bob B)",
        "  " + Pad("Bob B", 13) + "   3",
        "  " + Pad("Amy A", 13) + "   2",
        "====================================================",
    };
    // The report lists three face-off rounds, and the rounds with no data show zero votes and
    // empty answers. The stored record matches the current one only after the final scores.
    EXPECT_EQ(Report(true), expected);
    EXPECT_TRUE(Report(false).empty());
    Say({"start_final_scores 12000 done"});
    EXPECT_EQ(Report(false), expected);

    // A new game starts a new record.
    Say({"start_game 5000 78 1"});
    EXPECT_TRUE(Report(false).empty());
    EXPECT_EQ(Report(true),
              (std::vector<std::string>{"==================== Statistics ====================",
                                        "===================================================="}));
    EXPECT_TRUE(trace.Contains("StatisticsService: No round winners to report"));
    EXPECT_TRUE(trace.Contains("StatisticsService: No voting results to report"));
    EXPECT_TRUE(trace.Contains("StatisticsService: No face-off results to report"));
}

// Equal totals of 4 give no face-off winner and a report line naming a tie. The summary alone
// fills round 2's answers.
TEST_F(Statistics, EqualTotalsAreATie)
{
    Say({"start_faceoff faceoff_voter 9000 1 bob amy", "start_faceoff_summary 2 ABC amy",
         "list_item faceoff_summary 0 bob \"A big cat\" 2 4",
         "list_item faceoff_summary 1 amy \"All but cows\" 2 4", "end_list faceoff_summary"});
    EXPECT_EQ(stats.GetFaceoffWinner(), "");
    std::vector<std::string> report = Report(true);
    EXPECT_NE(std::find(report.begin(), report.end(), " Total (winner = <tie>)"), report.end());
    EXPECT_EQ(stats.GetFaceoffAnswer(0, 2), "A big cat");
    // Rounds and indexes outside the record are ignored.
    Say({"start_faceoff_summary 7 QQQ amy", "list_item faceoff_summary 1 amy x 9 9",
         "end_list faceoff_summary"});
    // Round 7 lies outside the record, so its items change nothing and amy's total stays 4.
    EXPECT_TRUE(trace.Contains("Attention: StatisticsService ignores face-off round 7."));
    EXPECT_EQ(stats.GetFaceoffTotal(1), 4);
    EXPECT_EQ(stats.GetFaceoffAcronym(7), "");
}

// The first round line holds 4 + 12 + 2 + 7 + 2 + 20 + 2 = 49 characters before a 500-character
// answer, 549 in all, so it is cut to 511 and traced.
TEST_F(Statistics, LongReportLinesAreCut)
{
    std::string answer(500, 'q');
    Say({"start_comp_round 60000 50000 1 QRM Places", "start_voting_round 30000 25000 1",
         "list_item answer 0 bob \"" + answer + "\"", "start_scores 10000 bob 3 amy 1"});
    std::vector<std::string> report = Report(true);
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report[2].size(), 511u);
    EXPECT_TRUE(trace.Contains("Attention: StatisticsService cut a report line to 511 characters."));
}

// A second master is refused and traced. A slave's Init traces that it is not the master, yet its
// getters still read the master's face-off data.
TEST_F(Statistics, OneMasterOnly)
{
    StatisticsService second(&root, true);
    EXPECT_TRUE(trace.Contains("StatisticsService: Can't have more than one Master"));
    EXPECT_FALSE(second.IsMaster());
    StatisticsService slave(&root, false);
    slave.Init();
    EXPECT_TRUE(trace.Contains("IsMaster() is NOT TRUE"));
    // Slaves read the master's data.
    Say({"start_faceoff faceoff_voter 9000 1 bob amy"});
    EXPECT_EQ(slave.GetFaceoffPlayerName(1), "Amy A");
}
