// The face-off's vote: the round's letters and the two players' answers in random order, a vote for one
// of them by click or chat command, then the counts moved into the two totals and, after the third round,
// the winner.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Screens/FaceoffTally.h"
#include "GameClient/Screens/RoundAlarm.h"
#include <cstdint>
#include <string>

class AnimateService;
class BackgroundService;
class ButtonControl;
class ButtonStyle;
class DisplayAcronym;
class QuorGameService;
class SoundEffectsService;
class SoundService;
class TimerControl;
class TimerEventHandler;

class FaceoffVotingUI : public EventHandler
{
public:
    // Passed as the art number, with the screen rectangle, when the animation service is started.
    static constexpr int32_t cArt = 3000;
    // States of one face-off vote from startup through shutdown; the numbers 4 and 7 are unused,
    // so a state's number is not its position in this list.
    enum State : int16_t
    {
        eInactive = 0,
        eStartup = 1,
        eVoting = 2,
        eCounting = 3,
        ePause = 5,
        eMoving = 6,
        eRoundEnd = 8,
        eWinner = 9,
        eClosing = 10,
        eShutdown = 11,
    };
    // Animation channel numbers for Play and Stop: each side has its own channel for its panel,
    // its total and its figure.
    enum : int16_t
    {
        eChannelTitle = 0,
        eChannelFirst = 1,
        eChannelAnswersOut = 2,
        eChannelWinner = 3,
        eChannelTotalFirst = 4,
        eChannelSecond = 5,
        eChannelInstruction = 6,
        eChannelTotalSecond = 8,
        eChannelFigureFirst = 9,
        eChannelFigureSecond = 13,
    };
    // Scene numbers for Play; each lit panel scene is four above its plain one (20 and 24, 30 and
    // 34), so adding 4 to a plain panel scene gives its highlighted form.
    enum : int16_t
    {
        eSceneTitle = 1,
        eScenePanelFirst = 20,
        eScenePanelFirstLit = 24,
        eScenePanelSecond = 30,
        eScenePanelSecondLit = 34,
        eSceneTotalFirst = 60,
        eSceneFigureFirst = 62,
        eSceneTotalSecond = 66,
        eSceneFigureSecond = 68,
        eSceneInstruction = 80,
        eSceneButtonFirst = 90,
        eSceneButtonSecond = 92,
        eSceneAnswersOut = 107,
        eSceneWinner = 170,
    };
    // Text slot numbers; with the second panel four above the first, its answer, name, count and
    // total take 173 to 176, so the winner's slots at 177 and 178 follow straight after.
    enum : int
    {
        eSlotInstruction = 165,
        eSlotTitle = 166, // to 168
        // The panel shown first: answer, name, count, total; the second at + 4.
        eSlotAnswer = 169,
        eSlotName = 170,
        eSlotCount = 171,
        eSlotTotal = 172,
        eSlotWinnerName = 177,
        eSlotWinnerWord = 178,
    };

    explicit FaceoffVotingUI(EventHandler* pParent);
    ~FaceoffVotingUI() override;
    int16_t Handle(Event& event) override;

    bool CanVote() const { return m_canVote; }
    State GetState() const { return m_state; }
    bool IsSwapped() const { return m_swap; }
    int GetAnswerCount() const { return m_answerCount; }
    // The panel of a player (0 or 1, as the ZireZir numbers them).
    int32_t GetVotes(int player) const { return m_players[player].votes; }
    int32_t GetShownCount(int player) const { return m_players[player].count; }
    // Read through m_pTally, so the total comes from whichever tally that pointer targets, by
    // default this object's own m_ownTally.
    int32_t GetTotal(int player) const { return m_pTally->totals[player]; }
    bool IsHighlighted(int player) const { return m_players[player].lit; }
    const std::string& GetAnswer(int player) const { return m_players[player].answer; }
    uint32_t GetStepMs() const { return m_countStep; }
    // Indexed by shown position, not by player; PlayerAt turns a shown position into its player.
    ButtonControl* GetButton(int shown) const { return m_apButtons[shown]; }

private:
    // One player's face-off data; votes and count are stored apart, so the count on screen can
    // differ from the votes held.
    struct Player
    {
        std::string nickname;
        std::string name;
        std::string answer;
        bool answered = false;
        int32_t votes = 0;
        int32_t count = 0; // shown count
        int32_t score = 0; // the ZireZir's face-off score
        bool lit = false;
    };

    // The player whose answer is shown at position 0 or 1.
    int PlayerAt(int shown) const { return m_swap ? 1 - shown : shown; }
    void Startup();
    void RequestRound();
    void StartRound();
    void TitleShown();
    void AcronymShown();
    void TimerReady();
    void InitAnswers();
    void Ready();
    void ListEvent(const Event& event);
    void Vote(const Event& event);
    void ChatCommand(const Event& event);
    void ChatLine(const char* text);
    void EndResponse();
    void Scores();
    void StartCount();
    void Step();
    void EndRound();
    void RoundGone();
    void ShowWinner();
    void SpeedupEndOfRound();
    void Shutdown();
    void FinishShutdown();
    void ShowPanel(int shown);
    void ShowFigures();
    void Play(int16_t channel, int16_t scene, bool holds);
    void Stop(int16_t channel);
    void StepTimer(uint32_t ms, bool repeating);

    AnimateService* m_pAnim = nullptr;
    QuorGameService* m_pGame = nullptr;
    BackgroundService* m_pBackground = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    SoundService* m_pSound = nullptr;
    DisplayAcronym* m_pAcronym = nullptr;
    TimerControl* m_pTimer = nullptr;
    TimerEventHandler* m_pStep = nullptr;
    TimerEventHandler* m_pWinnerTimer = nullptr;
    // Indexed by shown position, as GetButton reads it.
    ButtonControl* m_apButtons[2] = {};
    ButtonStyle* m_pOwnStyle = nullptr;

    // GetState reports eInactive until a startup moves it on.
    State m_state = eInactive;
    Player m_players[2];
    bool m_bStartRound = false;
    bool m_started = false;
    bool m_shuttingDown = false;
    bool m_canVote = false;
    bool m_answersComplete = false;
    bool m_titleShown = false;
    bool m_scoresReceived = false;
    bool m_answersShown = false;
    // When true the panels show the players in reverse: shown 0 is player 1 and shown 1 is player
    // 0, and since 1 - (1 - x) is x, the same mapping turns a player back into its shown position.
    bool m_swap = false;
    int m_answerCount = 0;
    int32_t m_round = 0;
    // m_pTally starts out pointing at this member, so that default tally lives only as long as
    // this object.
    FaceoffTally m_ownTally;
    FaceoffTally* m_pTally = &m_ownTally;
    RoundAlarm m_alarm;
    // Step lengths and phase lengths in milliseconds; GetStepMs reports m_countStep, 150 by
    // default, and the pause lasts 1500 and the winner 3000 unless changed.
    uint32_t m_countStep = 150;
    uint32_t m_totalsStep = 150;
    uint32_t m_pauseMs = 1500;
    uint32_t m_winnerMs = 3000;
    uint32_t m_winnerTimerMs = 1000;
    uint32_t m_phaseStart = 0; // when the current timed phase began
    uint32_t m_phaseMs = 0;    // and how long it was set for
    bool m_countSoundPlayed = false;
    bool m_winnerShown = false;
};
