// The composition round screen: its start-up chain follows the host's voice and the controls' reports,
// its exit chain runs from any phase and is bounded by the hurry-up timer.
#include "GameClient/Screens/CompositionUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/DisplayAcronym.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Runs one composition round as an event handler whose Handle routes every event. Start-up goes
// intro phrase (skipped in a face-off), title, panel, category art, "Quor is" phrase (skipped in a
// face-off), acronym, edit field, timer and status scene, each step started by the previous one's
// report; StartupDone then sets the countdown and tells the parent. The exit goes status, answer
// counter, acronym, edit, timer, panel, then title, with m_exitPhase naming the awaited step.
// m_running, m_starting and m_exiting decide which events still act.
constexpr int16_t cEffectsChannel = 3;
constexpr int32_t cEffectNaughty = 6;
constexpr int32_t cEffectAccepted = 17;
constexpr int32_t cEffectRefused = 18;
constexpr int16_t cMusicRound = 1;
constexpr int16_t cMusicFaceoffLast = 5;
constexpr int16_t cKeyTab = 9;
constexpr int16_t cKeyEnter = 13;
// The filter's result buffer and the phrase buffer of the match.
constexpr size_t cFilterBuffer = 513;
// Play always sets cFlagOnce and adds cFlagHold only for holding scenes; the start-up title and
// panel use it, and start-up moves on from them on their ET_AnimateWaiting.
constexpr uint16_t cFlagOnce = 1;
constexpr uint16_t cFlagHold = 0x4000;
} // namespace

// Builds each child once and leaves the screen inactive until Startup. The game and background
// services exist only when their master instances do, so m_pGame and m_pBackground may be null and
// each use checks them.
CompositionUI::CompositionUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("CompositionUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pAcronym = xNew DisplayAcronym(this);
    xPoint centre;
    centre.x = cAcronymX;
    centre.y = cAcronymY;
    m_pAcronym->Init(centre, 0);
    if (QuorGameService::HasMaster())
        m_pGame = xNew QuorGameService(this, false);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // Registered once (each round loads and unloads them), so a round leaves no objects behind.
    for (int32_t id : {cPhraseIntro, cPhraseQuorIs, cPhraseBegin})
    {
        m_pVoice->AddPhrase(id, static_cast<int16_t>(id));
        m_pVoice->GetPhrase(id)->Unload();
    }
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    m_pSound = CreateSoundService(this, 0);
    if (m_pSound)
        m_pSound->Init();
    m_pEdit = xNew EditControl(this);
    m_pEdit->Init(eSlotEdit, cArt, eSceneEditBackground, eSceneEditClosing, eSceneEditOpening,
                  eSceneEditCaret, 0, EditControl::eCaretSteady);
    // The field takes answers from the host's "begin" on.
    m_pEdit->SetEnableOnOpen(false);
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(10, TimerControl::eStyleBar, 0);
    m_alarm.Attach(m_pTimer, m_pSound, m_pSfx, 3);
    m_pHurry = xNew TimerEventHandler(this);
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
}

// Restores the voice mute and stops all channels while m_pAnim still exists, then deletes the
// children, the animation service last.
CompositionUI::~CompositionUI()
{
    m_alarm.RestoreVoiceMute();
    if (m_pAnim)
        StopAll();
    delete m_pBackground;
    delete m_pHurry;
    delete m_pTimer;
    delete m_pEdit;
    delete m_pSound;
    delete m_pSfx;
    delete m_pVoice;
    delete m_pGame;
    delete m_pAcronym;
    delete m_pAnim;
}

// Gives the hurry-up delay counted from Shutdown. Up to the round's nominal end it is the full
// cHurryMs; past it the overtime is taken off, e.g. 2000 ms over gives cHurryMs − 2000, so the
// timer fires cHurryMs after the nominal end. From cHurryMs of overtime on it returns 1, not 0.
// The subtraction runs only when elapsed exceeds duration, so it cannot wrap.
uint32_t CompositionUI::HurryInterval(uint32_t duration, uint32_t elapsed)
{
    if (elapsed <= duration)
        return cHurryMs;
    const uint32_t overtime = elapsed - duration;
    return overtime < cHurryMs ? cHurryMs - overtime : 1;
}

