// The one handler that owns every screen of the show and the game-facing services. It turns the game
// events of the room session into a UI state, shuts the visible screen down and starts the one of the new
// state, routes lists and chat commands to the screens that take them, hides the show around full-screen
// ads, and runs the shutdown chain of the whole show. The game client talks to it only through events.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Screens/FaceoffTally.h"
#include "GameClient/UI/ScreenMemoryTracker.h"
#include "GameClient/UI/UIScreenFactory.h"
#include "GameClient/UI/VisibleStateSaver.h"
#include <cstdint>

class AnimateService;
class BackgroundService;
class GameRoomInfo;
class QuorGameService;
class SoundEffectsService;
class StatisticsService;

// UI states: which game screen is current.
enum UIState : int32_t
{
    eUIShuttingDown = 1,
    eUIChooseRoom = 2,
    eUIWaiting = 3,
    eUIStarting = 4,
    eUIComposition = 5,
    eUIVoting = 6,
    eUIUnused = 7, // never set on purpose; treated as a bad state
    eUICategories = 8,
    eUIAds = 9,
    eUIFaceoffSegue = 10,
    eUIFaceoffCompRules = 11,
    eUIFaceoffVoteRules = 12,
    eUIFaceoffComp = 13,
    eUIFaceoffVote = 14,
    eUIFinalScores = 15,
};

class UIManager : public EventHandler
{
public:
    // Chat command kinds the gate answers for.
    static constexpr int32_t cCommandVote = 1;
    static constexpr int32_t cCommandCategory = 2;

    UIManager(EventHandler* pParent, UIScreenFactory& screens);
    ~UIManager() override;
    // Takes the show's rectangle and makes the services and the screens that live as long as the show.
    void Initialize(const HandlerRect& rect);
    int16_t Handle(Event& event) override;

    // The game client's room record, handed to the room chooser when it becomes the current screen.
    void SetSharedGameRoom(const GameRoomInfo* pRoom) { m_pSharedRoom = pRoom; }

    int32_t GetUIState() const { return m_state; }
    EventHandler* GetCurrentScreen() const { return m_pCurrent; }
    EventHandler* GetScreen(UIScreenId id) const { return ValidId(id) ? m_apScreens[id] : nullptr; }
    // The screen's name string; "Other" for a handler that is none of the screens, "None" for null.
    const char* NameOf(const EventHandler* pHandler) const;
    static const char* ScreenName(UIScreenId id) { return UIScreenFactory::ScreenName(id); }
    bool IsChatStarted() const { return m_bChatStarted != 0; }
    bool IsControlPanelDisabled() const { return m_bControlPanelDisabled != 0; }
    bool IsSkipAllowed() const { return m_bAllowSkip != 0; }
    bool IsVisibleStateSaved() const { return m_visible.IsSaved(); }
    // The running face-off's rounds and totals, kept while its voting screen comes and goes.
    FaceoffTally& GetFaceoffTally() { return m_faceoffTally; }
    // The mouse cursor by one rule, whatever came before: shown over everything that takes clicks (the
    // game screens, the room chooser, the control panel), hidden over the instructions, the introduction,
    // the sponsor and games-service screens and while an ad plays.
    bool CursorWanted() const;
    void UpdateCursor();
    QuorGameService* GetGameService() const { return m_pGameService; }
    BackgroundService* GetBackground() const { return m_pBackground; }

private:
    static bool ValidId(int id) { return UIScreenFactory::ValidId(id); }
    // The screen for a handler, or eNumScreens.
    UIScreenId IdOf(const EventHandler* pHandler) const;
    bool IsScreenActive(UIScreenId id) const;
    void WriteWaiting(const char* what) const;
    // Makes one screen through the factory (inactive, as every screen starts); null when the build has none.
    EventHandler* MakeScreen(UIScreenId id);
    // The on-demand creation: "<name>: create", then the screen, unless it exists.
    EventHandler* CreateIfMissing(UIScreenId id);
    void DeleteScreen(UIScreenId id);
    void Flush(UIScreenId id);
    void PostToScreen(UIScreenId id, Event& event);
    void PostToScreen(UIScreenId id, uint32_t type);
    void LoadFonts();
    void ReleaseFonts();

    void OnStartup(Event& event);
    void StartBackground();
    void OnStartupDone(const Event& event);
    void OnShutdown(Event& event);
    void OnShutdownDone(const Event& event);
    void SwitchTo(int32_t state);
    void ChangeScreens();
    void StartNextScreen();
    void OnFaceoffVote(Event& event);
    void RouteList(Event& event);
    void OnChatCommand(const Event& event);
    void OpenOverShow(UIScreenId id, Event& event);
    // The no-sound notice as a chat line, when it is due.
    void TellNoSound();

    // The links of the shutdown chain after the game service; each passes over what this build lacks.
    void ShutdownCurrentScreen();
    void ShutdownChatBox();
    void ShutdownPlayerList();
    void ShutdownBackground();
    void ReportShutdownDone();

    UIScreenFactory& m_screens;
    AnimateService* m_pAnimation = nullptr;
    QuorGameService* m_pGameService = nullptr;
    BackgroundService* m_pBackground = nullptr;
    SoundEffectsService* m_pSoundEffects = nullptr;
    StatisticsService* m_pStatistics = nullptr;
    EventHandler* m_apScreens[eNumScreens] = {};
    EventHandler* m_pCurrent = nullptr;
    // The current screen has been asked to stop and its answer has not come yet.
    bool m_bCurrentClosing = false;
    // The link of the shutdown chain that runs (0: none); an answer from a link already passed is ignored.
    enum ChainStep
    {
        eChainIdle,
        eChainGameService,
        eChainCurrent,
        eChainChatBox,
        eChainPlayerList,
        eChainBackground,
        eChainDone,
    };
    ChainStep m_chain = eChainIdle;
    int32_t m_state = 0;
    VisibleStateSaver m_visible;
    FaceoffTally m_faceoffTally;
    bool m_panelOpen = false;
    int16_t m_bControlPanelDisabled = 0;
    int16_t m_bAllowSkip = 0;
    int16_t m_bChatStarted = 0;
    ScreenMemoryTracker m_tracking;
    ResourceHandle m_aFonts[2] = {cResNone, cResNone};
    const GameRoomInfo* m_pSharedRoom = nullptr;
};
