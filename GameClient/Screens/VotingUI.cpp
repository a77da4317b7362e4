// The voting round screen: start-up with the title and the board's intake, the vote, the scores handed to
// the board, and an exit bounded by two shutdown timers whatever the board or the art still does.
#include "GameClient/Screens/VotingUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Screens/Display.h"
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{
// Sound channel numbers for PlayEffect: the looping intake effect goes on one channel, and the
// opening and vote effects go on another.
constexpr int16_t cLoopChannel = 1;
constexpr int16_t cEffectsChannel = 3;
constexpr int32_t cEffectIntake = 4;
constexpr int32_t cEffectOpen = 10;
constexpr int32_t cEffectRefused = 18;
constexpr int32_t cEffectAccepted = 20;
constexpr int16_t cMusicVoting = 7;
// ChatCommand runs only for chat events whose first number equals cCommandVote, and an accepted
// vote goes out as an ET_QuorResponse whose first parameter is cResponseVote.
constexpr int32_t cCommandVote = 1;
constexpr int32_t cResponseVote = 2;
} // namespace

// Every helper is built once for the screen's whole life, and the screen stays inactive until
// ET_Startup. The game and background services are made only when their master instances exist,
// and the sound service may come back null, so each later use of these three checks for null
// first.
VotingUI::VotingUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("VotingUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(10, TimerControl::eStyleBar, 0);
    if (QuorGameService::HasMaster())
        m_pGame = xNew QuorGameService(this, false);
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    m_pSound = CreateSoundService(this, 0);
    if (m_pSound)
        m_pSound->Init();
    // The round alarm is tied to the countdown and to both sound services, and Alarm() later asks
    // it which stage a timer notification reached.
    m_alarm.Attach(m_pTimer, m_pSound, m_pSfx, 3);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // Registered once; each round loads them and the exit unloads them.
    for (int32_t id : {cPhraseIntro, cPhraseScores})
    {
        // The phrase id doubles as its sound resource number, narrowed to int16_t; 1204 and 1205
        // both fit. Each phrase is unloaded at once, so nothing is held until Startup loads it.
        m_pVoice->AddPhrase(id, static_cast<int16_t>(id));
        m_pVoice->GetPhrase(id)->Unload();
    }
    // The board shares the effects service, and ET_SoundEffectsSfxStart from that service is
    // passed on to the board's EffectStarted.
    m_pBoard = xNew Display(this, m_pSfx);
    m_pShutdown1 = xNew TimerEventHandler(this);
    m_pShutdown2 = xNew TimerEventHandler(this);
}

// The voice mute is restored before anything is torn down. The helpers are deleted in exactly the
// reverse of their creation order, and deleting a null pointer does nothing, so the optional
// services need no check.
VotingUI::~VotingUI()
{
    m_alarm.RestoreVoiceMute();
    if (m_pAnim)
        StopAll();
    delete m_pShutdown2;
    delete m_pShutdown1;
    delete m_pBoard;
    delete m_pVoice;
    delete m_pSound;
    delete m_pSfx;
    delete m_pBackground;
    delete m_pGame;
    delete m_pTimer;
    delete m_pAnim;
}

void VotingUI::Play(int16_t channel, int16_t start, bool holds)
{
    ScreenKit::Play(*m_pAnim, channel, start, holds);
}

// The title and panel channels are passed as the bounds, and the board's channel number lies
// between them.
void VotingUI::StopAll() { ScreenKit::StopChannels(*m_pAnim, eChannelTitle, eChannelPanel); }

void VotingUI::ReleaseResources() { ScreenKit::ReleaseResources(); }

// The panel channel is redrawn so that new status text shows at once instead of at that channel's
// next frame.
void VotingUI::Status(const char* text)
{
    m_pAnim->SetText(eSlotStatus, text);
    m_pAnim->RedrawChannel(eChannelPanel);
}

void VotingUI::ChatLine(const char* text) { ScreenKit::PostChatLine(*this, m_pParent, text); }

void VotingUI::PostFreeze(int32_t freeze)
{
    Event event(ET_PlayerListFreeze);
    event.SetParam(0, freeze);
    PostTo(m_pParent, event);
}