void CompositionUI::PostSelf(uint32_t type)
{
    xTrace("CompositionUI: %s", Event(type).GetTypeName());
    PostTo(this, type);
}

// Handle takes animate events from this screen as well as from m_pAnim, so a step with nothing to
// play can report its channel done and OnAnimate moves on just as for a real scene.
void CompositionUI::PostAnimate(uint32_t type, int16_t channel)
{
    Event event(type);
    event.SetParam(0, static_cast<int32_t>(channel));
    PostTo(this, event);
}

void CompositionUI::Play(int16_t channel, int16_t scene, bool holds)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = holds ? static_cast<uint16_t>(cFlagOnce | cFlagHold) : cFlagOnce;
    m_pAnim->Play(r);
}

bool CompositionUI::ChannelActive(int16_t channel) const { return m_pAnim->IsChannelActive(channel); }

void CompositionUI::Stop(int16_t channel)
{
    if (ChannelActive(channel))
        m_pAnim->StopScene(channel);
}

// Walks channel numbers from eChannelTitle to eChannelHighlight inclusive; a channel outside that
// range is not stopped here.
void CompositionUI::StopAll()
{
    for (int16_t c = eChannelTitle; c <= eChannelHighlight; ++c)
        Stop(c);
}

void CompositionUI::ReleaseResources()
{
    if (ResourceService* pRes = ResourceService::Get())
        pRes->ApplyPendingUpdates();
}

void CompositionUI::Status(const char* text, bool error)
{
    m_pAnim->SetText(eSlotStatus, text);
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->SetColorIndex(eSlotStatus, error ? 1 : 0);
    m_pAnim->RedrawChannel(eChannelStatus);
}

// Resets every per-round flag and counter and clears any hurry timer from the last exit, so a
// reused screen starts clean. Remaining time and start tick are taken together for Shutdown's
// overtime; the phrases loaded here are unloaded in Finish.
void CompositionUI::Startup(int32_t type)
{
    m_type = type;
    SetActive(1);
    m_running = true;
    m_starting = true;
    m_exiting = false;
    m_firstAnswerPending = true;
    m_hurry = false;
    m_pendingResumes = 0;
    m_answerCount = 0;
    m_alarm.ForgetVoiceMute();
    m_pHurry->ClearTimer(0);
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    if (m_pSfx->GetSoundService())
        m_pSfx->GetSoundService()->SetActive(1);
    const QuorSessionState& s = QuorGameService::GetSessionState();
    xTrace("CompositionUI: Startup (lapse = %d)", static_cast<int>(xTickCount() - s.phaseTick));
    m_duration = QuorGameService::RoundTimeLeft(false);
    m_startTick = xTickCount();
    for (int32_t id : {cPhraseIntro, cPhraseQuorIs, cPhraseBegin})
        m_pVoice->GetPhrase(id)->Load();
    // A face-off goes straight to the background step; a normal round reaches it when the intro
    // phrase starts.
    if (m_type == eCompFaceoff)
        PostSelf(ET_CompUIStartupBackground);
    else
        m_pVoice->PlayPhrase(cPhraseIntro);
    ReleaseResources();
}

