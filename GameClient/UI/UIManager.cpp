// The UI manager: the show's services and screens, the event table, the start-up and shutdown chains,
// screen changes and the chat command gate.
#include "GameClient/UI/UIManager.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Event/MyEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Screens/AdsUI.h"
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Statistics/StatisticsService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/NoSoundNotice.h"
#include "GameClient/UI/UIScreenFactory.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xCursor.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xTrace.h"

namespace
{
// The two font resources LoadFonts locks and ReleaseFonts unlocks.
const char* const cFontFiles[2] = {"Quor____.ttf", "Quorsb__.ttf"};
// Made with the show and deleted with it; the others are made on demand.
constexpr UIScreenId cShowScreens[] = {eScreenChatBox,     eScreenPlayerList,  eScreenStarting,
                                       eScreenComposition, eScreenVoting,      eScreenCategories,
                                       eScreenAds,         eScreenControlPanel};
} // namespace

// The manager keeps a reference to the factory, so the factory must outlive it.
UIManager::UIManager(EventHandler* pParent, UIScreenFactory& screens)
    : EventHandler(pParent), m_screens(screens)
{
    SetName("UIManager");
}

UIManager::~UIManager()
{
    // Effects are unloaded while the effects service still exists.
    if (m_pSoundEffects)
        m_pSoundEffects->UnloadAllEffects();
    // m_pCurrent is cleared first, so DeleteScreen's current-screen check does not fire while
    // every slot is deleted, the show screens and the on-demand screens alike.
    m_pCurrent = nullptr;
    for (int id = 0; id < eNumScreens; ++id)
        DeleteScreen(static_cast<UIScreenId>(id));
    delete m_pStatistics;
    delete m_pSoundEffects;
    delete m_pBackground;
    delete m_pGameService;
    delete m_pAnimation;
    m_pStatistics = nullptr;
    m_pSoundEffects = nullptr;
    m_pBackground = nullptr;
    m_pGameService = nullptr;
    m_pAnimation = nullptr;
    ReleaseFonts();
    // Whatever screen hid the cursor, it is shown again when the manager goes.
    xSetCursorVisible(true);
}

bool UIManager::CursorWanted() const
{
    // An open control panel or a room chooser wins and shows the cursor. Otherwise the
    // instructions, introduction, sponsor ad or jovium screen hides it, and failing those it is
    // hidden only while the ads screen is active and playing an ad.
    if (m_panelOpen || m_apScreens[eScreenRoomChooser])
        return true;
    for (UIScreenId id : {eScreenInstructions, eScreenIntroduction, eScreenSponsorAd, eScreenJovium})
        if (m_apScreens[id])
            return false;
    const AdsUI* pAds = dynamic_cast<const AdsUI*>(m_apScreens[eScreenAds]);
    return !(pAds && pAds->IsActive() && pAds->IsPlayingAd());
}

void UIManager::TellNoSound()
{
    EventHandler* pChat = GetScreen(eScreenChatBox);
    const bool silent = SoundService::GetEngineType() == SoundService::eEngineSilent;
    // The notice goes to the chat only when a chat box exists and NoSoundNotice::Due agrees, given
    // whether the engine is silent and no-sound was reported.
    if (pChat && NoSoundNotice::Due(silent && SoundService::NoSoundReported()))
        ScreenKit::PostChatLine(*this, pChat, NoSoundNotice::cText);
}

void UIManager::UpdateCursor() { xSetCursorVisible(CursorWanted()); }

UIScreenId UIManager::IdOf(const EventHandler* pHandler) const
{
    // A null or unknown handler gives eNumScreens.
    for (int id = 0; pHandler && id < eNumScreens; ++id)
        if (m_apScreens[id] == pHandler)
            return static_cast<UIScreenId>(id);
    return eNumScreens;
}

const char* UIManager::NameOf(const EventHandler* pHandler) const
{
    if (!pHandler)
        return "None";
    // A non-null handler that is not a screen, such as a service, is named by
    // ScreenName(eNumScreens).
    return ScreenName(IdOf(pHandler));
}

bool UIManager::IsScreenActive(UIScreenId id) const
{
    const EventHandler* pScreen = GetScreen(id);
    return pScreen && pScreen->IsActive();
}

