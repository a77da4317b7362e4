// The composition round: the title with the category, the letters, the host's lines, the countdown, and
// the edit field where the player types a phrase that is checked and sent to the ZireZir. The same
// screen runs the face-off's composition rounds.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Screens/RoundAlarm.h"
#include <cstdint>

class AnimateService;
class BackgroundService;
class DisplayAcronym;
class EditControl;
class HostVoiceService;
class QuorGameService;
class SoundEffectsService;
class SoundService;
class TimerControl;
class TimerEventHandler;

class CompositionUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 24100;
    // The letters' centre and baseline.
    static constexpr int16_t cAcronymX = 314;
    static constexpr int16_t cAcronymY = 136;
    static constexpr int32_t cPhraseIntro = 1201;
    static constexpr int32_t cPhraseQuorIs = 1202;
    static constexpr int32_t cPhraseBegin = 1203;
    static constexpr uint32_t cHurryMs = 2000;
    enum : int32_t
    {
        eCompNormal = 0,
        eCompFaceoff = 1,
    };
    enum : int16_t
    {
        eChannelTitle = 0,
        eChannelPanel = 1,
        eChannelStatus = 2,
        eChannelAnswerAccepted = 3,
        eChannelHighlight = 4,
    };
    // Text slots.
    enum : int
    {
        eSlotStatus = 21,
        eSlotCountLabel = 22,
        eSlotCount = 23,
        eSlotEdit = 24,
        eSlotCategory = 25, // to 27
        eSlotTitle = 28,    // to 30
    };
    // Scenes of the composition art.
    enum : int16_t
    {
        eScenePanelIn = 1,
        eSceneTitleIn = 10,
        eScenePanelOut = 17,
        eSceneTitleOut = 24,
        eSceneStatus = 31,
        eSceneCount = 33,
        eSceneCountHighlight = 40,
        eSceneEditBackground = 51,
        eSceneEditClosing = 62,
        eSceneEditCaret = 64,
        eSceneEditOpening = 75,
    };

    explicit CompositionUI(EventHandler* pParent);
    ~CompositionUI() override;
    int16_t Handle(Event& event) override;

    // The hurry-up interval for a round of duration ms whose exit starts elapsed ms after its start.
    static uint32_t HurryInterval(uint32_t duration, uint32_t elapsed);

    int32_t GetAnswerCount() const { return m_answerCount; }
    bool IsRunning() const { return m_running; }
    bool IsHurried() const { return m_hurry; }
    uint32_t GetAlarm(int index) const { return m_alarm.Get(index); }
    EditControl* GetEdit() const { return m_pEdit; }
    TimerControl* GetTimer() const { return m_pTimer; }
    DisplayAcronym* GetAcronymDisplay() const { return m_pAcronym; }
    AnimateService* GetAnimate() const { return m_pAnim; }

private:
    void Startup(int32_t type);
    void StartupBackground();
    void StartupDone();
    void Status(const char* text, bool error);
    void Submit();
    void AnswerReceived(int32_t count);
    void Alarm(uint32_t value);
    void Shutdown();
    void ShutdownStep(uint32_t type);
    void PostSelf(uint32_t type);
    void PostAnimate(uint32_t type, int16_t channel);
    void Play(int16_t channel, int16_t scene, bool holds);
    void Stop(int16_t channel);
    void StopAll();
    bool ChannelActive(int16_t channel) const;
    void ReleaseResources();
    void ExitChildDone(const EventHandler* pChild);
    void Finish();
    void OnAnimate(uint32_t type, int16_t channel);

    AnimateService* m_pAnim = nullptr;
    DisplayAcronym* m_pAcronym = nullptr;
    QuorGameService* m_pGame = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    SoundService* m_pSound = nullptr;
    EditControl* m_pEdit = nullptr;
    TimerControl* m_pTimer = nullptr;
    TimerEventHandler* m_pHurry = nullptr;
    BackgroundService* m_pBackground = nullptr;

    int32_t m_type = eCompNormal;
    bool m_running = false;
    bool m_starting = false; // the start-up chain runs (until the status line is in)
    bool m_exiting = false;
    // The step of the exit chain that waits for its channel or child.
    enum ExitPhase
    {
        eExitNone,
        eExitStatus,
        eExitCounter,
        eExitAcronym,
        eExitEdit,
        eExitTimer,
        eExitPanel,
        eExitTitle,
    };
    ExitPhase m_exitPhase = eExitNone;
    bool m_firstAnswerPending = true;
    bool m_hurry = false;
    int16_t m_pendingResumes = 0;
    int32_t m_answerCount = 0;
    RoundAlarm m_alarm;
    uint32_t m_duration = 0;
    uint32_t m_startTick = 0;
};
