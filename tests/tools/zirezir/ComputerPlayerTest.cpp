// Computer players in a room, without a network: they log on like clients, answer within the input time
// with phrases that fit, vote and choose categories, and for tests vote for the people.
#include "ComputerPlayer.h"
#include "AnswerRule.h"
#include "HostWords.h"
#include "LogonChallenge.h"
#include "RoomGame.h"
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// A room with computer players (and optionally one scripted person, ip101) wired together by hand.
class Table
{
public:
    // Uses fast timing and the fixed seed 31 so every run plays the same game; computers are
    // nicknamed cp1a, cp1b and so on with IDs from 100, and Route runs after each join so that
    // join's exchange settles before the next one.
    Table(int computers, bool votesForPeople, bool person, const std::string& computerPrefix = "")
    {
        RoomGame::Settings s;
        s.roomName = "Test Room";
        s.channel = "room1";
        s.botNick = "ZZ1";
        s.timing = TimingProfile::Fast();
        s.seed = 31;
        s.computerPrefix = computerPrefix;
        room = std::make_unique<RoomGame>(s);
        for (int i = 0; i < computers; ++i)
        {
            std::string nick = "cp1" + std::string(1, static_cast<char>('a' + i));
            players.push_back(
                std::make_unique<ComputerPlayer>(nick, nick, "", "ZZ1", 100 + i, votesForPeople));
            room->Join(nick, now);
            Route();
        }
        if (person)
        {
            room->Join("ip101", now);
            Route();
            long code = 0;
            // The challenge is word 1 of the latest line routed to the person, so nothing else may
            // reach ip101 or the channel between its join and this line.
            HostWords(personLines.back()).Number(1, code);
            room->Message("ip101",
                          "logon \"Pat\" \"pw\" " +
                              std::to_string(LogonChallenge::Response(static_cast<uint32_t>(code))) +
                              " 1 0 0 0 0 0",
                          now);
            Route();
            room->Message("ip101", "start_play", now);
            Route();
        }
    }
    // Passes lines around until a pass moves none: computers' output goes to the room under their
    // nicknames, while room output is recorded and handed to every player for the channel or only
    // to the named player; 100 passes at most, so an endless exchange cannot hang the test.
    void Route()
    {
        for (int guard = 0; guard < 100; ++guard)
        {
            bool any = false;
            for (auto& p : players)
                for (const HostLine& l : p->TakeLines())
                {
                    any = true;
                    room->Message(p->Nick(), l.text, now);
                }
            for (const HostLine& l : room->TakeLines())
            {
                any = true;
                if (l.target == "#room1")
                    channel.push_back(l.text);
                if (l.target == "ip101" || l.target == "#room1")
                    personLines.push_back(l.text);
                for (auto& p : players)
                    if (l.target == "#room1" || l.target == p->Nick())
                        p->Message("ZZ1", l.text, now);
            }
            if (!any)
                return;
        }
    }
    // Moves simulated time forward in 100 ms steps, ticking the room before the players, then
    // routing, then calling each, so each sees that step's lines; for example, ms = 1000 makes 10
    // steps.
    void Run(
        long ms, const std::function<void()>& each = [] {})
    {
        for (long t = 0; t < ms; t += 100)
        {
            now += 100;
            room->Tick(now);
            for (auto& p : players)
                p->Tick(now);
            Route();
            each();
        }
    }

    long now = 0;
    std::unique_ptr<RoomGame> room;
    std::vector<std::unique_ptr<ComputerPlayer>> players;
    std::vector<std::string> channel;
    std::vector<std::string> personLines;
};
} // namespace

TEST(HostComputerPlayers, PhrasesFitTheAcronym)
{
    // Uses the fixed seed 4; the acronyms include hard letters and a single letter.
    std::mt19937 random(4);
    for (const char* acronym : {"ABC", "QXZ", "IAMOK", "A"})
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(AnswerRule::Fits(acronym, ComputerPlayer::Phrase(acronym, random))) << acronym;
}

TEST(HostComputerPlayers, ThreeComputersPlayAWholeGame)
{
    Table t(3, false, false);
    for (auto& p : t.players)
        EXPECT_TRUE(p->Playing()) << p->Nick();
    // Ten simulated minutes.
    t.Run(10 * 60 * 1000);
    int answered = 0, scored = 0, chosen = 0;
    bool final = false;
    for (const std::string& line : t.channel)
    {
        // "answer_received 3" counts rounds where all three computers answered; score lines that
        // contain " ip0 0 ip0 0" are not counted as scored.
        answered += line == "answer_received 3";
        scored += line.rfind("start_scores ", 0) == 0 && line.find(" ip0 0 ip0 0") == std::string::npos;
        final = final || line.rfind("start_final_scores ", 0) == 0;
        chosen += line.rfind("start_categories ", 0) == 0;
    }
    EXPECT_GE(answered, 3);
    EXPECT_GE(scored, 3);
    EXPECT_GE(chosen, 2);
    EXPECT_TRUE(final);
}

TEST(HostComputerPlayers, CanVoteForThePerson)
{
    // Two computers that vote for people, plus the scripted person ip101.
    Table t(2, true, true);
    // The person answers every round and votes for a computer; the computers vote for the person, who
    // reaches the face-off.
    size_t seen = 0;
    t.Run(6 * 60 * 1000, [&] {
        // seen carries over between steps, so each line to the person is answered only once.
        for (; seen < t.personLines.size(); ++seen)
        {
            HostWords w(t.personLines[seen]);
            if (w.Is(0, "start_comp_round") || w.Is(0, "start_faceoff_comp_round"))
                t.room->Message(
                    "ip101",
                    "response answer 100 ip101 " + w.Word(3) + " \"" +
                        [&] {
                            std::string out;
                            for (char c : w.Word(4))
                                out += std::string(out.empty() ? "" : " ") + c + "ee";
                            return out;
                        }() +
                        "\"",
                    t.now);
            if (w.Is(0, "start_voting_round"))
                t.room->Message("ip101", "response vote cp1a " + w.Word(3), t.now);
        }
    });
    bool personFinalist = false;
    for (const std::string& line : t.personLines)
        if (line.rfind("start_faceoff faceoff_player ", 0) == 0)
            personFinalist = true;
    EXPECT_TRUE(personFinalist);
}

TEST(HostComputerPlayers, WaitForAPersonToStart)
{
    // With the "cp" prefix, computers alone stay in prestart and say nothing on the channel for a
    // simulated minute, while the same table with the person has already reached eStartGame when
    // its constructor returns.
    Table t(3, false, false, "cp");
    t.Run(60 * 1000);
    EXPECT_EQ(t.room->CurrentPhase(), RoomGame::ePrestart);
    EXPECT_TRUE(t.channel.empty());
    Table withPerson(3, false, true, "cp");
    EXPECT_EQ(withPerson.room->CurrentPhase(), RoomGame::eStartGame);
}
