// The face-off voting screen: each round's start-up chain (title, totals, letters, timer), the two answers
// in random order, the vote, the count stepped into the totals, the final winner, and an end of round that
// a new round or the exit speeds up.
#include "GameClient/Screens/FaceoffVotingUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "GameClient/UI/DisplayAcronym.h"
#include "GameClient/UI/TimerControl.h"
#include "GameClient/UI/UIManager.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{
// The count effect loops on this channel until the pause ends.
constexpr int16_t cLoopChannel = 1;
constexpr int16_t cEffectsChannel = 3;
constexpr int32_t cEffectPanel = 5;
constexpr int32_t cEffectCount = 15;
constexpr int32_t cEffectAccepted = 20;
constexpr int16_t cMusicLastRound = 5;
constexpr int16_t cMusicWinner = 6;
constexpr int32_t cCommandVote = 1;
constexpr int32_t cResponseVote = 2;
constexpr int32_t cLastRound = 3;
constexpr int16_t cButtonDepth = 10;
constexpr int16_t cAcronymX = 320;
constexpr int16_t cAcronymY = 150;
constexpr const char* cStyle = "Default";
// The highest animation channel. The teardown, the round restart and FinishShutdown each stop
// channels 0 up to this one.
constexpr int16_t cLastChannel = 13;
} // namespace

FaceoffVotingUI::FaceoffVotingUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("FaceoffVotingUI");
    SetActive(0);
    // The tally is taken from the parent only when that parent is a UIManager. StartRound,
    // ShowFigures and Step dereference m_pTally without a check.
    if (UIManager* pUI = dynamic_cast<UIManager*>(pParent))
        m_pTally = &pUI->GetFaceoffTally();
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    if (QuorGameService::HasMaster())
        m_pGame = xNew QuorGameService(this, false);
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    // The sound service may not be made, so Init is called only when it exists.
    m_pSound = CreateSoundService(this, 0);
    if (m_pSound)
        m_pSound->Init();
    m_pAcronym = xNew DisplayAcronym(this);
    xPoint centre;
    centre.x = cAcronymX;
    centre.y = cAcronymY;
    m_pAcronym->Init(centre, 0);
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(10, TimerControl::eStyleBar, 0);
    m_alarm.Attach(m_pTimer, m_pSound, m_pSfx, 2);
    // There are two separate timer handlers. m_pStep drives the count, pause, move and winner
    // phases, and m_pWinnerTimer delays the winner text; Handle tells them apart by source.
    m_pStep = xNew TimerEventHandler(this);
    m_pWinnerTimer = xNew TimerEventHandler(this);
    // The style is made, and deleted in the destructor, only when no style with that name exists
    // yet.
    if (!ButtonStyle::Find(cStyle))
    {
        m_pOwnStyle = xNew ButtonStyle(cStyle);
        m_pOwnStyle->Startup();
    }
    const int16_t scenes[2] = {eSceneButtonFirst, eSceneButtonSecond};
    for (int k = 0; k < 2; ++k)
    {
        m_apButtons[k] = xNew ButtonControl(this);
        m_apButtons[k]->Init(cStyle, cArt, scenes[k], ButtonControl::eSticky, cButtonDepth);
        // Button k carries the number k and the label k+1. This matches ChatCommand, where "1"
        // picks button 0.
        m_apButtons[k]->SetNumbers(k, 0);
        m_apButtons[k]->SetLabel(k == 0 ? "1" : "2");
    }
}

FaceoffVotingUI::~FaceoffVotingUI()
{
    // The voice mute is restored before any part of the screen is torn down.
    m_alarm.RestoreVoiceMute();
    if (m_pAnim)
        for (int16_t c = 0; c <= cLastChannel; ++c)
            Stop(c);
    for (ButtonControl* pButton : m_apButtons)
        delete pButton;
    delete m_pOwnStyle;
    delete m_pWinnerTimer;
    delete m_pStep;
    delete m_pTimer;
    delete m_pAcronym;
    delete m_pSound;
    delete m_pSfx;
    delete m_pBackground;
    delete m_pGame;
    delete m_pAnim;
}