// The lapse is the unsigned difference from the session's phase tick, cast to signed, so it stays
// right across a tick counter wrap. For example, a phase tick of 4294967000 and now = 200 gives a
// lapse of 496 ms.
void VotingUI::Startup()
{
    const uint32_t now = xTickCount();
    const auto lapse = static_cast<int32_t>(now - QuorGameService::GetSessionState().phaseTick);
    xTrace("VotingUI: Startup (lapse = %d)", static_cast<int>(lapse));
    // The time left when the vote starts is kept so that Scores can tell how far the scores
    // overran the vote's planned end.
    m_votingDuration = QuorGameService::RoundTimeLeft(false);
    m_votingStart = now;
    // With the scores start set to now and its duration at 0, a Shutdown that comes before any
    // scores counts all elapsed time as overtime. For example, a shutdown 1000 ms after start
    // gives a first shutdown timer of 3000 - 1000 = 2000 ms.
    m_scoresStart = now;
    m_scoresDuration = 0;
    m_missing = 0;
    // The answer-list fields are left untouched here, because the list may already have arrived
    // before the screen came up; Finish resets them for the next round.
    SetActive(1);
    m_running = true;
    m_exiting = false;
    m_finished = false;
    m_hurried = false;
    m_intakeBegun = false;
    m_votesOpen = false;
    m_scoresShown = false;
    m_alarm.ForgetVoiceMute();
    m_winner.clear();
    // A timer still armed from the last round's exit is cleared so it cannot fire into this one.
    m_pShutdown1->ClearTimer(0);
    m_pShutdown2->ClearTimer(0);
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    StopAll();
    // Art let go for an update at the last round's end comes back before anything is played.
    if (!m_pAnim->IsArtLoaded())
        m_pAnim->Load(cArt);
    Status("");

    Play(eChannelBoard, eSceneBoard, true);
    // The title goes into four text slots (117 to 120) and the category into three (25 to 27).
    for (int slot = eSlotTitle; slot < eSlotTitle + 4; ++slot)
        m_pAnim->SetText(slot, "Voting Round");
    const char* category = QuorGameService::GetCategory();
    for (int slot = eSlotCategory; slot < eSlotCategory + 3; ++slot)
        m_pAnim->SetText(slot, category);
    // A screen that comes up late starts its title and panel near their ends, so it catches up.
    int16_t titleStart = eSceneTitle;
    int16_t panelStart = eScenePanel;
    // On a late start, each scene begins near its last frame. For example, a title run of 20
    // frames starts at frame 1 + 15 = 16, five frames from its end, and the panel starts on its
    // final frame. A run shorter than the margin starts at its first frame.
    if (lapse > static_cast<int32_t>(cLateStartMs))
    {
        titleStart = static_cast<int16_t>(eSceneTitle + std::max(0, m_pAnim->RunLength(eSceneTitle) - 5));
        panelStart = static_cast<int16_t>(eScenePanel + std::max(0, m_pAnim->RunLength(eScenePanel) - 1));
        xTrace("VotingUI: late start at frames %d and %d", titleStart, panelStart);
    }
    Play(eChannelTitle, titleStart, true);
    Play(eChannelPanel, panelStart, true);

    m_pBoard->ClearIntake();
    if (m_pSfx->GetSoundService())
        m_pSfx->GetSoundService()->SetActive(1);
    m_pSfx->PlayEffect(cEffectOpen, 1, cEffectsChannel);
    // The phrases are loaded every round, matching the unload in Finish.
    for (int32_t id : {cPhraseIntro, cPhraseScores})
        m_pVoice->GetPhrase(id)->Load();
    xTrace("VotingUI: m_pBackground->LoadMusic()");
    if (m_pBackground)
        m_pBackground->LoadMusic(cMusicVoting);
    // The flag is set even without a background service, so EndMusic's once-only guard works the
    // same either way.
    m_musicLoaded = true;
    ReleaseResources();
    // The answer list may have begun before the screen came up.
    if (m_answersStarted && m_answerCount > 0)
        m_pVoice->PlayPhrase(cPhraseIntro);
}

