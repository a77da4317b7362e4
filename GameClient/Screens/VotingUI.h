// The voting round and its scores: every answer on a numbered button of the board, the player's vote by
// click or chat command, then the votes, bonuses and penalties counted up and paid out to the player list.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Screens/RoundAlarm.h"
#include <cstdint>
#include <string>

class AnimateService;
class BackgroundService;
class Display;
class HostVoiceService;
class QuorGameService;
class SoundEffectsService;
class SoundService;
class TimerControl;
class TimerEventHandler;

class VotingUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 25000;
    static constexpr int32_t cPhraseIntro = 1204;
    static constexpr int32_t cPhraseScores = 1205;
    static constexpr uint32_t cShutdownMs = 3000;
    static constexpr uint32_t cShutdownTwoMs = 1500;
    static constexpr uint32_t cLateStartMs = 3000;
    enum : int16_t
    {
        eChannelTitle = 0,
        eChannelBoard = 1,
        eChannelPanel = 2,
    };
    enum : int16_t
    {
        eSceneTitle = 1,
        eSceneTitleOut = 21,
        eScenePanel = 28,
        eScenePanelOut = 37,
        eSceneBoard = 622,
    };
    enum : int
    {
        eSlotCategory = 25, // to 27
        eSlotStatus = 116,
        eSlotTitle = 117, // to 120
    };
    // What a vote came to.
    enum : int
    {
        eVoteAccepted = 0,
        eVoteOwn = 1,
        eVoteUnused = 2,
        eVoteClosed = 3,
    };

    explicit VotingUI(EventHandler* pParent);
    ~VotingUI() override;
    int16_t Handle(Event& event) override;

    // Whether a vote is taken now (read by the UI manager's chat gate).
    bool AreVotesOpen() const { return m_running && m_votesOpen; }
    bool IsRunning() const { return m_running; }
    bool AreScoresShown() const { return m_scoresShown; }
    int32_t GetAnswerCount() const { return m_answerCount; }
    uint32_t GetAlarm(int index) const { return m_alarm.Get(index); }
    Display* GetBoard() const { return m_pBoard; }
    TimerControl* GetTimer() const { return m_pTimer; }
    AnimateService* GetAnimate() const { return m_pAnim; }

private:
    void Startup();
    void StartIntake();
    void AnswersDone();
    void Status(const char* text);
    void ChatLine(const char* text);
    void CastVote(const Event& event);
    void ChatCommand(const Event& event);
    void Alarm(uint32_t value);
    void TimeUp();
    void EndMusic();
    void Scores(const Event& event);
    void ListEvent(Event& event);
    void Shutdown();
    void BoardDone();
    void CategoryDone();
    void Finish();
    void Expired(const EventHandler* pTimer);
    void Play(int16_t channel, int16_t start, bool holds);
    void StopAll();
    void ReleaseResources();
    void PostFreeze(int32_t freeze);

    AnimateService* m_pAnim = nullptr;
    TimerControl* m_pTimer = nullptr;
    QuorGameService* m_pGame = nullptr;
    BackgroundService* m_pBackground = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    SoundService* m_pSound = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    Display* m_pBoard = nullptr;
    TimerEventHandler* m_pShutdown1 = nullptr;
    TimerEventHandler* m_pShutdown2 = nullptr;
    std::string m_winner;

    bool m_running = false;
    bool m_votesOpen = false;
    bool m_scoresShown = false;
    bool m_answersPending = false;
    bool m_answersStarted = false;
    bool m_exiting = false;
    bool m_hurried = false; // shutdown timer 1 stopped the board
    bool m_finished = false;
    bool m_intakeBegun = false;     // the title came to rest and the board took the answers in
    bool m_categoryPending = false; // the background is asked to close the category art
    bool m_closing = false;         // the exit scenes play
    bool m_musicLoaded = false;
    int32_t m_answerCount = 0;
    RoundAlarm m_alarm;
    uint32_t m_votingDuration = 0;
    uint32_t m_votingStart = 0;
    uint32_t m_scoresDuration = 0;
    uint32_t m_scoresStart = 0;
    int32_t m_missing = 0;
};
