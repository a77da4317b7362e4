// The waiting room: its phases from the names flying in to the closing scene, by timer and scene ends.
#include "GameClient/Screens/WaitingToPlayUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdio>

namespace
{
// The names effect plays on the effects channel, and the countdown is built with these base and
// style values.
constexpr int32_t cEffectNames = 3;
constexpr int16_t cEffectsChannel = 3;
constexpr int16_t cCountdownBase = 10;
constexpr int16_t cCountdownStyle = 0;

} // namespace

// Every helper lives as long as the screen, which stays inactive until ET_Startup.
WaitingToPlayUI::WaitingToPlayUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("WaitingToPlayUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pDB = xNew PlayerDBService(this, false);
    m_pCountdown = xNew TimerControl(this);
    m_pCountdown->Init(cCountdownBase, cCountdownStyle, 0);
    m_pStep = xNew TimerEventHandler(this);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // Made with the screen rather than at its start, so that the screen's start and stop balance in the
    // memory tracking lines.
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    m_pVoice->AddPhrase(cPhrase, static_cast<int16_t>(cPhrase));
}

// Channels are stopped while the animation service still exists, and then the helpers are deleted.
WaitingToPlayUI::~WaitingToPlayUI()
{
    StopChannels();
    delete m_pVoice;
    delete m_pSfx;
    delete m_pStep;
    delete m_pCountdown;
    delete m_pDB;
    delete m_pAnim;
}

// Any state number not listed, including 0, reads as "waiting to start". Two states share the
// face-off text.
const char* WaitingToPlayUI::StateText(int32_t state)
{
    switch (state)
    {
    case 13:
        return "playing the composition round";
    case 14:
        return "playing the voting round";
    case 15:
        return "displaying the players' scores";
    case 16:
        return "choosing the next category";
    case 17:
        return "playing ads";
    case 21:
    case 22:
        return "playing the face-off round";
    default:
        return "waiting to start";
    }
}

// Using the channel as the depth puts channel 0, the background, lowest and each name's channel
// above it.
void WaitingToPlayUI::Play(int16_t channel, int16_t scene)
{
    // A scene replaces the one its channel holds.
    if (m_pAnim->IsChannelActive(channel))
        m_pAnim->StopScene(channel);
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    // The names' channels lie above the panel's: with equal depths the order would follow whichever
    // sprite slots happened to be free (the background's tiles free some of the lowest).
    r.depth = channel;
    m_pAnim->Play(r);
}