// Builds the title from the acronym's length, e.g. four letters gives "4 Letter Round" or "4
// Letter Face-off"; any other type leaves it empty and is reported. Round music loads only in a
// normal round.
void CompositionUI::StartupBackground()
{
    const int letters = static_cast<int>(std::strlen(QuorGameService::GetAcronym()));
    char title[64] = "";
    if (m_type == eCompNormal)
    {
        std::snprintf(title, sizeof title, "%d Letter Round", letters);
        xTrace("CompositionUI: m_pBackground->LoadMusic()");
        if (m_pBackground)
            m_pBackground->LoadMusic(cMusicRound);
    }
    else if (m_type == eCompFaceoff)
        std::snprintf(title, sizeof title, "%d Letter Face-off", letters);
    else
        xReportHere("ERROR: Bad CompUIType.");
    const char* category = QuorGameService::GetCategory();
    for (int i = 0; i < 3; ++i)
    {
        m_pAnim->SetText(eSlotCategory + i, category);
        m_pAnim->SetText(eSlotTitle + i, title);
    }
    Play(eChannelTitle, eSceneTitleIn, true);
}

// Clearing m_starting here stops any later start-up report from acting; the countdown comes from
// AnswerTime before the alarm is armed.
void CompositionUI::StartupDone()
{
    m_starting = false;
    const uint32_t countdown = QuorGameService::AnswerTime(true);
    m_pTimer->Set(countdown);
    m_alarm.Arm();
    PostTo(m_pParent, ET_StartupDone);
}

// An answer must fit the acronym, then the language filter must leave its buffer empty; a
// non-empty result is the offending word and is shown. Only an answer passing both is sent, and
// the accepted or refused effect plays in every case.
void CompositionUI::Submit()
{
    char text[EditControl::cMaxLength + 2] = "";
    m_pEdit->GetText(text, sizeof text);
    bool accepted = false;
    if (!QuorGameService::IsValidAnswer(text))
        Status("Your answer doesn't match the acronym.", true);
    else
    {
        char word[cFilterBuffer] = "";
        QuorGameService::CheckLanguage(text, word, sizeof word);
        if (word[0])
        {
            char line[cFilterBuffer + 64];
            std::snprintf(line, sizeof line, "Oops, \"%s\" is a very naughty word!", word);
            Status(line, true);
            m_pSfx->StopEffects(cEffectsChannel);
            m_pSfx->PlayEffect(cEffectNaughty, 1, cEffectsChannel);
        }
        else
            accepted = true;
    }
    if (accepted)
    {
        const uint32_t elapsed = m_pTimer->Elapsed();
        std::string sent;
        // Each double quote is sent as two single quotes, e.g. say "hi" becomes say ''hi''.
        for (const char* p = text; *p; ++p)
            if (*p == '"')
                sent += "''";
            else
                sent += *p;
        Event response(ET_QuorResponse);
        response.SetParam(0, static_cast<int32_t>(1));
        response.SetParam(1, static_cast<int32_t>(elapsed));
        response.SetParam(2, static_cast<int32_t>(QuorGameService::GetRoundNumber()));
        response.SetParam(3, sent);
        if (m_pGame)
            PostTo(m_pGame, response);
        char line[64];
        // One decimal, e.g. 12340 ms shows "12.3 seconds" in the status line and "12.3 secs" on
        // the timer.
        std::snprintf(line, sizeof line, "Answer accepted: %.01f seconds", elapsed / 1000.0);
        Status(line, false);
        std::snprintf(line, sizeof line, "%.01f secs", elapsed / 1000.0);
        m_pTimer->Mark(line);
        PostTo(m_pEdit, ET_KeyChangeFocus);
    }
    m_pSfx->PlayEffect(accepted ? cEffectAccepted : cEffectRefused, 1, cEffectsChannel);
}

