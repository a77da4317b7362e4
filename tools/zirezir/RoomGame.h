// A game room: players come and go (HostChannel), and once two play, games run: regular rounds with
// categories, the face-off of the two leaders, final scores and an ad break, then the next game.
#pragma once
#include "HostChannel.h"
#include "RoundScoring.h"
#include "TimingProfile.h"
#include <string>
#include <vector>

struct AdInfo
{
    std::string file;
    std::string second;
    uint32_t ms = 0;
};

class RoomGame : public HostChannel
{
public:
    static constexpr size_t cMaxPlayers = 14;

    struct Settings
    {
        std::string roomName;
        std::string channel;
        std::string botNick;
        bool clean = true;
        int rounds = 3;
        TimingProfile timing = TimingProfile::Normal();
        // The first is the sponsor ad; all are offered for download and played in the breaks.
        std::vector<AdInfo> ads;
        uint32_t seed = 1;
        // Nicknames of computer players begin with this: a game starts only when a person plays too, so a
        // person who arrives never waits for a game among computers to end. Empty: everyone counts.
        std::string computerPrefix;
    };

    enum Phase
    {
        ePrestart,
        eStartGame,
        eComposition,
        eVoting,
        eScores,
        eCategories,
        eSegue,
        ePlayerRules,
        eFaceComposition,
        eVoterRules,
        eFaceVoting,
        eFaceScores,
        eFinalScores,
        eAds,
    };

    explicit RoomGame(Settings settings);

    void Tick(long now) override;

    const Settings& GetSettings() const { return m_settings; }
    Phase CurrentPhase() const { return m_phase; }
    int Round() const { return m_round; }
    const std::string& Acronym() const { return m_acronym; }
    const std::string& Category() const { return m_category; }
    // "Wait for players" or "Playing".
    std::string Status() const;
    // The phase in plain words ("waiting", "composition", "face-off voting", ...).
    std::string PhaseName() const;
    // Games that reached their final scores.
    int GamesPlayed() const { return m_gamesPlayed; }
    // The logged-on players' user names with their scores of the current game.
    std::vector<std::pair<std::string, int>> Scores() const;
    int PlayerCount() const;
    int HighScore() const;
    // When Tick next has work (the phase's end or a pending check).
    long NextDeadline() const { return m_phaseEnd; }
    std::vector<std::string> Finalists() const { return m_finalists; }

protected:
    void Accepted(Member& member, long now) override;
    bool Command(Member& member, const HostWords& words, long now) override;
    std::string NotUnderstood(const HostWords& words) const override;
    void Left(const Member& member, long now) override;

private:
    struct Entry
    {
        std::string nick;
        std::string text;
        uint64_t order = 0;
        uint32_t ms = 0;
    };

    void StartPlay(Member& member, long now);
    void Enter(Phase phase, long now, uint32_t d);
    void Advance(long now);
    void StartGame(long now);
    void StartComposition(long now);
    void StartVoting(long now);
    void StartScores(long now);
    void SayScores();
    void StartCategories(long now);
    void StartSegue(long now);
    void StartFaceComposition(long now);
    void StartFaceVoting(long now);
    void StartFaceScores(long now);
    void StartFinal(long now);
    void StartAds(long now);
    void Answer(Member& member, const HostWords& words, long now);
    void Vote(Member& member, const HostWords& words, long now);
    void ChooseCategory(Member& member, const HostWords& words, long now);
    bool InputOpen(Phase phase, long now) const;
    std::vector<Member*> Playing();
    // Two players, one of them a person.
    bool CanStart();
    int FinalistIndex(const std::string& nick) const;
    std::string StateName() const;
    void SendPlayerList(const std::string& to);

    Settings m_settings;
    Phase m_phase = ePrestart;
    long m_phaseStart = 0;
    long m_phaseEnd = 0;
    uint32_t m_phaseD = 0;
    int32_t m_serial = 0;
    int m_round = 0;
    int m_faceRound = 0;
    std::string m_acronym;
    std::string m_category;
    std::vector<Entry> m_answers;
    // voter -> author, the last vote of each voter.
    std::vector<std::pair<std::string, std::string>> m_votes;
    uint64_t m_order = 0;
    std::string m_chooser;
    std::vector<std::string> m_offered;
    int m_chosen = -1;
    std::vector<std::string> m_finalists;
    int m_faceTotals[2] = {0, 0};
    bool m_gameRunning = false;
    int m_gamesPlayed = 0;
};
