// A computer player, as lines in and lines out with the time given by the caller: it logs on like a client,
// answers after a random delay within the input time from our own word list, and votes and chooses
// categories at random (or, for tests, votes for the people's answers).
#pragma once
#include "HostLine.h"
#include <random>
#include <string>
#include <vector>

class ComputerPlayer
{
public:
    ComputerPlayer(std::string nick, std::string user, std::string password, std::string botNick,
                   uint32_t seed, bool votesForPeople);

    // A message from the IRC server: from whom, and whether it came privately.
    void Message(const std::string& from, const std::string& text, long now);
    void Tick(long now);
    std::vector<HostLine> TakeLines();
    // When Tick next has work; LONG_MAX when nothing waits.
    long NextDeadline() const;
    bool Playing() const { return m_playing; }
    const std::string& Nick() const { return m_nick; }

    // Words of our own list, one for each letter.
    static std::string Phrase(const std::string& acronym, std::mt19937& random);

private:
    struct Pending
    {
        long at;
        std::string text;
    };
    void Schedule(long now, long window, const std::string& text);
    long Delay(long window);

    std::string m_nick, m_user, m_password, m_botNick;
    std::mt19937 m_random;
    bool m_votesForPeople;
    bool m_playing = false;
    bool m_finalist = false;
    int m_round = 0;
    long m_answerWindow = 0;
    std::vector<std::string> m_authors;
    std::vector<Pending> m_pending;
    std::vector<HostLine> m_lines;
};