// StartIntake runs once per round, when the title channel first reports waiting or done. The
// effect count is clamped: 0 answers gives 1, and more answers than board entries gives cEntries.
// The parent hears ET_StartupDone only at this point, not when Startup returns.
void VotingUI::StartIntake()
{
    m_intakeBegun = true;
    m_pSfx->PlayEffect(cEffectIntake, std::clamp<int32_t>(m_answerCount, 1, Display::cEntries), cLoopChannel);
    m_pBoard->ClearIntake();
    m_pBoard->StartIntake();
    PostTo(m_pParent, ET_StartupDone);
}

// The board's ET_StartupDone leads here. With no used entries the countdown is never started, so
// no ET_ResetDone arrives and votes never open. Otherwise the timer is started and set to the
// answer time, and its ET_ResetDone opens the votes in Handle.
void VotingUI::AnswersDone()
{
    m_answersPending = false;
    if (m_pBoard->GetUsedCount() == 0)
    {
        Status("No answers to vote!");
        return;
    }
    PostTo(m_pTimer, ET_Startup);
    m_pTimer->Set(QuorGameService::AnswerTime(true));
    m_alarm.Arm();
}

// Each timer notification value is handed to the alarm, and only its last stage ends the music.
void VotingUI::Alarm(uint32_t value)
{
    if (m_alarm.Fire(value) == RoundAlarm::eAlarmLast)
        EndMusic();
}

void VotingUI::EndMusic()
{
    // The guard makes EndMusic run once per round, whether it is called by the alarm or again
    // later.
    if (!m_musicLoaded)
        return;
    m_musicLoaded = false;
    if (m_pBackground)
    {
        m_pBackground->ShutdownMusic(true);
        m_pBackground->UnloadMusic(cMusicVoting);
    }
}

// The status line keeps the score display's text once scores are shown, rather than being
// overwritten with the time-up message.
void VotingUI::TimeUp()
{
    m_votesOpen = false;
    m_pBoard->SetVotesAllowed(false);
    m_alarm.RestoreVoiceMute();
    if (!m_scoresShown)
        Status("Time is up");
}

// The checks run in order: votes closed, index out of range or entry unused, vote for one's own
// nickname, and only then acceptance. ChatCommand passes 0 as the voter value, so a vote typed in
// chat gets its result echoed to chat. An accepted vote returns early and keeps its button
// selected; every other outcome unselects entry i.
void VotingUI::CastVote(const Event& event)
{
    const auto i = static_cast<int>(event.GetNumber(0, -1));
    const int32_t who = event.GetNumber(2);
    int result = eVoteAccepted;
    if (!m_votesOpen)
    {
        Status("You can't enter a vote now.");
        result = eVoteClosed;
    }
    else if (i < 0 || i >= Display::cEntries || !m_pBoard->GetEntry(i).used)
        result = eVoteUnused;
    else if (m_pBoard->GetEntry(i).nickname == QuorGameService::GetNickname())
    {
        Status("Can't vote for yourself");
        result = eVoteOwn;
    }
    else
    {
        // The response carries the vote kind, the nickname voted for and the current round number.
        Event response(ET_QuorResponse);
        response.SetParam(0, cResponseVote);
        response.SetParam(1, m_pBoard->GetEntry(i).nickname);
        response.SetParam(2, static_cast<int32_t>(QuorGameService::GetRoundNumber()));
        if (m_pGame)
            PostTo(m_pGame, response);
        Status("Vote was accepted");
    }
    switch (result)
    {
    case eVoteAccepted:
        m_pSfx->PlayEffect(cEffectAccepted, 1, cEffectsChannel);
        if (who == 0)
            ChatLine("Vote was accepted");
        return;
    case eVoteOwn:
        m_pSfx->PlayEffect(cEffectRefused, 1, cEffectsChannel);
        if (who == 0)
            ChatLine("Can't vote for yourself");
        break;
    case eVoteUnused:
        Status("Sorry, this is an invalid selection.");
        break;
    default:
        break;
    }
    m_pBoard->Unselect(i);
}