void UIManager::WriteWaiting(const char* what) const
{
    xTrace("UIManager: There is no %s; going on without it.", what);
}

void UIManager::Initialize(const HandlerRect& rect)
{
    SetState({1, 1, rect});
    // Each service that needs a master is made only when that master exists. A missing service is
    // traced, and the startup and shutdown chains pass over it later.
    if (AnimateService::GetMasterInstance())
        m_pAnimation = xNew AnimateService(this, 0);
    else
        WriteWaiting("animate service");
    LoadFonts();
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
    else
        WriteWaiting("background service");
    // The sound effects and statistics services are always made, but statistics are initialised
    // only when there is a game service.
    m_pSoundEffects = xNew SoundEffectsService(this, 1);
    m_pSoundEffects->Init();
    m_pStatistics = xNew StatisticsService(this, true);
    if (QuorGameService::HasMaster())
    {
        m_pStatistics->Init();
        m_pGameService = xNew QuorGameService(this, false);
    }
    else
        WriteWaiting("game service");
    // Only the show screens are made here; the others wait for CreateIfMissing.
    for (UIScreenId id : cShowScreens)
        if (!MakeScreen(id))
            WriteWaiting(ScreenName(id));
    m_bChatStarted = 0;
}

void UIManager::LoadFonts()
{
    ResourceService* pResources = ResourceService::Get();
    if (!pResources)
    {
        WriteWaiting("resource service");
        return;
    }
    TextStrip* pText = AnimateService::GetTextStrips();
    // A font that is not registered is skipped and its slot is left as it was; a found one is
    // locked with this manager as the holder.
    for (int i = 0; i < 2; ++i)
    {
        ResourceHandle handle = pResources->FindResource(cFontFiles[i], cResTypeFile);
        if (handle == cResNone)
        {
            xTrace("ERROR: UIManager: the font %s is not a registered resource.", cFontFiles[i]);
            continue;
        }
        pResources->Lock(handle, this);
        m_aFonts[i] = handle;
        if (pText)
            pText->LoadFont(pResources->GetPath(handle).c_str());
    }
}

void UIManager::ReleaseFonts()
{
    ResourceService* pResources = ResourceService::Get();
    for (ResourceHandle& handle : m_aFonts)
    {
        // Each slot is reset, so a second release does not unlock the same handle again.
        if (handle != cResNone && pResources)
            pResources->Unlock(handle, this);
        handle = cResNone;
    }
}

EventHandler* UIManager::MakeScreen(UIScreenId id)
{
    if (!ValidId(id))
        return nullptr;
    // The slot receives whatever the factory returns, including null when this build has no such
    // screen.
    EventHandler* pScreen = m_screens.Create(id, this, QuorGameService::GetNickname());
    // Every screen waits inactive until it is started.
    if (pScreen)
        pScreen->SetActive(0);
    m_apScreens[id] = pScreen;
    return pScreen;
}

EventHandler* UIManager::CreateIfMissing(UIScreenId id)
{
    if (!ValidId(id))
        return nullptr;
    // An existing screen is reused, and creating it again adds nothing.
    if (m_apScreens[id])
        return m_apScreens[id];
    xTrace("%s: create", ScreenName(id));
    // A screen made while another runs (the face-off voting screen before its state comes, the waiting
    // screen for the current state) is not growth of the running screen.
    const long objects = xMemObjectCount();
    const long bytes = xMemByteCount();
    EventHandler* pScreen = MakeScreen(id);
    // What the new screen cost raises the tracker's baseline. For example, a screen made with 12
    // objects and 3000 bytes does not count as growth of the screen already running.
    m_tracking.Discount(xMemObjectCount() - objects, xMemByteCount() - bytes);
    return pScreen;
}

void UIManager::DeleteScreen(UIScreenId id)
{
    if (!ValidId(id))
        return;
    EventHandler* pScreen = m_apScreens[id];
    // The slot is cleared before the delete, so lookups made while the screen is being destroyed
    // no longer find it.
    m_apScreens[id] = nullptr;
    if (pScreen == m_pCurrent)
    {
        m_pCurrent = nullptr;
        m_bCurrentClosing = false;
    }
    delete pScreen;
}