// The first report takes the count carried by the event, so answers counted before the counter
// showed are included; each later report adds one. The label is singular only at exactly one.
void CompositionUI::AnswerReceived(int32_t count)
{
    xTrace("ET_QuorAnswerReceived");
    if (m_firstAnswerPending)
        m_answerCount = count;
    else
        ++m_answerCount;
    m_pAnim->SetText(eSlotCountLabel, m_answerCount == 1 ? "Answer Accepted" : "Answers Accepted");
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(m_answerCount));
    m_pAnim->SetText(eSlotCount, number);
    if (m_firstAnswerPending)
    {
        Play(eChannelAnswerAccepted, eSceneCount, false);
        Play(eChannelHighlight, eSceneCountHighlight, false);
        m_firstAnswerPending = false;
        return;
    }
    Stop(eChannelHighlight);
    // m_pendingResumes counts counter replays still queued: the channel is resumed here only when
    // none is queued, and each ET_AnimateWaiting on it in OnAnimate takes one away.
    if (m_pendingResumes == 0)
    {
        xTrace("ET_QuorAnswerReceived does Resume( eChannelAnswerAccepted)");
        m_pAnim->Resume(eChannelAnswerAccepted);
    }
    ++m_pendingResumes;
    Play(eChannelAnswerAccepted, eSceneCount, false);
}

// Fire says which alarm the timer value reached. The sound alarm stops key clicks; the last one
// stops and unloads music: the round music in a normal round, the last face-off music only after
// round 2.
void CompositionUI::Alarm(uint32_t value)
{
    const int which = m_alarm.Fire(value);
    if (which == RoundAlarm::eAlarmSound)
        m_pEdit->SetKeyClicks(false);
    else if (which == RoundAlarm::eAlarmLast && m_pBackground)
    {
        if (m_type == eCompNormal)
        {
            m_pBackground->ShutdownMusic(true);
            m_pBackground->UnloadMusic(cMusicRound);
        }
        else if (QuorGameService::GetRoundNumber() > 2)
        {
            m_pBackground->ShutdownMusic(true);
            m_pBackground->UnloadMusic(cMusicFaceoffLast);
        }
    }
}

// Starts the exit from any phase. The hurry timer is rearmed from HurryInterval, so the quick
// shutdown comes no later than cHurryMs after the round's nominal end, or at once when the round
// has already run over by that much.
void CompositionUI::Shutdown()
{
    m_running = false;
    m_starting = false;
    m_exiting = true;
    m_exitPhase = eExitStatus;
    PostSelf(ET_CompUIShutdownInstructions);
    if (m_pGame)
        PostTo(m_pGame, ET_Shutdown);
    m_pSfx->StopEffects(cEffectsChannel);
    m_alarm.RestoreVoiceMute();
    xTrace("CompositionUI: Shutdown.");
    const uint32_t elapsed = xTickCount() - m_startTick;
    xTrace("CompositionUI: Round duration = %d, elapsed = %d, overtime = %d", static_cast<int>(m_duration),
           static_cast<int>(elapsed), static_cast<int>(elapsed - m_duration));
    m_pHurry->ClearTimer(0);
    m_pHurry->SetTimer(0, HurryInterval(m_duration, elapsed), 0);
}

// Each step starts its out-scene or child shutdown, or reports itself done when there is nothing
// to undo or, for the edit and panel, the hurry timer has fired.
void CompositionUI::ShutdownStep(uint32_t type)
{
    switch (type)
    {
    case ET_CompUIShutdownInstructions:
        if (ChannelActive(eChannelStatus))
            m_pAnim->Resume(eChannelStatus);
        else
            PostAnimate(ET_AnimateDone, eChannelStatus);
        break;
    case ET_CompUIShutdownAnswerAccepted:
        // With no answer in, the counter never played, so the step is done at once; otherwise both
        // counter channels stop and the chain waits for the counter's ET_AnimateDone.
        if (m_firstAnswerPending || !ChannelActive(eChannelAnswerAccepted))
            PostAnimate(ET_AnimateDone, eChannelAnswerAccepted);
        else
        {
            Stop(eChannelHighlight);
            Stop(eChannelAnswerAccepted);
        }
        break;
    case ET_CompUIShutdownEdit:
        m_exitPhase = eExitEdit;
        if (m_hurry || !m_pEdit->IsActive())
            ExitChildDone(m_pEdit);
        else
            PostTo(m_pEdit, ET_Shutdown);
        break;
    case ET_CompUIShutdownTimer:
        m_exitPhase = eExitTimer;
        if (m_pTimer->IsActive())
            PostTo(m_pTimer, ET_Shutdown);
        else
            ExitChildDone(m_pTimer);
        break;
    case ET_CompUIShutdownBackground: {
        m_exitPhase = eExitPanel;
        const bool wasShown = ChannelActive(eChannelPanel);
        Stop(eChannelPanel);
        if (wasShown && !m_hurry)
            Play(eChannelPanel, eScenePanelOut, false);
        else
            PostAnimate(ET_AnimateDone, eChannelPanel);
        break;
    }
    default:
        break;
    }
}