// The argument must start with a digit. strtol then reads only the leading digits, so "3abc" gives
// 3. Chat numbers are 1-based: "3" picks board entry index 2.
void VotingUI::ChatCommand(const Event& event)
{
    const std::string argument = event.GetText(1);
    char line[128];
    if (argument.empty() || !std::isdigit(static_cast<unsigned char>(argument[0])))
    {
        // %.80s caps the echoed argument so the whole message fits the 128-byte line.
        std::snprintf(line, sizeof line, "Sorry, '%.80s' is invalid.", argument.c_str());
        Status(line);
        ChatLine(line);
        return;
    }
    const long n = std::strtol(argument.c_str(), nullptr, 10);
    // Once scores are shown a closed vote is ignored silently, so the score status stays visible.
    if (!m_votesOpen)
    {
        if (!m_scoresShown)
            Status("Can't enter a vote now.");
        return;
    }
    if (n >= 1 && n <= Display::cEntries && m_pBoard->GetEntry(static_cast<int>(n - 1)).used)
    {
        ButtonControl* pButton = m_pBoard->GetButton(static_cast<int>(n - 1));
        // An unselected button is only selected here, and no vote is sent from this method.
        if (!pButton->IsSelected())
        {
            pButton->SetSelected(true);
            return;
        }
        // The same choice again: the button does not change, the vote goes out once more.
        Event again(ET_ButtonSelected);
        again.SetParam(0, static_cast<int32_t>(n - 1));
        again.SetParam(2, int32_t{0});
        CastVote(again);
        return;
    }
    // n is capped at 99999 for printing, so "1234567" reads as '99999'. An out-of-range number
    // such as 0 or 9 also ends up here.
    std::snprintf(line, sizeof line, "Sorry, '%d' is invalid.", static_cast<int>(std::min<long>(n, 99999)));
    Status(line);
    ChatLine(line);
}

// Only the start record of an answer list counts the answers and may trigger the intro. Answer and
// vote-count list records go to the board, and every other list kind is ignored.
void VotingUI::ListEvent(Event& event)
{
    const int32_t kind = event.GetNumber(0);
    if (kind == eListTypeAnswer && event.GetType() == ET_QuorListStart)
    {
        m_answersPending = true;
        m_answersStarted = true;
        m_answerCount = event.GetNumber(1);
        if (m_running && m_answerCount > 0)
            m_pVoice->PlayPhrase(cPhraseIntro);
    }
    if (kind == eListTypeAnswer || kind == eListTypeVoteCount)
        m_pBoard->ListEvent(event);
}

// The scores duration is the time left now, and Shutdown measures its elapsed time against it.
void VotingUI::Scores(const Event& event)
{
    const uint32_t now = xTickCount();
    m_scoresDuration = QuorGameService::RoundTimeLeft(false);
    m_scoresStart = now;
    // Only an overrun counts: scores that come before the vote's planned end leave nothing missing.
    m_missing = std::max<int32_t>(0, static_cast<int32_t>(now - m_votingStart - m_votingDuration));
    m_pBoard->SetVotesAllowed(false);
    // A vote after the scores would still go out: the vote closes with them.
    m_votesOpen = false;
    // If the board never began its intake, the scores only close the vote, and m_scoresShown stays
    // false.
    if (!m_pBoard->IsIntakeStarted())
        return;
    PostFreeze(1);
    Status("");
    if (m_pBoard->GetUsedCount() > 0)
    {
        // The countdown and the scores phrase run only when there were answers. The phrase's end
        // later starts the board's reveal.
        PostTo(m_pTimer, ET_Shutdown);
        m_pVoice->PlayPhrase(cPhraseScores);
    }
    m_winner = event.GetText(1);
    m_pBoard->SetScores(m_winner, event.GetNumber(2), event.GetText(3), event.GetNumber(4));
    m_scoresShown = true;
}