void FaceoffVotingUI::Play(int16_t channel, int16_t scene, bool holds)
{
    // The channel is stopped first, so replaying a busy channel restarts its scene.
    Stop(channel);
    ScreenKit::Play(*m_pAnim, channel, scene, holds);
}

void FaceoffVotingUI::Stop(int16_t channel)
{
    if (m_pAnim->IsChannelActive(channel))
        m_pAnim->StopScene(channel);
}

void FaceoffVotingUI::StepTimer(uint32_t ms, bool repeating)
{
    m_pStep->ClearTimer(0);
    // The phase start and length are recorded so SpeedupEndOfRound can work out how much of the
    // phase is left.
    m_phaseStart = xTickCount();
    m_phaseMs = ms;
    // A zero length is raised to 1 ms. A repeating timer gets -1 as its last argument and a
    // one-shot timer gets 0.
    m_pStep->SetTimer(0, std::max<uint32_t>(ms, 1), repeating ? -1 : 0);
}

void FaceoffVotingUI::ChatLine(const char* text) { ScreenKit::PostChatLine(*this, m_pParent, text); }

void FaceoffVotingUI::Startup()
{
    xTrace("FaceoffVotingUI: Startup (time = %d)", static_cast<int>(xTickCount()));
    SetActive(1);
    m_started = true;
    m_shuttingDown = false;
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    if (m_pSfx->GetSoundService())
        m_pSfx->GetSoundService()->SetActive(1);
    // A round requested before the screen started begins now.
    if (m_bStartRound && m_state == eInactive)
        StartRound();
}

void FaceoffVotingUI::RequestRound()
{
    xTrace("FaceoffVotingUI: ET_QuorStartFaceoffVote round = %d, state = %d (time = %d)",
           static_cast<int>(QuorGameService::GetRoundNumber()), static_cast<int>(m_state),
           static_cast<int>(xTickCount()));
    m_bStartRound = true;
    // The new round's answers may come while the last round's end still runs.
    for (Player& p : m_players)
    {
        p.answered = false;
        p.answer.clear();
    }
    m_answersComplete = false;
    m_titleShown = false;
    // Before startup the round is only remembered; Startup begins it.
    if (!m_started)
        return;
    // When inactive, the round starts at once. From eCounting on, the running end is hurried and
    // the flag waits for RoundGone or the close to start the new round.
    if (m_state == eInactive)
        StartRound();
    else if (m_state >= eCounting)
        SpeedupEndOfRound();
}

void FaceoffVotingUI::StartRound()
{
    // Both checks are reported but do not stop the round from starting.
    if (!m_bStartRound)
        xReportHere("m_bStartRound is NOT TRUE");
    if (m_state != eInactive)
        xReportHere("m_state == eInactive is NOT TRUE");
    m_bStartRound = false;
    m_state = eStartup;
    // Each round resets the timings: 150 ms per count or move tick, a 1.5 s pause, a 3 s winner
    // phase and a 1 s delay to the winner text. They must be reset because SpeedupEndOfRound
    // divides them, and 150 is its test for a round already hurried.
    m_countStep = 150;
    m_totalsStep = 150;
    m_pauseMs = 1500;
    m_winnerMs = 3000;
    m_winnerTimerMs = 1000;
    m_round = QuorGameService::GetRoundNumber();
    // The tally count decides whether the totals still need their entrance and whether
    // ET_StartupDone goes to the parent.
    ++m_pTally->rounds;
    // From the second round on, every channel except the totals and their figures is stopped. The
    // totals stay on screen between rounds.
    if (m_pTally->rounds > 1)
        for (int16_t c = 0; c <= cLastChannel; ++c)
            if (c != eChannelTotalFirst && c != eChannelTotalSecond && c != eChannelFigureFirst &&
                c != eChannelFigureSecond)
                Stop(c);
    for (Player& p : m_players)
    {
        p.votes = 0;
        p.count = 0;
        p.lit = false;
    }
    m_canVote = false;
    m_answersShown = false;
    m_scoresReceived = false;
    m_countSoundPlayed = false;
    m_winnerShown = false;
    char title[32];
    // The 32-byte buffer holds the title with any int.
    std::snprintf(title, sizeof title, "Face-Off Round %d", static_cast<int>(m_round));
    for (int slot = eSlotTitle; slot < eSlotTitle + 3; ++slot)
        m_pAnim->SetText(slot, title);
    m_pAnim->SetText(eSlotInstruction, "");
    Play(eChannelTitle, eSceneTitle, true);
}

