// Scoring one regular round: votes received, the winner's bonus, the speed bonus and the loss of a
// non-voter's points; and choosing the two finalists of the face-off.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RoundScoring
{
public:
    static constexpr int cSpeedBonus = 2;
    static constexpr const char* cNobody = "ip0";

    struct Answer
    {
        std::string nick;
        // Order of arrival (earlier answers win ties) and the time taken, both as the host measured them.
        uint64_t order = 0;
        uint32_t ms = 0;
    };
    struct Vote
    {
        std::string voter;
        std::string author;
    };
    struct Points
    {
        std::string nick;
        int votes = 0;
        bool voted = false;
        // What the round adds to the total: votes and bonuses, or 0 for a non-voter.
        int round = 0;
    };
    struct Result
    {
        std::vector<Points> points; // one per answer, in the answers' order
        std::string winner = cNobody;
        int winnerBonus = 0;
        std::string speed = cNobody;
        int speedBonus = 0;
    };

    // Votes must already be valid (one per voter, never for oneself, for an answer of this round).
    static Result Score(const std::vector<Answer>& answers, const std::vector<Vote>& votes);

    struct Standing
    {
        std::string nick;
        int total = 0;
        uint32_t time = 0;
    };
    // The two highest totals, ties to the smaller time, then to the earlier entry; fewer when there are.
    static std::vector<std::string> Finalists(const std::vector<Standing>& standings);
};