// The null check lets the destructor call this safely even if the animation service was never
// made.
void WaitingToPlayUI::StopChannels()
{
    if (!m_pAnim)
        return;
    for (int16_t c = 0; c <= cEndChannel; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

// m_started is never cleared in this file, so any later ET_Startup is ignored. The step interval
// is reset because Shutdown quarters it.
void WaitingToPlayUI::Startup()
{
    if (m_started)
        return;
    xTrace("WaitingToPlayUI: Startup (time = %d)", static_cast<int>(xTickCount()));
    m_started = true;
    SetActive(1);
    m_phase = ePhaseStart;
    m_stepMs = cStepMs;
    PostTo(m_pDB, ET_Startup);
    if (m_pParent)
    {
        PostTo(m_pParent, ET_PlayerListUIStartup);
        PostTo(m_pParent, ET_ChatBoxUIStartup);
        PostTo(m_pParent, ET_KeySetFocus);
    }
    m_pAnim->SetText(cMomentSlot, "One moment please...");
    m_pAnim->SetText(cPlayersSlot, "Players");
    Play(0, cSceneBackground);
    m_pVoice->PlayPhrase(cPhrase);
}

void WaitingToPlayUI::OnWaiting(int16_t channel)
{
    // The background scene's first wait on channel 0 ends startup, once. A player list that is
    // already complete is handled at once by SendTo, and a state that arrived early gets its
    // countdown now.
    if (channel == 0 && m_phase == ePhaseStart && !m_startupDone)
    {
        m_startupDone = true;
        xTrace("WaitingToPlayUI: Startup done");
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        if (PlayerDBService::IsPlayerListComplete())
            SendTo(this, ET_PlayerList);
        StartCountdown();
        return;
    }
    // Each name that has come in calls the next.
    if (m_phase == ePhaseNamesAppear && channel == m_shown && m_shown < static_cast<int>(m_names.size()))
        ShowName(m_shown + 1);
}

// i is 1-based: name 1 goes to slot cFirstNameSlot + 1 and plays scene 5, and name 2 plays scene
// 8.
void WaitingToPlayUI::ShowName(int i)
{
    m_shown = i;
    m_pAnim->SetText(cFirstNameSlot + i, m_names[static_cast<size_t>(i - 1)].c_str());
    Play(static_cast<int16_t>(i), static_cast<int16_t>(3 * i + 2));
}

void WaitingToPlayUI::OnPlayerList()
{
    // A list that comes before startup is done is dropped here; OnWaiting asks for it again if it
    // is complete by then.
    if (m_gotList || m_bShuttingDown || !m_startupDone)
        return;
    m_gotList = true;
    xTrace("WaitingToPlayUI: Got player list (time = %d)", static_cast<int>(xTickCount()));
    // At most cMaxNames records are taken, and null records are skipped. The three vectors stay
    // index-aligned, and an empty name falls back to the nickname.
    for (int i = 0; i < PlayerDBService::GetPlayerCount() && static_cast<int>(m_names.size()) < cMaxNames;
         ++i)
        if (const PlayerRecord* p = PlayerDBService::GetPlayer(i))
        {
            m_names.push_back(p->name.empty() ? p->nickname : p->name);
            m_nicknames.push_back(p->nickname);
            m_scores.push_back(p->score);
        }
    m_phase = ePhaseNamesAppear;
    if (!m_names.empty())
    {
        ShowName(1);
        if (m_pSfx && SoundEffectsService::GetEffectSlot(cEffectNames) >= 0)
        {
            m_pSfx->StopEffects(cEffectsChannel);
            m_pSfx->PlayEffect(cEffectNames, 1, cEffectsChannel);
        }
    }
    // The step timer runs even with no names, so the phases still advance to the closing scene.
    StartStep();
}

void WaitingToPlayUI::StartStep()
{
    // Clearing first leaves only one step pending when Shutdown restarts the timer.
    m_pStep->ClearTimer(0);
    m_pStep->SetTimer(0, m_stepMs, 1);
}

void WaitingToPlayUI::OnStep()
{
    // The first step adds every name with its score to the parent's player list and flies each
    // name out with scene 2i + 45. For example, name 1 plays scene 47 and name 3 plays scene 51.
    if (m_phase == ePhaseNamesAppear)
    {
        m_phase = ePhaseNamesMove;
        for (int i = 1; i <= static_cast<int>(m_names.size()); ++i)
        {
            const size_t k = static_cast<size_t>(i - 1);
            Event add(ET_PlayerListAdd);
            add.SetParam(0, m_names[k].c_str());
            add.SetParam(1, m_scores[k]);
            if (m_pParent)
                SendTo(m_pParent, add);
            // Names that had not come in yet fly off with the others.
            m_pAnim->SetText(cFirstNameSlot + i, m_names[k].c_str());
            Play(static_cast<int16_t>(i), static_cast<int16_t>(2 * i + 45));
        }
        m_shown = static_cast<int>(m_names.size());
        StartStep();
        return;
    }
    // The second step stops the name channels and clears every name slot up to cMaxNames, then
    // plays the clearing scene on channel 0.
    if (m_phase == ePhaseNamesMove)
    {
        m_phase = ePhaseNamesGone;
        for (int16_t c = 1; c <= cMaxNames; ++c)
            if (m_pAnim->IsChannelActive(c))
                m_pAnim->StopScene(c);
        for (int i = 1; i <= cMaxNames; ++i)
            m_pAnim->SetText(cFirstNameSlot + i, nullptr);
        Play(0, cSceneClear);
    }
}

void WaitingToPlayUI::OnAnimateDone(int16_t channel)
{
    // When the clearing scene ends, a shutdown finishes at once; otherwise the hold scene plays on
    // the end channel. During a shutdown, the end channel's done report finishes.
    if (channel == 0 && m_phase == ePhaseNamesGone)
    {
        if (m_bShuttingDown)
        {
            Finish();
            return;
        }
        m_phase = ePhaseClosing;
        Play(cEndChannel, cSceneHold);
        return;
    }
    if (channel == cEndChannel && m_bShuttingDown)
        Finish();
}

void WaitingToPlayUI::OnCurrentState(int32_t state)
{
    if (m_bShuttingDown)
        return;
    const char* text = StateText(state);
    char line[128];
    std::snprintf(line, sizeof line, "This game is currently %s.", text);
    m_pAnim->SetText(cStateSlot, line);
    const uint32_t left = QuorGameService::RoundTimeLeft(true);
    xTrace("WaitingToPlayUI: ET_QuorCurrentState = %d (%s), msecs wait = %d, active = %d",
           static_cast<int>(state), text, static_cast<int>(left), static_cast<int>(IsActive()));
    // A state that comes before the opening scene is done is applied when it is.
    m_countdownPending = true;
    StartCountdown();
}

void WaitingToPlayUI::StartCountdown()
{
    // The pending flag is kept until the screen is active and started up and not shutting down. A
    // state at or below cMinCountdownMs left shows no countdown. The countdown control is started
    // once and afterwards only set again.
    if (!m_countdownPending || !IsActive() || !m_startupDone || m_bShuttingDown)
        return;
    m_countdownPending = false;
    const uint32_t left = QuorGameService::RoundTimeLeft(true);
    if (left <= cMinCountdownMs)
        return;
    if (!m_countdownUp)
    {
        m_countdownUp = true;
        SendTo(m_pCountdown, ET_Startup);
    }
    m_pCountdown->Set(left);
}

void WaitingToPlayUI::Shutdown()
{
    // Repeated shutdowns, or one before any startup, are ignored.
    if (!m_started || m_bShuttingDown)
    {
        xTrace("WaitingToPlayUI: WARNING! Multiple ET_Shutdown events");
        return;
    }
    xTrace("WaitingToPlayUI: Shutdown.");
    m_bShuttingDown = true;
    PostTo(m_pDB, ET_Shutdown);
    if (m_countdownUp)
    {
        m_countdownUp = false;
        PostTo(m_pCountdown, ET_Shutdown);
    }
    // Quartering speeds the remaining steps; for example, a 2000 ms step becomes 500 ms.
    m_stepMs /= 4;
    if (m_pSfx)
        m_pSfx->StopEffects(cEffectsChannel);
    // From the start phase the screen finishes at once. In the name phases the shorter step is
    // restarted. In the closing phase the close scene plays, and its end on the end channel
    // finishes.
    switch (m_phase)
    {
    case ePhaseStart:
        Finish();
        break;
    case ePhaseNamesAppear:
    case ePhaseNamesMove:
        StartStep();
        break;
    case ePhaseClosing:
        Play(cEndChannel, cSceneClose);
        break;
    default: // the clearing scene is playing; its end finishes
        break;
    }
}

void WaitingToPlayUI::Finish()
{
    // Finish is once-only. Setting m_finished makes Handle drop later scene and step events.
    if (m_finished)
        return;
    if (!m_bShuttingDown)
        xReportHere("m_bShuttingDown is NOT TRUE");
    m_finished = true;
    StopChannels();
    if (m_pStep)
        m_pStep->ClearTimer(0);
    if (m_pVoice)
        m_pVoice->StopVoice();
    m_pAnim->SetText(cStateSlot, nullptr);
    xTrace("WaitingToPlayUI: Shutdown done");
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    SetActive(0);
}

int16_t WaitingToPlayUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    // The first number is read as a channel for every event, but only the animation cases use it.
    const int16_t channel = static_cast<int16_t>(event.GetNumber(0));
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_Shutdown:
        Shutdown();
        return 0;
    case ET_AnimateWaiting:
        if (pSource == m_pAnim && !m_finished)
            OnWaiting(channel);
        return 0;
    case ET_AnimateDone:
        if (pSource == m_pAnim && !m_finished)
            OnAnimateDone(channel);
        return 0;
    case ET_PlayerList:
        OnPlayerList();
        return 0;
    case ET_Timer:
        if (pSource == m_pStep && !m_finished)
            OnStep();
        return 0;
    case ET_QuorCurrentState:
        OnCurrentState(event.GetNumber(0));
        return 0;
    case ET_StartupDone:
    case ET_ShutdownDone:
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