void UIManager::PostToScreen(UIScreenId id, Event& event)
{
    // An event for a screen that does not exist is dropped.
    if (EventHandler* pScreen = GetScreen(id))
        PostTo(pScreen, event);
}

void UIManager::PostToScreen(UIScreenId id, uint32_t type)
{
    Event event(type);
    PostToScreen(id, event);
}

// Drops the screen's stale events. A stop this manager asked of the screen it is changing away from stays,
// or the change would wait for an answer that never comes.
void UIManager::Flush(UIScreenId id)
{
    EventHandler* pScreen = GetScreen(id);
    if (!pScreen)
        return;
    // A stop is kept only for the current screen while the manager waits for it to close.
    const bool closing = pScreen == m_pCurrent && m_bCurrentClosing;
    if (auto* pHolding = dynamic_cast<MyEventHandler*>(pScreen))
    {
        // Started still means the stop has not been handled yet: it was among the dropped events.
        const bool stopPending = closing && pHolding->IsStarted();
        pHolding->Flush();
        if (stopPending)
            PostTo(pScreen, ET_Shutdown);
        return;
    }
    // Other handlers are emptied by hand, and each stop this manager had queued is reposted. For
    // example, two queued stops give two new ones, and none are reposted unless the screen is
    // closing.
    uint32_t stops = 0;
    Event event;
    while (pScreen->Dequeue(&event))
        stops += event.GetType() == ET_Shutdown && event.GetSource() == this;
    for (uint32_t i = 0; closing && i < stops; ++i)
        PostTo(pScreen, ET_Shutdown);
}

void UIManager::OpenOverShow(UIScreenId id, Event& event)
{
    static const struct
    {
        UIScreenId id;
        uint32_t done;
    } cDone[] = {{eScreenRoomChooser, ET_ChooseGameRoomDone},
                 {eScreenInstructions, ET_InstructionsDone},
                 {eScreenIntroduction, ET_IntroductionDone},
                 {eScreenSponsorAd, ET_PlaySponsorAdDone},
                 {eScreenJovium, ET_PlayJoviumDone}};
    EventHandler* pScreen = CreateIfMissing(id);
    if (!pScreen)
    {
        // Without the screen its step of the game client's sequence is over at once.
        WriteWaiting(ScreenName(id));
        // The step's done event goes to the parent at once, so the game client's sequence does not
        // wait for a screen that cannot come.
        for (const auto& d : cDone)
            if (d.id == id && m_pParent)
                PostTo(m_pParent, d.done);
        return;
    }
    PostTo(pScreen, event);
    // The cursor is checked after the screen is made, since CursorWanted looks at which over-show
    // screens exist.
    UpdateCursor();
}

void UIManager::OnStartup(Event& event)
{
    SetActive(1);
    if (m_pSoundEffects)
        m_pSoundEffects->LoadAllEffects();
    m_bAllowSkip = 0;
    m_bChatStarted = 0;
    // Startup runs as a chain: the game service, then the background, then ET_StartupDone to the
    // parent. OnStartupDone moves it along, and a missing service is skipped.
    m_chain = eChainIdle;
    if (m_pGameService)
        PostTo(m_pGameService, ET_Startup);
    // Statistics get the same start event the manager received.
    if (m_pStatistics)
        PostTo(m_pStatistics, event);
    xTrace("UIManager: Startup.");
    if (!m_pGameService)
        StartBackground();
}

void UIManager::StartBackground()
{
    if (m_pBackground)
    {
        PostTo(m_pBackground, ET_Startup);
        return;
    }
    WriteWaiting("background service");
    // Without a background the chain ends here with the parent's ET_StartupDone.
    if (m_pParent)
        PostTo(m_pParent, ET_StartupDone);
}

void UIManager::OnStartupDone(const Event& event)
{
    const EventHandler* pSource = event.GetSource();
    if (!pSource)
        return;
    if (pSource == m_pGameService)
        StartBackground();
    else if (pSource == m_pBackground && m_pParent)
        PostTo(m_pParent, ET_StartupDone);
    else if (pSource == m_apScreens[eScreenWaiting])
        m_bChatStarted = 1;
}