void FaceoffVotingUI::ShowFigures()
{
    char number[16];
    for (int k = 0; k < 2; ++k)
    {
        // Shown position k uses slot eSlotTotal+4*k and the tally total of the player that
        // PlayerAt puts there. The figures therefore follow the panel order.
        std::snprintf(number, sizeof number, "%d", static_cast<int>(m_pTally->totals[PlayerAt(k)]));
        m_pAnim->SetText(eSlotTotal + 4 * k, number);
    }
    m_pAnim->RedrawChannel(eChannelFigureFirst);
    m_pAnim->RedrawChannel(eChannelFigureSecond);
}

void FaceoffVotingUI::TitleShown()
{
    m_titleShown = true;
    xTrace("FaceoffVotingUI: Title displayed");
    // The totals come in at the face-off's first round; a screen made for a later round puts them up as
    // they stand.
    if (!m_pAnim->IsChannelActive(eChannelTotalFirst))
    {
        const bool entrance = m_pTally->rounds == 1;
        if (entrance)
            xTrace("FaceoffVotingUI: Startup total 2");
        Play(eChannelTotalSecond, eSceneTotalSecond, true);
        Play(eChannelFigureSecond, eSceneFigureSecond, true);
        if (entrance)
            xTrace("FaceoffVotingUI: Startup total 1");
        Play(eChannelTotalFirst, eSceneTotalFirst, true);
        Play(eChannelFigureFirst, eSceneFigureFirst, true);
        ShowFigures();
    }
    const char* acronym = QuorGameService::GetAcronym();
    xTrace("FaceoffVotingUI: Startup acronym %s", acronym);
    m_pAcronym->SetAcronym(acronym);
    PostTo(m_pAcronym, ET_Startup);
    // If the answer list ended before the title appeared, the answers go up now. Otherwise
    // ListEvent shows them at list end, and m_answersShown keeps it to one of the two.
    if (m_answersComplete)
        InitAnswers();
}

void FaceoffVotingUI::AcronymShown()
{
    PostTo(m_pTimer, ET_Startup);
    // The countdown runs for the game's answer time. The alarm is armed against it, and the
    // round's music starts.
    const uint32_t countdown = QuorGameService::AnswerTime(true);
    m_pTimer->Set(countdown);
    m_alarm.Arm();
    if (m_pBackground)
        m_pBackground->StartMusicForRound(static_cast<int16_t>(m_round));
    xTrace("FaceoffVotingUI: Startup timer, %d msec", static_cast<int>(countdown));
}

void FaceoffVotingUI::TimerReady()
{
    xTrace("FaceoffVotingUI: Timer startup done");
    // Only the face-off's first round tells the parent that startup is done and plays the count
    // effect. Later rounds start while the screen is already up.
    if (m_pTally->rounds == 1)
    {
        PostTo(m_pParent, ET_StartupDone);
        m_pSfx->PlayEffect(cEffectCount, 1, cEffectsChannel);
    }
}

void FaceoffVotingUI::ShowPanel(int shown)
{
    const Player& p = m_players[PlayerAt(shown)];
    m_pAnim->SetText(eSlotAnswer + 4 * shown, p.answer.c_str());
    m_pAnim->SetText(eSlotName + 4 * shown, p.name.c_str());
    m_pAnim->SetText(eSlotCount + 4 * shown, "");
    if (TextStrip* pText = AnimateService::GetTextStrips())
        pText->SetColorIndex(eSlotAnswer + 4 * shown, 0);
    Play(shown == 0 ? eChannelFirst : eChannelSecond, shown == 0 ? eScenePanelFirst : eScenePanelSecond,
         true);
    m_pSfx->PlayEffect(cEffectPanel, 1, cEffectsChannel);
    m_apButtons[shown]->SetColour(ButtonControl::eColourNormal);
    PostTo(m_apButtons[shown], ET_Startup);
}