// Takes a child's ET_ShutdownDone or a direct call from a step that skipped the child: acronym
// leads to the edit step, edit to the timer step, timer to the background step.
void CompositionUI::ExitChildDone(const EventHandler* pChild)
{
    // Quick shutdowns answer at once, whatever step the chain is at: only the awaited child moves it on.
    if (pChild == m_pAcronym && m_exitPhase == eExitAcronym)
        PostSelf(ET_CompUIShutdownEdit);
    else if (pChild == m_pEdit && m_exitPhase == eExitEdit)
        PostSelf(ET_CompUIShutdownTimer);
    else if (pChild == m_pTimer && m_exitPhase == eExitTimer)
        PostSelf(ET_CompUIShutdownBackground);
}

// m_exiting is cleared before ET_ShutdownDone is posted to this screen, so Handle treats it as the
// final report, clears the hurry timer and tells the parent instead of passing it to
// ExitChildDone.
void CompositionUI::Finish()
{
    m_exitPhase = eExitNone;
    m_exiting = false;
    m_pVoice->StopVoice();
    for (int32_t id : {cPhraseIntro, cPhraseQuorIs, cPhraseBegin})
        if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(id))
            pPhrase->Unload();
    PostTo(this, ET_ShutdownDone);
    StopAll();
    ReleaseResources();
    SetActive(0);
}

void CompositionUI::OnAnimate(uint32_t type, int16_t channel)
{
    const bool waiting = type == ET_AnimateWaiting;
    if (m_exiting)
    {
        // A scene coming to its rest on the way out is let go on; each step waits for its own channel.
        if (waiting)
        {
            if (channel == eChannelStatus || channel == eChannelAnswerAccepted)
                m_pAnim->Resume(channel);
            return;
        }
        // A done report moves the chain only when its channel matches the awaited phase: status
        // leads to the counter, counter to the acronym, panel to the title's out-scene, title to
        // Finish.
        if (channel == eChannelStatus && m_exitPhase == eExitStatus)
        {
            m_exitPhase = eExitCounter;
            PostSelf(ET_CompUIShutdownAnswerAccepted);
        }
        else if (channel == eChannelAnswerAccepted && m_exitPhase == eExitCounter)
        {
            m_exitPhase = eExitAcronym;
            // An inactive acronym or a hurried exit skips its shutdown and goes straight to the
            // edit step.
            if (m_hurry || !m_pAcronym->IsActive())
                ExitChildDone(m_pAcronym);
            else
                PostTo(m_pAcronym, ET_Shutdown);
        }
        else if (channel == eChannelPanel && m_exitPhase == eExitPanel)
        {
            m_exitPhase = eExitTitle;
            Stop(eChannelTitle);
            if (m_hurry)
                PostAnimate(ET_AnimateDone, eChannelTitle);
            else
                Play(eChannelTitle, eSceneTitleOut, false);
        }
        else if (channel == eChannelTitle && m_exitPhase == eExitTitle)
            Finish();
        return;
    }
    if (!m_running)
        return;
    switch (channel)
    {
    case eChannelTitle:
        if (waiting && m_starting)
            Play(eChannelPanel, eScenePanelIn, true);
        break;
    case eChannelPanel:
        if (waiting && m_starting)
        {
            xTrace("CompositionUI: m_pBackground->StartupCategoryArt()");
            // Category art starts only in a normal round or the first face-off round, and only
            // with a background service; otherwise the step reports done at once.
            if ((m_type == eCompFaceoff && QuorGameService::GetRoundNumber() != 1) || !m_pBackground)
                PostTo(this, ET_BackgroundCategoryStartupDone);
            else
                m_pBackground->StartCategory(
                    BackgroundService::CategoryFromName(QuorGameService::GetCategory()));
        }
        break;
    case eChannelStatus:
        // Art that lacks the status scene ends it at once: the chain still goes on.
        if (m_starting)
            PostTo(this, ET_StartupDone);
        break;
    case eChannelAnswerAccepted:
        // Only a waiting report with replays queued counts: it takes one away and resumes while
        // any remain. With 2 queued, the first leaves 1 and resumes, the second leaves 0 and the
        // counter rests. With none queued nothing is taken.
        if (waiting && m_pendingResumes > 0 && --m_pendingResumes > 0)
        {
            xTrace("ET_AnimateWaiting does Resume( eChannelAnswerAccepted)");
            m_pAnim->Resume(eChannelAnswerAccepted);
        }
        break;
    default:
        break;
    }
}