void UIManager::OnShutdown(Event& event)
{
    // The state is set first, so ChangeScreens leaves the screens to the shutdown chain from here
    // on.
    m_state = eUIShuttingDown;
    // A shutdown that arrives while the chain runs is ignored; the chain restarts only once idle
    // or done.
    if (m_chain != eChainIdle && m_chain != eChainDone)
        return;
    // The chain runs game service, current screen, chat box, player list, background, then parent,
    // and each ET_ShutdownDone moves it one link.
    m_chain = eChainGameService;
    if (m_pGameService)
        PostTo(m_pGameService, ET_Shutdown);
    if (m_pStatistics)
        PostTo(m_pStatistics, event);
    xTrace("UIManager: Shutdown.");
    if (!m_pGameService)
    {
        WriteWaiting("game service");
        ShutdownCurrentScreen();
    }
}

int16_t UIManager::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        OnStartup(event);
        return 1;
    case ET_StartupDone:
        OnStartupDone(event);
        return 1;
    case ET_Shutdown:
        OnShutdown(event);
        return 1;
    case ET_ShutdownDone:
        // The panel is marked closed before UpdateCursor, so the cursor follows.
        if (event.GetSource() && event.GetSource() == m_apScreens[eScreenControlPanel])
            m_panelOpen = false;
        OnShutdownDone(event);
        UpdateCursor();
        return 1;
    case ET_ControlPanelNewRoom:
        // While choosing a room the panel just closes; otherwise the request for a new room goes
        // to the parent.
        if (IsScreenActive(eScreenRoomChooser))
            PostToScreen(eScreenControlPanel, ET_Shutdown);
        else if (m_pParent)
            PostTo(m_pParent, event);
        return 1;
    case ET_ControlPanelDisable:
        // Any nonzero parameter disables the panel, and the panel is asked to close in either
        // case.
        m_bControlPanelDisabled = static_cast<int32_t>(event.GetParam(0)) != 0 ? 1 : 0;
        PostToScreen(eScreenControlPanel, ET_Shutdown);
        return 1;
    case ET_KeySetFocus:
        // The control panel hands the keyboard back as it closes: the room chooser takes it again.
        if (event.GetSource() == m_apScreens[eScreenControlPanel] && IsScreenActive(eScreenRoomChooser))
            PostToScreen(eScreenRoomChooser, ET_KeySetFocus);
        return 1;
    case ET_ControlPanelStartup:
        // A disabled panel is not started and does not change the cursor.
        if (!m_bControlPanelDisabled)
        {
            PostToScreen(eScreenControlPanel, ET_Startup);
            m_panelOpen = true;
            UpdateCursor();
        }
        return 1;
    case ET_BackgroundMusicStart:
    case ET_BackgroundMusicDone:
        // Only a running introduction hears of the music.
        if (IsScreenActive(eScreenIntroduction))
            PostToScreen(eScreenIntroduction, event.GetType());
        return 1;
    case ET_QuorCurrentState:
        // The waiting screen is made on demand so that the state can reach it before it runs.
        CreateIfMissing(eScreenWaiting);
        PostToScreen(eScreenWaiting, event);
        return 1;
    case ET_QuorWaitingToPlay:
        // The background's category and music stop before the waiting screen.
        if (BackgroundService* pMaster = m_pBackground ? m_pBackground->GetMaster() : nullptr)
        {
            pMaster->StopCategory(m_pBackground);
            pMaster->ShutdownMusic(false);
        }
        SwitchTo(eUIWaiting);
        return 1;
    case ET_QuorStartGame:
        // The face-off tally starts fresh at each new game and at each face-off segue.
        m_faceoffTally = FaceoffTally();
        SwitchTo(eUIStarting);
        return 1;
    case ET_QuorStartComposition:
        // Stale events from the last round are dropped before the screen is started again.
        Flush(eScreenComposition);
        SwitchTo(eUIComposition);
        return 1;
    case ET_QuorStartVoting:
        Flush(eScreenVoting);
        SwitchTo(eUIVoting);
        return 1;
    case ET_QuorStartScores:
        // The scores stay on the voting screen without a screen change.
        PostToScreen(eScreenVoting, event);
        return 1;
    case ET_QuorStartCategories:
        Flush(eScreenCategories);
        // The categories event is queued to the screen before the change is posted.
        PostToScreen(eScreenCategories, event);
        SwitchTo(eUICategories);
        return 1;
    case ET_QuorStartAds:
        Flush(eScreenAds);
        SwitchTo(eUIAds);
        return 1;
    case ET_QuorStartFaceoffSegue:
        m_faceoffTally = FaceoffTally();
        SwitchTo(eUIFaceoffSegue);
        return 1;
    case ET_QuorStartFaceoffCompRules:
        SwitchTo(eUIFaceoffCompRules);
        return 1;
    case ET_QuorStartFaceoffVoteRules:
        SwitchTo(eUIFaceoffVoteRules);
        return 1;
    case ET_QuorStartFaceoffComp:
        // Both screens a face-off composition can follow are flushed.
        Flush(eScreenComposition);
        Flush(eScreenFaceoffVoting);
        SwitchTo(eUIFaceoffComp);
        return 1;
    case ET_QuorStartFaceoffVote:
        OnFaceoffVote(event);
        return 1;
    case ET_QuorStartFaceoffScores:
        // The face-off screen is made on demand and receives the scores without a change.
        CreateIfMissing(eScreenFaceoffVoting);
        PostToScreen(eScreenFaceoffVoting, event);
        return 1;
    case ET_QuorStartFinalScores:
        SwitchTo(eUIFinalScores);
        return 1;
    case ET_QuorListStart:
    case ET_QuorListItem:
    case ET_QuorListEnd:
        RouteList(event);
        return 1;
    case ET_ChatMessageLocal:
        PostToScreen(eScreenChatBox, event);
        return 1;
    case ET_ChatBoxUIStartup:
        PostToScreen(eScreenChatBox, ET_Startup);
        TellNoSound();
        return 1;
    case ET_PlayerListUIStartup:
        PostToScreen(eScreenPlayerList, ET_Startup);
        return 1;
    case ET_PlayerListAdd:
    case ET_PlayerListFreeze:
    case ET_PlayerListIncrementScore:
        PostToScreen(eScreenPlayerList, event);
        return 1;
    case ET_UIChangeState:
        ChangeScreens();
        return 1;
    case ET_UISaveAndHideVisibleState:
        m_visible.SaveAndHide(m_apScreens[eScreenChatBox], m_apScreens[eScreenPlayerList], m_pBackground,
                              m_pSoundEffects);
        return 1;
    case ET_UIRestoreVisibleState:
        m_visible.Restore(m_apScreens[eScreenChatBox], m_apScreens[eScreenPlayerList], m_pBackground,
                          m_pSoundEffects);
        return 1;
    case ET_ChatCommand:
        OnChatCommand(event);
        return 1;
    case ET_ChooseGameRoom:
        // Parameter 0 (the dispatch record) travels on to the chooser.
        event.SetType(ET_Startup);
        OpenOverShow(eScreenRoomChooser, event);
        return 1;
    case ET_GameRoomChoosen:
        if (m_pParent)
            PostTo(m_pParent, event);
        return 1;
    case ET_PlayInstructions: {
        Event start(ET_Startup);
        OpenOverShow(eScreenInstructions, start);
        return 1;
    }
    case ET_InstructionsAllowSkip:
        // The flag is remembered for a later sponsor ad, which receives it in parameter 2. It is
        // passed to the instructions if they run, otherwise to a running sponsor ad.
        m_bAllowSkip = 1;
        if (IsScreenActive(eScreenInstructions))
            PostToScreen(eScreenInstructions, event);
        else if (IsScreenActive(eScreenSponsorAd))
            PostToScreen(eScreenSponsorAd, event);
        return 1;
    case ET_PlayIntroduction: {
        Event start(ET_Startup);
        OpenOverShow(eScreenIntroduction, start);
        return 1;
    }
    case ET_PlaySponsorAd:
        event.SetType(ET_Startup);
        event.SetParam(2, m_bAllowSkip);
        OpenOverShow(eScreenSponsorAd, event);
        return 1;
    case ET_PlayJovium: {
        Event start(ET_Startup);
        OpenOverShow(eScreenJovium, start);
        return 1;
    }
    default:
        // Unhandled events return 0.
        return 0;
    }
}