void FaceoffVotingUI::InitAnswers()
{
    // Answers are shown at most once per round, and only while the round is starting up.
    if (m_answersShown || m_state != eStartup)
        return;
    m_answersShown = true;
    m_answerCount = (m_players[0].answered ? 1 : 0) + (m_players[1].answered ? 1 : 0);
    // Two answers get a random order seeded from the tick count. With one answer, m_swap is set
    // exactly when it is player 0's; with none it is false.
    if (m_answerCount == 2)
    {
        std::srand(xTickCount());
        m_swap = (std::rand() & 1) != 0;
    }
    else
        m_swap = m_answerCount == 1 && m_players[0].answered;
    ShowFigures();
    ShowPanel(0);
    ShowPanel(1);
    Ready();
}

void FaceoffVotingUI::Ready()
{
    xTrace("FaceoffVotingUI: Startup complete, ready to vote (time = %d)", static_cast<int>(xTickCount()));
    // Voting opens only with two answers. The instruction line is chosen by the answer count, from
    // 0 to 2.
    m_canVote = m_answerCount == 2;
    m_state = eVoting;
    const char* lines[3] = {"No answers submitted", "Only one answer was submitted", "Choose your favorite"};
    m_pAnim->SetText(eSlotInstruction, lines[m_answerCount]);
    Play(eChannelInstruction, eSceneInstruction, true);
}

void FaceoffVotingUI::ListEvent(const Event& event)
{
    const int32_t kind = event.GetNumber(0);
    const uint32_t type = event.GetType();
    if (type == ET_QuorListItem)
    {
        // The player index comes from the network: only the two players there are.
        const int32_t index = event.GetNumber(1);
        if (index != 0 && index != 1)
        {
            xTrace("FaceoffVotingUI: ignored list %d item #%d: the players are 0 and 1",
                   static_cast<int>(kind), static_cast<int>(index));
            return;
        }
        Player& p = m_players[index];
        switch (kind)
        {
        case eListTypeAnswer: {
            p.nickname = event.GetText(2);
            p.answer = event.GetText(3);
            p.answered = true;
            char name[64];
            // The nickname is copied in as a fallback, then the player database may replace it. A
            // "-No Player-" result leaves the name empty, and names are cut to 63 characters.
            std::snprintf(name, sizeof name, "%s", p.nickname.c_str());
            PlayerDBService::GetPlayerName(p.nickname.c_str(), name, sizeof name);
            p.name = std::string(name) == "-No Player-" ? "" : name;
            return;
        }
        case eListTypeVoteCount:
            // The count is read as int16_t and negatives are raised to 0. For example, 65535 reads
            // as -1 and is stored as 0.
            p.votes = std::max<int32_t>(0, static_cast<int16_t>(event.GetNumber(3)));
            return;
        case eListTypeFaceoffScore:
            p.score = static_cast<int16_t>(event.GetNumber(3));
            // m_scoresReceived is what lets RoundGone show the winner in the last round.
            m_scoresReceived = true;
            return;
        default:
            return;
        }
    }
    if (type != ET_QuorListEnd)
        return;
    // At the end of the answer list the answers are marked complete. At the end of the vote-count
    // list the count starts, but only while voting.
    if (kind == eListTypeAnswer)
    {
        m_answersComplete = true;
        if (m_titleShown)
            InitAnswers();
    }
    else if (kind == eListTypeVoteCount && m_state == eVoting)
        StartCount();
}

