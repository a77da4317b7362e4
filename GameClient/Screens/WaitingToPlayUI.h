// The waiting room shown until the next game starts: the room's players fly in one after another and on
// into the player list, the game's current state is written out, and a countdown runs to the next game.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>
#include <vector>

class AnimateService;
class HostVoiceService;
class PlayerDBService;
class SoundEffectsService;
class TimerControl;
class TimerEventHandler;

class WaitingToPlayUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 23000;
    static constexpr int32_t cPhrase = 1200;
    static constexpr int cMaxNames = 14;
    static constexpr uint32_t cStepMs = 1500;
    static constexpr uint32_t cMinCountdownMs = 2000;
    static constexpr int cFirstNameSlot = 220; // name i (1-14) is slot 220 + i
    static constexpr int cPlayersSlot = 235;
    static constexpr int cMomentSlot = 236;
    static constexpr int cStateSlot = 237;
    static constexpr int16_t cSceneBackground = 1;
    static constexpr int16_t cSceneClear = 75;
    static constexpr int16_t cSceneHold = 81;
    static constexpr int16_t cSceneClose = 89;
    static constexpr int16_t cEndChannel = 15;

    enum Phase
    {
        ePhaseStart = 1,
        ePhaseNamesAppear = 2,
        ePhaseNamesMove = 3,
        ePhaseNamesGone = 4,
        ePhaseClosing = 5,
    };

    explicit WaitingToPlayUI(EventHandler* pParent);
    ~WaitingToPlayUI() override;
    int16_t Handle(Event& event) override;

    int GetPhase() const { return m_phase; }
    uint32_t GetStepMs() const { return m_stepMs; }
    bool IsShuttingDown() const { return m_bShuttingDown; }
    const std::vector<std::string>& GetNames() const { return m_names; }
    TimerControl* GetCountdown() const { return m_pCountdown; }
    // The words for a game state code ("playing the face-off round").
    static const char* StateText(int32_t state);

private:
    void Startup();
    void OnWaiting(int16_t channel);
    void OnPlayerList();
    void ShowName(int i);
    void StartStep();
    void OnStep();
    void OnAnimateDone(int16_t channel);
    void OnCurrentState(int32_t state);
    void StartCountdown();
    void Shutdown();
    void Finish();
    void Play(int16_t channel, int16_t scene);
    void StopChannels();

    AnimateService* m_pAnim = nullptr;
    PlayerDBService* m_pDB = nullptr;
    TimerControl* m_pCountdown = nullptr;
    TimerEventHandler* m_pStep = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    std::vector<std::string> m_names;
    std::vector<std::string> m_nicknames;
    std::vector<int16_t> m_scores;
    int m_shown = 0;
    bool m_started = false;
    bool m_startupDone = false;
    bool m_gotList = false;
    bool m_countdownUp = false;
    bool m_countdownPending = false;
    bool m_bShuttingDown = false;
    bool m_finished = false;
    int m_phase = ePhaseStart;
    uint32_t m_stepMs = cStepMs;
};