// Shutdown starts the exit. The first shutdown timer gets cShutdownMs minus any overtime, at least
// 1 ms. For example, a duration of 5000 and elapsed time of 6200 give an overtime of 1200 and an
// interval of 1800. An overtime of 4000 gives 1.
void VotingUI::Shutdown()
{
    xTrace("VotingUI: Shutdown.");
    m_running = false;
    m_votesOpen = false;
    m_exiting = true;
    m_pBoard->ArmStop();
    m_pBoard->SetVotesAllowed(false);
    if (m_pGame)
        PostTo(m_pGame, ET_Shutdown);
    if (m_pTimer->IsActive())
        PostTo(m_pTimer, ET_Shutdown);
    const uint32_t now = xTickCount();
    // The missing time is added, so a scores phase that itself started late still counts toward
    // overtime.
    const auto elapsed = static_cast<int32_t>(now - m_scoresStart) + m_missing;
    const auto duration = static_cast<int32_t>(m_scoresDuration);
    xTrace("VotingUI: Round duration = %d, elapsed = %d, Missing time = %d, overtime = %d",
           static_cast<int>(duration), static_cast<int>(elapsed - m_missing), static_cast<int>(m_missing),
           static_cast<int>(elapsed - duration));
    uint32_t interval = cShutdownMs;
    if (elapsed > duration)
    {
        const auto overtime = static_cast<uint32_t>(elapsed - duration);
        interval = overtime < cShutdownMs ? cShutdownMs - overtime : 1;
    }
    xTrace("VotingUI: SetShutdownTimer( %d )", static_cast<int>(interval));
    m_pShutdown1->ClearTimer(0);
    m_pShutdown1->SetTimer(0, interval, 0);
    m_pBoard->StartPayout(m_winner);
    Status("");
    m_alarm.RestoreVoiceMute();
}

// BoardDone runs when the board reports done during the exit. Without a background service, the
// category-done event is posted to self so the same path follows. The first timer is replaced by a
// 1500 ms second timer that bounds the category close and the exit scenes.
void VotingUI::BoardDone()
{
    xTrace("VotingUI: m_pBackground->ShutdownCategoryArt()");
    m_categoryPending = true;
    if (m_pBackground)
        m_pBackground->StopCategory();
    else
        PostTo(this, ET_BackgroundCategoryShutdownDone);
    m_pShutdown1->ClearTimer(0);
    m_pShutdown2->ClearTimer(0);
    m_pShutdown2->SetTimer(0, cShutdownTwoMs, 0);
}

// If the first timer already stopped the board, the exit scenes are skipped and ShutdownDone to
// self leads to Finish. Otherwise the title's ET_AnimateDone, with m_closing set, posts it.
void VotingUI::CategoryDone()
{
    m_categoryPending = false;
    m_pAnim->Resume(eChannelPanel);
    m_pAnim->Resume(eChannelTitle);
    if (m_hurried)
    {
        PostTo(this, ET_ShutdownDone);
        return;
    }
    m_closing = true;
    Play(eChannelPanel, eScenePanelOut, false);
    Play(eChannelTitle, eSceneTitleOut, false);
}

// Finish is once-only. Clearing m_exiting and the other flags makes later timer, scene and done
// events fall through their guards. The answer-list fields are reset here, not in Startup.
void VotingUI::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_exiting = false;
    m_closing = false;
    m_categoryPending = false;
    m_pShutdown1->ClearTimer(0);
    m_pShutdown2->ClearTimer(0);
    StopAll();
    SendTo(m_pBoard, ET_Shutdown);
    m_pVoice->StopVoice();
    for (int32_t id : {cPhraseIntro, cPhraseScores})
        if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(id))
            pPhrase->Unload();
    m_answersStarted = false;
    m_answersPending = false;
    m_answerCount = 0;
    PostTo(m_pParent, ET_ShutdownDone);
    PostFreeze(0);
    ReleaseResources();
    SetActive(0);
}

// The first timer stops the board and arms the second timer for a full cShutdownMs. When the
// second timer fires, the exit is forced whatever the board, the background or the art still does.
void VotingUI::Expired(const EventHandler* pTimer)
{
    if (pTimer == m_pShutdown1)
    {
        xTrace("VotingUI: Shutdown timer expired");
        m_hurried = true;
        m_pBoard->Stop();
        m_pShutdown2->ClearTimer(0);
        m_pShutdown2->SetTimer(0, cShutdownMs, 0);
        return;
    }
    xTrace("VotingUI: Shutdown timer 2 expired");
    StopAll();
    if (m_pBackground)
        m_pBackground->StopCategory();
    Finish();
}

