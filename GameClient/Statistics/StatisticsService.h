// The record of the current game: round winners with their answers, who voted for whom, and the face-off
// between the two finalists, printed as a text report of fixed-width lines. One master (the UI manager's)
// keeps the data and listens to the game through a game service slave; slaves read the same data.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>
#include <vector>

class QuorGameService;

class StatisticsService : public EventHandler
{
public:
    StatisticsService(EventHandler* pParent, bool bMaster);
    ~StatisticsService() override;

    // Master only: creates the game service slave through which the game's events arrive.
    void Init();
    int16_t Handle(Event& event) override;
    bool IsMaster() const { return m_bMaster; }

    // current: append a report of the data so far; otherwise append the report stored at the final scores.
    void GetReport(std::vector<std::string>& lines, bool current) const;

    // The face-off record (player 0 or 1, round 1 to 3); empty or 0 outside.
    std::string GetFaceoffPlayerName(int player) const;
    std::string GetFaceoffAnswer(int player, int round) const;
    int32_t GetFaceoffVotes(int player, int round) const;
    int32_t GetFaceoffTotal(int player) const;
    std::string GetFaceoffAcronym(int round) const;
    // Empty for a tie.
    std::string GetFaceoffWinner() const;

    int GetStatisticsState() const;

private:
    void SetStatisticsState(int state);
    void Reset();
    void OnStartScores(const Event& event);
    void OnListItem(const Event& event);
    void MakeReport(std::vector<std::string>& lines) const;

    bool m_bMaster;
    QuorGameService* m_pGameService = nullptr;
};