void UIManager::RouteList(Event& event)
{
    // The room list belongs to the room chooser, which reads it through its own game service slave.
    if (static_cast<int32_t>(event.GetParam(0)) == eListTypeBot)
        return;
    // Lists arriving in any other state are dropped.
    switch (m_state)
    {
    case eUIVoting:
        PostToScreen(eScreenVoting, event);
        break;
    case eUICategories:
        PostToScreen(eScreenCategories, event);
        break;
    case eUIAds:
        PostToScreen(eScreenAds, event);
        break;
    case eUIFaceoffVote:
        CreateIfMissing(eScreenFaceoffVoting);
        PostToScreen(eScreenFaceoffVoting, event);
        break;
    default:
        break;
    }
}

void UIManager::SwitchTo(int32_t state)
{
    // Only the state is set now; the screen changes when the posted event is handled, so several
    // switches before then start only the last state.
    m_state = state;
    PostTo(this, ET_UIChangeState);
}

void UIManager::OnFaceoffVote(Event& event)
{
    // Only the first vote event of a face-off changes the state. Later ones find eUIFaceoffVote
    // and only reach the screen.
    if (m_state != eUIFaceoffVote)
    {
        if (GetScreen(eScreenFaceoffVoting))
            Flush(eScreenFaceoffVoting);
        else
            CreateIfMissing(eScreenFaceoffVoting);
        Flush(eScreenComposition);
        m_state = eUIFaceoffVote;
        SendTo(this, ET_UIChangeState);
    }
    PostToScreen(eScreenFaceoffVoting, event);
}