// Most cases check the event's source, so the same event type coming from another handler is
// ignored.
int16_t VotingUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    const uint32_t type = event.GetType();
    switch (type)
    {
    case ET_Startup:
        Startup();
        return 0;
    // A shutdown that comes while the screen is neither running nor exiting, such as one before
    // any startup, is answered at once. A repeated shutdown during the exit is dropped.
    case ET_Shutdown:
        if (m_running)
            Shutdown();
        else if (!m_exiting)
            PostTo(m_pParent, ET_ShutdownDone);
        return 0;
    case ET_QuorListStart:
    case ET_QuorListItem:
    case ET_QuorListEnd:
        ListEvent(event);
        return 0;
    case ET_QuorStartScores:
        if (m_running)
            Scores(event);
        return 0;
    case ET_ChatCommand:
        if (m_running && event.GetNumber(0) == cCommandVote)
            ChatCommand(event);
        return 0;
    case ET_AnimateWaiting:
    // The title channel's first waiting or done report starts the intake. A later done report on
    // the same channel, during the exit scenes, ends the exit.
    case ET_AnimateDone: {
        if (pSource != m_pAnim)
            return 0;
        const int32_t channel = event.GetNumber(0, -1);
        if (channel == eChannelTitle && m_running && !m_intakeBegun)
            StartIntake();
        else if (channel == eChannelTitle && type == ET_AnimateDone && m_closing)
        {
            m_closing = false;
            PostTo(this, ET_ShutdownDone);
        }
        return 0;
    }
    case ET_StartupDone:
        if (pSource != m_pBoard)
            return 0;
        // An answer list that ended without beginning brought nothing to vote on.
        if (m_running)
            AnswersDone();
        return 0;
    case ET_ResetDone:
        // The countdown's reset reply is what opens the votes, and it does nothing once scores are
        // shown.
        if (pSource == m_pTimer && m_running && !m_scoresShown)
        {
            Status("Choose your favorite");
            xTrace("VotingUI: Votes open.");
            m_votesOpen = true;
            m_pBoard->SetVotesAllowed(true);
        }
        return 0;
    case ET_Notify:
        if (pSource == m_pTimer && m_running)
            Alarm(static_cast<uint32_t>(event.GetNumber(0)));
        return 0;
    // The countdown's expiry closes the votes. The shutdown timers act only during the exit.
    case ET_Timer:
        if (pSource == m_pTimer && m_running)
            TimeUp();
        else if ((pSource == m_pShutdown1 || pSource == m_pShutdown2) && m_exiting)
            Expired(pSource);
        return 0;
    case ET_HostVoicePhraseDone: {
        const int32_t phrase = event.GetNumber(0);
        if (phrase == cPhraseIntro && m_running)
        {
            if (m_pBackground)
                m_pBackground->StartupMusic(cMusicVoting);
            xTrace("VotingUI: m_pBackground->StartupMusic()");
        }
        else if (phrase == cPhraseScores && m_running && m_pBoard->IsIntakeStarted())
            m_pBoard->StartReveal();
        return 0;
    }
    case ET_ButtonSelected:
        if (pSource == m_pBoard)
            CastVote(event);
        return 0;
    case ET_SoundEffectsSfxStart:
        if (pSource == m_pSfx)
            m_pBoard->EffectStarted();
        return 0;
    case ET_PlayerListFreeze:
    case ET_PlayerListIncrementScore:
        if (pSource == m_pBoard)
            PostTo(m_pParent, event);
        return 0;
    case ET_BackgroundCategoryShutdownDone:
        if (m_exiting && m_categoryPending)
            CategoryDone();
        return 0;
    case ET_ShutdownDone:
        // The board's done report is acted on only before the category close is requested and
        // before the exit scenes play, so it cannot restart the second timer.
        if (pSource == m_pBoard && m_exiting && !m_categoryPending && !m_closing)
            BoardDone();
        else if (pSource == this && m_exiting)
            Finish();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