void FaceoffVotingUI::Vote(const Event& event)
{
    // The shown position comes from the first number, defaulting to -1. Anything other than 0 or 1
    // is ignored.
    const auto shown = static_cast<int>(event.GetNumber(0, -1));
    if (shown != 0 && shown != 1)
        return;
    TextStrip* pText = AnimateService::GetTextStrips();
    // A deselection only returns the answer to its normal colour.
    if (event.GetType() == ET_ButtonNotSelected)
    {
        if (pText)
            pText->SetColorIndex(eSlotAnswer + 4 * shown, 0);
        return;
    }
    // When voting is closed, the pressed button is simply unselected again.
    if (!m_canVote)
    {
        m_apButtons[shown]->SetSelected(false);
        return;
    }
    m_pSfx->PlayEffect(cEffectAccepted, 1, cEffectsChannel);
    // A zero third number, as ChatCommand sets, confirms the vote in chat.
    if (event.GetNumber(2) == 0)
        ChatLine("Vote was accepted");
    if (pText)
        pText->SetColorIndex(eSlotAnswer + 4 * shown, 1);
    // The other button is cleared so only one choice stays selected. The response names the player
    // whose answer is at the chosen position, along with the round.
    m_apButtons[1 - shown]->SetSelected(false);
    Event response(ET_QuorResponse);
    response.SetParam(0, cResponseVote);
    response.SetParam(1, m_players[PlayerAt(shown)].nickname);
    response.SetParam(2, m_round);
    if (m_pGame)
        PostTo(m_pGame, response);
}

void FaceoffVotingUI::ChatCommand(const Event& event)
{
    const std::string argument = event.GetText(1);
    char line[128];
    // Text not starting with a digit is rejected, and at most 80 of its characters are quoted
    // back.
    if (argument.empty() || !std::isdigit(static_cast<unsigned char>(argument[0])))
    {
        std::snprintf(line, sizeof line, "Sorry, '%.80s' is invalid.", argument.c_str());
        ChatLine(line);
        return;
    }
    // strtol stops at the first non-digit, so "2abc" reads as 2.
    const long n = std::strtol(argument.c_str(), nullptr, 10);
    if (n != 1 && n != 2)
    {
        // The echoed number is capped at 99999 to fit the message.
        std::snprintf(line, sizeof line, "Sorry, '%d' is invalid.",
                      static_cast<int>(std::min<long>(n, 99999)));
        ChatLine(line);
        return;
    }
    // "1" is the answer shown first, whoever wrote it.
    ButtonControl* pButton = m_apButtons[n - 1];
    // An unselected button is only marked selected. An already selected one has its vote sent
    // again through Vote, with a zero third number so chat confirms it.
    if (!pButton->IsSelected())
    {
        pButton->SetSelected(true);
        return;
    }
    Event again(ET_ButtonSelected);
    again.SetParam(0, static_cast<int32_t>(n - 1));
    again.SetParam(2, int32_t{0});
    Vote(again);
}

void FaceoffVotingUI::EndResponse()
{
    // This acts while voting is open or the state is eVoting. For example, Scores arriving after
    // the count has started returns here at once.
    if (!m_canVote && m_state != eVoting)
        return;
    m_canVote = false;
    xTrace("FaceoffVotingUI: EndResponse");
    m_alarm.RestoreVoiceMute();
    // In the last round the round music is shut down and unloaded when voting ends.
    if (m_round >= cLastRound && m_pBackground)
    {
        m_pBackground->ShutdownMusic(true);
        m_pBackground->UnloadMusic(cMusicLastRound);
    }
}

void FaceoffVotingUI::Scores()
{
    EndResponse();
    // Scores are zeroed here. A score list arriving afterwards fills them in and sets
    // m_scoresReceived again.
    m_scoresReceived = false;
    for (Player& p : m_players)
        p.score = 0;
    if (m_pTimer->IsActive())
        PostTo(m_pTimer, ET_Shutdown);
    if (TextStrip* pText = AnimateService::GetTextStrips())
        for (int shown = 0; shown < 2; ++shown)
            pText->SetColorIndex(eSlotAnswer + 4 * shown, 0);
    for (ButtonControl* pButton : m_apButtons)
        PostTo(pButton, ET_Shutdown);
    xTrace("FaceoffVotingUI: ET_QuorStartFaceoffScores");
}