void UIManager::ChangeScreens()
{
    // The shutdown chain owns the screens from here on.
    if (m_state == eUIShuttingDown)
        return;
    // The first change to any of these states starts the player list and chat box, once per show.
    static constexpr int32_t cChatStates[] = {5, 6, 8, 10, 11, 12, 13, 14, 15};
    if (!m_bChatStarted)
        for (int32_t state : cChatStates)
            if (state == m_state)
            {
                PostTo(this, ET_PlayerListUIStartup);
                PostTo(this, ET_ChatBoxUIStartup);
                m_bChatStarted = 1;
                break;
            }
    if (m_pCurrent)
    {
        // One stop at a time: a change asked for while the screen closes starts the latest state when
        // the answer comes.
        if (!m_bCurrentClosing)
        {
            if (m_pCurrent == m_apScreens[eScreenAds])
                xTrace("UIManager: Shutdown AdsUI");
            m_bCurrentClosing = true;
            PostTo(m_pCurrent, ET_Shutdown);
        }
        return;
    }
    StartNextScreen();
}

void UIManager::StartNextScreen()
{
    Event start(ET_Startup);
    UIScreenId id = eNumScreens;
    switch (m_state)
    {
    case eUIChooseRoom:
        id = eScreenRoomChooser;
        // The room chooser gets the address of m_pSharedRoom together with its size.
        start.SetParam(0, static_cast<const void*>(&m_pSharedRoom),
                       static_cast<uint16_t>(sizeof m_pSharedRoom));
        break;
    case eUIWaiting:
        id = eScreenWaiting;
        break;
    case eUIStarting:
        id = eScreenStarting;
        break;
    case eUIComposition:
        id = eScreenComposition;
        // Parameter 0 tells the shared screens which use applies: 0 for the normal composition or
        // the composition rules, 1 for the face-off composition or the voting rules.
        start.SetParam(0, int32_t{0});
        break;
    case eUIVoting:
        id = eScreenVoting;
        break;
    case eUICategories:
        id = eScreenCategories;
        break;
    case eUIAds:
        id = eScreenAds;
        xTrace("UIManager: Startup AdsUI");
        break;
    case eUIFaceoffSegue:
        id = eScreenFaceoffSegue;
        break;
    case eUIFaceoffCompRules:
        id = eScreenFaceoffRules;
        start.SetParam(0, int32_t{0});
        break;
    case eUIFaceoffVoteRules:
        id = eScreenFaceoffRules;
        start.SetParam(0, int32_t{1});
        break;
    case eUIFaceoffComp:
        id = eScreenComposition;
        start.SetParam(0, int32_t{1});
        break;
    case eUIFaceoffVote:
        id = eScreenFaceoffVoting;
        break;
    case eUIFinalScores:
        id = eScreenFaceoffSummary;
        break;
    default:
        // An unknown state falls back to the waiting screen.
        xReportHere("ERROR: UIManager in bad state.");
        m_state = eUIWaiting;
        id = eScreenWaiting;
        break;
    }
    EventHandler* pScreen = CreateIfMissing(id);
    // With no screen nothing becomes current, so the next change starts directly.
    if (!pScreen)
    {
        WriteWaiting(ScreenName(id));
        return;
    }
    // The memory baseline is taken before the start, so everything the screen makes while it runs
    // counts as its growth.
    m_tracking.Startup(ScreenName(id), pScreen);
    m_pCurrent = pScreen;
    m_bCurrentClosing = false;
    SendTo(pScreen, start);
    UpdateCursor();
}

