// Round scores.
#include "RoundScoring.h"
#include <algorithm>

// Each answer gets one Points entry, in the answers' order, so r.points[i] matches answers[i].
// Each pass over all votes counts the votes the answer received and notes whether its author
// voted.
RoundScoring::Result RoundScoring::Score(const std::vector<Answer>& answers, const std::vector<Vote>& votes)
{
    Result r;
    for (const Answer& a : answers)
    {
        Points p;
        p.nick = a.nick;
        for (const Vote& v : votes)
        {
            if (v.author == a.nick)
                ++p.votes;
            if (v.voter == a.nick)
                p.voted = true;
        }
        r.points.push_back(p);
    }
    // Winner: most votes (at least one), ties to the earlier answer.
    int best = -1;
    for (size_t i = 0; i < answers.size(); ++i)
        if (r.points[i].votes > 0 &&
            (best < 0 || r.points[i].votes > r.points[best].votes ||
             (r.points[i].votes == r.points[best].votes && answers[i].order < answers[best].order)))
            best = static_cast<int>(i);
    // With no votes at all, winner and speed stay cNobody and both bonuses stay 0.
    if (best >= 0)
    {
        r.winner = answers[best].nick;
        // The winner's bonus is the number of answers: with 4 answers the winner gets 4 extra.
        r.winnerBonus = static_cast<int>(answers.size());
    }
    // Speed: the fastest answer that received a vote.
    int fast = -1;
    for (size_t i = 0; i < answers.size(); ++i)
        if (r.points[i].votes > 0 &&
            (fast < 0 || answers[i].ms < answers[fast].ms ||
             (answers[i].ms == answers[fast].ms && answers[i].order < answers[fast].order)))
            fast = static_cast<int>(i);
    if (fast >= 0)
    {
        r.speed = answers[fast].nick;
        r.speedBonus = cSpeedBonus;
    }
    // A non-voter's round stays 0 even if it won. With 4 answers, a voter with 3 votes who is both
    // winner and fastest gets 3 + 4 + 2 = 9.
    for (size_t i = 0; i < answers.size(); ++i)
    {
        Points& p = r.points[i];
        if (!p.voted)
            continue;
        p.round = p.votes + (static_cast<int>(i) == best ? r.winnerBonus : 0) +
                  (static_cast<int>(i) == fast ? r.speedBonus : 0);
    }
    return r;
}

std::vector<std::string> RoundScoring::Finalists(const std::vector<Standing>& standings)
{
    std::vector<Standing> sorted = standings;
    // stable_sort keeps the input order for equal total and time, which gives the earlier-entry
    // tie rule.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Standing& a, const Standing& b) {
        return a.total != b.total ? a.total > b.total : a.time < b.time;
    });
    std::vector<std::string> out;
    // With fewer than two standings, fewer names come back.
    for (size_t i = 0; i < sorted.size() && i < 2; ++i)
        out.push_back(sorted[i].nick);
    return out;
}