void FaceoffVotingUI::StartCount()
{
    xTrace("FaceoffVotingUI: Animate vote counts");
    m_canVote = false;
    m_state = eCounting;
    m_countSoundPlayed = false;
    // Counting ticks repeat every m_countStep ms until Step moves on to the pause.
    StepTimer(m_countStep, true);
}

void FaceoffVotingUI::Step()
{
    char number[16];
    switch (m_state)
    {
    case eCounting: {
        if (!m_countSoundPlayed)
        {
            m_countSoundPlayed = true;
            // The count effect starts once per count, with the larger vote count as its second
            // argument.
            m_pSfx->PlayEffect(cEffectCount, std::max(m_players[0].votes, m_players[1].votes), cLoopChannel);
        }
        // Each tick raises one count by one, filling the first shown panel before the second. For
        // example, votes of 2 and 1 take three ticks, and the fourth tick lights the panels.
        for (int shown = 0; shown < 2; ++shown)
        {
            Player& p = m_players[PlayerAt(shown)];
            if (p.count < p.votes)
            {
                ++p.count;
                std::snprintf(number, sizeof number, "%d", static_cast<int>(p.count));
                m_pAnim->SetText(eSlotCount + 4 * shown, number);
                m_pAnim->RedrawChannel(shown == 0 ? eChannelFirst : eChannelSecond);
                return;
            }
        }
        // Both counted: the panel with more votes lights up, both when they are equal.
        const int32_t most = std::max(m_players[0].votes, m_players[1].votes);
        for (int shown = 0; shown < 2; ++shown)
        {
            Player& p = m_players[PlayerAt(shown)];
            std::snprintf(number, sizeof number, "%d", static_cast<int>(p.count));
            m_pAnim->SetText(eSlotCount + 4 * shown, number);
            p.lit = p.votes == most;
            if (p.lit)
                Play(shown == 0 ? eChannelFirst : eChannelSecond,
                     shown == 0 ? eScenePanelFirstLit : eScenePanelSecondLit, true);
        }
        m_state = ePause;
        StepTimer(m_pauseMs, false);
        return;
    }
    case ePause:
        // The looping count effect stops, and the counts start moving into the totals.
        m_pSfx->StopEffects(cLoopChannel);
        m_state = eMoving;
        StepTimer(m_totalsStep, true);
        return;
    case eMoving:
        // Each tick moves one vote from a panel into that player's tally total, so the totals
        // persist across rounds. For example, counts of 2 and 1 take three ticks, and the next
        // tick ends the round.
        for (int shown = 0; shown < 2; ++shown)
        {
            Player& p = m_players[PlayerAt(shown)];
            if (p.count > 0)
            {
                --p.count;
                ++m_pTally->totals[PlayerAt(shown)];
                std::snprintf(number, sizeof number, "%d", static_cast<int>(p.count));
                m_pAnim->SetText(eSlotCount + 4 * shown, number);
                m_pAnim->RedrawChannel(shown == 0 ? eChannelFirst : eChannelSecond);
                ShowFigures();
                return;
            }
        }
        EndRound();
        return;
    case eWinner:
        // The winner phase ends here. The state passes through eClosing to eInactive, and a
        // shutdown waiting on the winner finishes now.
        m_state = eClosing;
        m_pStep->ClearTimer(0);
        m_pWinnerTimer->ClearTimer(0);
        for (int16_t c : {eChannelTotalFirst, eChannelTotalSecond, eChannelFigureFirst, eChannelFigureSecond,
                          eChannelWinner, eChannelTitle})
            Stop(c);
        m_state = eInactive;
        if (m_shuttingDown)
            FinishShutdown();
        return;
    default:
        // In any other state a stray tick simply stops the step timer.
        m_pStep->ClearTimer(0);
        return;
    }
}

void FaceoffVotingUI::EndRound()
{
    // The end of the round clears the panels, instruction, acronym and buttons. The answers-out
    // scene plays once, and its end calls RoundGone.
    m_pStep->ClearTimer(0);
    m_state = eRoundEnd;
    Stop(eChannelFirst);
    Stop(eChannelSecond);
    Stop(eChannelInstruction);
    SendTo(m_pAcronym, ET_ShutdownQuick);
    for (ButtonControl* pButton : m_apButtons)
        PostTo(pButton, ET_Shutdown);
    Play(eChannelAnswersOut, eSceneAnswersOut, false);
}