void UIManager::OnShutdownDone(const Event& event)
{
    EventHandler* pSource = event.GetSource();
    // Every ET_ShutdownDone writes a tracker line; only the recorded screen can also get a growth
    // line.
    m_tracking.Shutdown(NameOf(pSource), pSource);
    if (!pSource)
        return;
    const UIScreenId id = IdOf(pSource);
    static const struct
    {
        UIScreenId id;
        uint32_t done;
    } cOverShow[] = {{eScreenRoomChooser, ET_ChooseGameRoomDone},
                     {eScreenInstructions, ET_InstructionsDone},
                     {eScreenSponsorAd, ET_PlaySponsorAdDone},
                     {eScreenJovium, ET_PlayJoviumDone},
                     {eScreenIntroduction, ET_IntroductionDone}};
    for (const auto& over : cOverShow)
        if (over.id == id)
        {
            const bool wasCurrent = pSource == m_pCurrent;
            // Over-show screens are deleted as soon as they close, and the parent hears the step's
            // done event.
            DeleteScreen(id);
            if (m_pParent)
                PostTo(m_pParent, over.done);
            // The chooser can be the current screen too; what waited for it goes on.
            if (wasCurrent && m_state == eUIShuttingDown)
            {
                if (m_chain == eChainCurrent)
                    ShutdownChatBox();
            }
            else if (wasCurrent)
                SendTo(this, ET_UIChangeState);
            return;
        }
    if (pSource == m_pGameService)
    {
        // The game service's answer moves the chain only while it is that link.
        if (m_chain == eChainGameService)
            ShutdownCurrentScreen();
    }
    else if (pSource == m_pCurrent)
    {
        // The stop has been answered, so a later change may ask for a new one.
        m_bCurrentClosing = false;
        if (m_state == eUIShuttingDown)
        {
            // Either the chain's stop or one a screen change asked for just before the chain began.
            if (m_chain == eChainCurrent)
                ShutdownChatBox();
            return;
        }
        // These screens are made on demand and deleted after closing; the show screens are kept
        // for reuse.
        if (id == eScreenWaiting || id == eScreenFaceoffSegue || id == eScreenFaceoffRules ||
            id == eScreenFaceoffVoting || id == eScreenFaceoffSummary)
            DeleteScreen(id);
        m_pCurrent = nullptr;
        // The change is run again, now with no current screen, so StartNextScreen runs.
        SendTo(this, ET_UIChangeState);
    }
    else if (id == eScreenChatBox && m_chain == eChainChatBox)
        ShutdownPlayerList();
    else if (id == eScreenPlayerList && m_chain == eChainPlayerList)
        ShutdownBackground();
    else if (pSource == m_pBackground && m_chain == eChainBackground)
        ReportShutdownDone();
}

