// The face-off results after the final scores: the table of acronyms, answers, votes per round and totals
// from the game's record, revealed row by row, with the winner highlighted and the outcome reported.
#pragma once
#include "GameClient/Screens/FaceoffScreen.h"
#include <cstdint>
#include <string>
#include <vector>

class FaceoffSummaryUI : public FaceoffScreen
{
public:
    static constexpr int32_t cArt = 9000;
    // The screen is drawn above the chat box and the player list that stay up behind it.
    static constexpr int16_t cDepth = 9000;
    static constexpr int32_t cPhraseWinner = 1210;
    static constexpr int32_t cPhraseNoWinner = 1211;
    static constexpr int16_t cMusic = 6;
    enum : int
    {
        eSlotTitle = 238,    // to 240
        eSlotTotal = 241,    // 241, 242 by player
        eSlotName = 243,     // 243, 244 by player
        eSlotAcronym = 245,  // 245 to 247 by round
        eSlotVotes = 248,    // 248 + 3 * player + round - 1
        eSlotAnswer = 254,   // 254 + 3 * player + round - 1
        eSlotCellName = 260, // 260 + 3 * player + round - 1
    };
    enum : int16_t
    {
        eSceneTitle = 1,
        eSceneOut = 106,
        eSceneHighlightFirst = 201,
        eSceneHighlightSecond = 212,
    };
    // The reveal plays on channels 0 to 17.
    static constexpr int16_t cLastChannel = 17;
    // The winner's index: 0 or 1, or none.
    static constexpr int cNoWinner = -1;

    explicit FaceoffSummaryUI(EventHandler* pParent);
    int16_t Handle(Event& event) override;

    int GetWinner() const { return m_winner; }
    // The outcome reported to the game service: 1 not a face-off player, 2 won, 3 lost, 4 no winner.
    int32_t GetOutcome() const { return m_outcome; }
    bool IsRevealed() const { return m_revealed; }

private:
    static void AddPhrases(HostVoiceService& voice);
    struct Step
    {
        int16_t channel;
        int16_t scene;
    };
    void Startup();
    void FillTable();
    void ReportOutcome();
    void PlayStep();
    void Revealed();
    // The close: each channel the reveal used plays its exit scene in the reverse order, the title last.
    void StartClosing();
    void CloseNext();
    std::vector<Step> m_chain;
    size_t m_step = 0;
    std::vector<int16_t> m_closeChain; // channels, in closing order
    size_t m_closeStep = 0;
    int m_winner = cNoWinner;
    int32_t m_outcome = 0;
    int32_t m_phrase = 0;
    bool m_revealed = false;
    bool m_closing = false;
    bool m_music = false;
};