int16_t CompositionUI::Handle(Event& event)
{
    EventHandler* pSource = event.GetSource();
    const uint32_t type = event.GetType();
    switch (type)
    {
    case ET_Startup:
        Startup(static_cast<int32_t>(event.GetParam(0)));
        return 0;
    case ET_Shutdown:
        // A running or starting screen begins the exit. An idle one not exiting reports done at
        // once; a shutdown during an exit is dropped, as the running exit will report.
        if (m_running || m_starting)
            Shutdown();
        else if (!m_exiting)
            PostTo(m_pParent, ET_ShutdownDone);
        return 0;
    case ET_HostVoicePhraseStart: {
        const int32_t phrase = static_cast<int32_t>(event.GetParam(0));
        if (!m_running)
            return 0;
        if (phrase == cPhraseIntro && m_starting)
            PostSelf(ET_CompUIStartupBackground);
        else if (phrase == cPhraseBegin)
        {
            if (m_type == eCompNormal && m_pBackground)
            {
                m_pBackground->StartupMusic(cMusicRound);
                xTrace("CompositionUI: m_pBackground->StartupMusic()");
            }
            // In a face-off only the two players answer; the others wait for the vote.
            if (m_type == eCompFaceoff && !QuorGameService::IsFaceoffPlayer())
                Status("The face-off players are answering", false);
            else
            {
                Status("Type your answer and press Enter", false);
                SendTo(m_pEdit, ET_Enable);
                PostTo(this, ET_KeySetFocus);
            }
        }
        return 0;
    }
    case ET_HostVoicePhraseDone:
        if (m_running && static_cast<int32_t>(event.GetParam(0)) == cPhraseQuorIs)
            PostTo(m_pAcronym, ET_Startup);
        return 0;
    case ET_CompUIStartupBackground:
        if (m_running)
            StartupBackground();
        return 0;
    case ET_BackgroundCategoryStartupDone:
        if (!m_running || !m_starting)
            return 0;
        xTrace("CompositionUI: ET_BackgroundCategoryStartupDone%s",
               m_type == eCompFaceoff ? "" : "--StartupPhrase(cResIDQuor_is)");
        m_pAcronym->SetAcronym(QuorGameService::GetAcronym());
        if (m_type == eCompFaceoff)
            PostTo(m_pAcronym, ET_Startup);
        else
            m_pVoice->PlayPhrase(cPhraseQuorIs);
        return 0;
    case ET_CompUIStartupEdit:
        if (!m_running)
            return 0;
        m_pEdit->SetOpenWithSound(true);
        m_pEdit->SetKeyClicks(true);
        PostTo(m_pEdit, ET_Startup);
        return 0;
    case ET_CompUIStartupTimer:
        if (!m_running)
            return 0;
        PostTo(m_pTimer, ET_Startup);
        return 0;
    case ET_CompUIStartupInstructions:
        if (!m_running)
            return 0;
        m_pAnim->SetText(eSlotStatus, "");
        Play(eChannelStatus, eSceneStatus, false);
        return 0;
    case ET_StartupDone:
        // Each child's report starts the next: acronym, edit, timer, status scene, whose report
        // from this screen ends start-up. Other sources, or reports after start-up, do nothing.
        if (!m_running || !m_starting)
            return 0;
        if (pSource == m_pAcronym)
            PostSelf(ET_CompUIStartupEdit);
        else if (pSource == m_pEdit)
            PostSelf(ET_CompUIStartupTimer);
        else if (pSource == m_pTimer)
            PostSelf(ET_CompUIStartupInstructions);
        else if (pSource == this)
            StartupDone();
        return 0;
    case ET_ResetDone:
        if (pSource == m_pTimer && m_running)
        {
            xTrace("CompositionUI: ET_ResetDone--StartupPhrase(cResIDBegin)");
            m_pVoice->PlayPhrase(cPhraseBegin);
            if (m_type == eCompFaceoff && m_pBackground)
                m_pBackground->StartMusicForRound(static_cast<int16_t>(QuorGameService::GetRoundNumber()));
        }
        return 0;
    case ET_Notify:
        if (pSource == m_pTimer && m_running)
            Alarm(static_cast<uint32_t>(event.GetParam(0)));
        return 0;
    case ET_Timer:
        // The round timer running out disables the field. The hurry timer firing during an exit
        // sets m_hurry, so later steps skip their out-scenes, and quick-shuts the acronym and
        // field; ExitChildDone acts on their reports only at their own step.
        if (pSource == m_pTimer && m_running)
        {
            Status("Time is up!", false);
            SendTo(m_pEdit, ET_Disable);
        }
        else if (pSource == m_pHurry && m_exiting)
        {
            xTrace("CompositionUI: Hurry up shutdown process");
            m_hurry = true;
            SendTo(m_pAcronym, ET_ShutdownQuick);
            SendTo(m_pEdit, ET_ShutdownQuick);
        }
        return 0;
    case ET_Key: {
        if (!m_running)
            return 0;
        int16_t key = 0;
        event.GetParam(0, key);
        // Enter submits only while the field is open and enabled, so it does nothing before
        // "begin" enables the field or after time is up.
        if (key == cKeyTab)
            PostTo(m_pEdit, ET_KeyChangeFocus);
        else if (key == cKeyEnter && m_pEdit->IsOpen() && m_pEdit->IsEnabled())
            Submit();
        return 0;
    }
    case ET_KeySetFocus:
        SendTo(m_pEdit, ET_KeySetFocus);
        return 0;
    case ET_KeyGotFocus:
        xTrace("CompositionUI: Got keyboard focus.");
        return 0;
    case ET_KeyLostFocus:
        xTrace("CompositionUI: Lost keyboard focus.");
        return 0;
    case ET_QuorAnswerReceived:
        if (m_running)
            AnswerReceived(static_cast<int32_t>(event.GetParam(0)));
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        if (pSource == m_pAnim || pSource == this)
            OnAnimate(type, static_cast<int16_t>(event.GetParam(0)));
        return 0;
    case ET_ShutdownDone:
        // From this screen while not exiting, it is Finish's report: channels stop, the hurry
        // timer clears and the parent is told. During an exit it is a child's report; otherwise it
        // is dropped.
        if (!m_exiting && pSource == this)
        {
            StopAll();
            m_pHurry->ClearTimer(0);
            PostTo(m_pParent, ET_ShutdownDone);
        }
        else if (m_exiting)
            ExitChildDone(pSource);
        return 0;
    case ET_CompUIShutdownInstructions:
    case ET_CompUIShutdownAnswerAccepted:
    case ET_CompUIShutdownEdit:
    case ET_CompUIShutdownTimer:
    case ET_CompUIShutdownBackground:
        if (m_exiting)
            ShutdownStep(type);
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