// Each link passes over what this build lacks and over a screen that never started (it has nothing to
// close and would not answer), so the chain always reaches the game client.
void UIManager::ShutdownCurrentScreen()
{
    m_chain = eChainCurrent;
    if (!m_pCurrent)
    {
        ShutdownChatBox();
        return;
    }
    // A stop already asked for is not repeated; its answer continues the chain through
    // OnShutdownDone.
    if (m_bCurrentClosing)
        return;
    if (m_pCurrent == m_apScreens[eScreenAds])
        xTrace("UIManager: Shutdown AdsUI");
    m_bCurrentClosing = true;
    PostTo(m_pCurrent, ET_Shutdown);
}

void UIManager::ShutdownChatBox()
{
    m_chain = eChainChatBox;
    // An inactive chat box would not answer, so it is passed over.
    if (IsScreenActive(eScreenChatBox))
    {
        PostToScreen(eScreenChatBox, ET_Shutdown);
        return;
    }
    if (!GetScreen(eScreenChatBox))
        WriteWaiting(ScreenName(eScreenChatBox));
    ShutdownPlayerList();
}

void UIManager::ShutdownPlayerList()
{
    m_chain = eChainPlayerList;
    // The player list is passed over in the same way when it is not active.
    if (IsScreenActive(eScreenPlayerList))
    {
        PostToScreen(eScreenPlayerList, ET_Shutdown);
        return;
    }
    if (!GetScreen(eScreenPlayerList))
        WriteWaiting(ScreenName(eScreenPlayerList));
    ShutdownBackground();
}

void UIManager::ShutdownBackground()
{
    m_chain = eChainBackground;
    if (!m_pBackground)
    {
        WriteWaiting("background service");
        ReportShutdownDone();
        return;
    }
    // The master's tiles, category and music are stopped before the service itself is told to shut
    // down.
    if (BackgroundService* pMaster = m_pBackground->GetMaster())
    {
        pMaster->StopTiles(m_pBackground);
        pMaster->StopCategory(m_pBackground);
        pMaster->ShutdownMusic(false);
    }
    PostTo(m_pBackground, ET_Shutdown);
}

void UIManager::ReportShutdownDone()
{
    // Marking the chain done lets a later ET_Shutdown start it again.
    m_chain = eChainDone;
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    SetActive(0);
}

void UIManager::OnChatCommand(const Event& event)
{
    const int32_t kind = static_cast<int32_t>(event.GetParam(0));
    const bool chatActive = IsScreenActive(eScreenChatBox);
    // The command goes to the chat box and to every active input screen, each getting its own
    // copy.
    if (chatActive)
    {
        Event copy(event);
        PostToScreen(eScreenChatBox, copy);
    }
    for (UIScreenId id : {eScreenComposition, eScreenVoting, eScreenCategories, eScreenFaceoffVoting})
        if (IsScreenActive(id))
        {
            Event copy(event);
            PostToScreen(id, copy);
        }
    // A vote is accepted only while a voting or face-off voting screen is active and open for
    // input; a category choice only while the categories screen is.
    const bool voteOpen =
        (IsScreenActive(eScreenVoting) && m_screens.IsInputOpen(m_apScreens[eScreenVoting])) ||
        (IsScreenActive(eScreenFaceoffVoting) && m_screens.IsInputOpen(m_apScreens[eScreenFaceoffVoting]));
    const bool chooseOpen =
        IsScreenActive(eScreenCategories) && m_screens.IsInputOpen(m_apScreens[eScreenCategories]);
    // Without an active chat box there is nowhere to answer, so no refusal is shown.
    if (!chatActive)
        return;
    const char* text = nullptr;
    if (kind == cCommandVote && !voteOpen)
        text = "You can't enter a vote now.";
    else if (kind == cCommandCategory && !chooseOpen)
        text = "You can't choose a category now.";
    if (!text)
        return;
    // Shown as a line from the room's host.
    Event answer(ET_ChatMessageIn);
    // Parameter 0 is 0, parameter 1 the player's nickname, parameter 2 the bot's nickname and
    // parameter 3 the refusal text.
    answer.SetParam(0, int32_t{0});
    answer.SetParam(1, QuorGameService::GetNickname());
    answer.SetParam(2, QuorGameService::GetBotNickname());
    answer.SetParam(3, text);
    PostToScreen(eScreenChatBox, answer);
}