void FaceoffVotingUI::RoundGone()
{
    // Before the last round, the screen goes inactive, then starts a requested round or finishes a
    // pending shutdown.
    if (m_round < cLastRound)
    {
        m_state = eInactive;
        if (m_bStartRound && !m_shuttingDown)
            StartRound();
        else if (m_shuttingDown)
            FinishShutdown();
        return;
    }
    xTrace("FaceoffVotingUI: Show winner");
    m_state = eWinner;
    // The winner phase lasts 3 s when shutting down and 30 s otherwise. SpeedupEndOfRound can
    // shorten it.
    StepTimer(m_shuttingDown ? m_winnerMs : 10 * m_winnerMs, false);
    xTrace("FaceoffVotingUI: Final scores, %s = %d, %s = %d", m_players[0].name.c_str(),
           static_cast<int>(m_players[0].score), m_players[1].name.c_str(),
           static_cast<int>(m_players[1].score));
    // Without final scores the winner phase still runs and ends, but with no music and no winner
    // text.
    if (!m_scoresReceived)
    {
        xTrace("FaceoffVotingUI: No final score--can't show winner!");
        return;
    }
    if (m_pBackground)
    {
        m_pBackground->LoadMusic(cMusicWinner);
        m_pBackground->StartupMusic(cMusicWinner);
    }
    m_pWinnerTimer->ClearTimer(0);
    // The winner text appears after m_winnerTimerMs. Handle ignores the timer unless the state is
    // still eWinner.
    m_pWinnerTimer->SetTimer(0, m_winnerTimerMs, 0);
}

void FaceoffVotingUI::ShowWinner()
{
    m_winnerShown = true;
    const Player& a = m_players[0];
    const Player& b = m_players[1];
    // Equal scores show a tie; otherwise the name of the higher scorer is shown.
    if (a.score == b.score)
    {
        m_pAnim->SetText(eSlotWinnerName, "Tie");
        m_pAnim->SetText(eSlotWinnerWord, "Game!");
    }
    else
    {
        m_pAnim->SetText(eSlotWinnerName, (a.score > b.score ? a : b).name.c_str());
        m_pAnim->SetText(eSlotWinnerWord, "Wins!");
    }
    Play(eChannelWinner, eSceneWinner, true);
}

void FaceoffVotingUI::SpeedupEndOfRound()
{
    xTrace("FaceoffVotingUI: SpeedupEndOfRound, state = %d (time = %d)", static_cast<int>(m_state),
           static_cast<int>(xTickCount()));
    // Timings are hurried at most once per round; the round's 150 ms count step is the marker.
    if (m_countStep < 150)
        return; // already hurried
    // For example, steps of 150 ms become 37 ms, and a 1500 ms pause becomes 187 ms.
    m_countStep /= 4;
    m_totalsStep /= 4;
    m_pauseMs /= 8;
    // The tick difference is unsigned, so it stays correct across a wrap of the tick counter.
    const uint32_t passed = xTickCount() - m_phaseStart;
    switch (m_state)
    {
    case eCounting:
        StepTimer(m_countStep, true);
        break;
    case ePause:
        // Only the rest of the pause is kept. For example, 400 ms into a pause now 187 ms long,
        // the timer fires after 1 ms.
        StepTimer(m_pauseMs > passed ? m_pauseMs - passed : 1, false);
        break;
    case eMoving:
        StepTimer(m_totalsStep, true);
        break;
    case eWinner:
        // The current winner phase ends within m_winnerMs. For example, 5000 ms into a 30000 ms
        // phase gives min(3000, 25000) = 3000 ms.
        m_winnerMs = m_phaseMs > passed ? std::min(m_winnerMs, m_phaseMs - passed) : 1;
        StepTimer(m_winnerMs, false);
        break;
    default:
        break;
    }
}

void FaceoffVotingUI::Shutdown()
{
    xTrace("FaceoffVotingUI: Shutdown, state = %d (time = %d)", static_cast<int>(m_state),
           static_cast<int>(xTickCount()));
    if (!m_started)
        xReportHere("FaceoffVotingUI got shutdown before startup");
    if (m_pGame)
        PostTo(m_pGame, ET_Shutdown);
    m_shuttingDown = true;
    m_canVote = false;
    m_bStartRound = false;
    m_alarm.RestoreVoiceMute();
    // From eCounting on, the end of the round is hurried, and Step or RoundGone calls
    // FinishShutdown. Earlier states finish at once.
    if (m_state >= eCounting && m_state != eShutdown)
        SpeedupEndOfRound();
    else
        FinishShutdown();
}

void FaceoffVotingUI::FinishShutdown()
{
    xTrace("FaceoffVotingUI: FinishShutdown--ET_ShutdownDone (time = %d)", static_cast<int>(xTickCount()));
    m_state = eInactive;
    // The parent is told. The timers, channels, countdown, acronym and buttons are then all shut
    // down, and the screen goes inactive.
    PostTo(m_pParent, ET_ShutdownDone);
    m_started = false;
    m_shuttingDown = false;
    m_canVote = false;
    m_pStep->ClearTimer(0);
    m_pWinnerTimer->ClearTimer(0);
    for (int16_t c = 0; c <= cLastChannel; ++c)
        Stop(c);
    if (m_pTimer->IsActive())
        PostTo(m_pTimer, ET_Shutdown);
    SendTo(m_pAcronym, ET_ShutdownQuick);
    for (ButtonControl* pButton : m_apButtons)
        PostTo(pButton, ET_Shutdown);
    SetActive(0);
}

int16_t FaceoffVotingUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    const uint32_t type = event.GetType();
    switch (type)
    {
    case ET_Startup:
        // A repeated startup is ignored.
        if (!m_started)
            Startup();
        return 0;
    case ET_Shutdown:
        if (m_started)
            Shutdown();
        else
            PostTo(m_pParent, ET_ShutdownDone);
        return 0;
    case ET_QuorStartFaceoffVote:
        RequestRound();
        return 0;
    case ET_QuorStartFaceoffScores:
        if (m_started)
            Scores();
        return 0;
    case ET_QuorListStart:
    case ET_QuorListItem:
    case ET_QuorListEnd:
        ListEvent(event);
        return 0;
    case ET_ChatCommand:
        if (m_canVote && event.GetNumber(0) == cCommandVote)
            ChatCommand(event);
        return 0;
    case ET_ButtonSelected:
    case ET_ButtonNotSelected:
        if (pSource == m_apButtons[0] || pSource == m_apButtons[1])
            Vote(event);
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone: {
        if (pSource != m_pAnim)
            return 0;
        const int32_t channel = event.GetNumber(0, -1);
        // The title's first report starts the totals and acronym. The end of the answers-out scene
        // during eRoundEnd closes the round.
        if (channel == eChannelTitle && m_state == eStartup && !m_titleShown)
            TitleShown();
        else if (channel == eChannelAnswersOut && type == ET_AnimateDone && m_state == eRoundEnd)
            RoundGone();
        return 0;
    }
    case ET_StartupDone:
        // The acronym finishing sets up the countdown while the round starts. The countdown
        // finishing its own startup calls TimerReady.
        if (pSource == m_pAcronym && m_state == eStartup)
            AcronymShown();
        else if (pSource == m_pTimer && m_started)
            TimerReady();
        return 0;
    case ET_Notify:
        if (pSource == m_pTimer)
            m_alarm.Fire(static_cast<uint32_t>(event.GetNumber(0)));
        return 0;
    case ET_Timer:
        // Countdown expiry ends voting, and each step tick advances the phase. The winner timer
        // acts only during eWinner.
        if (pSource == m_pTimer)
            EndResponse();
        else if (pSource == m_pStep)
            Step();
        else if (pSource == m_pWinnerTimer && m_state == eWinner)
            ShowWinner();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
