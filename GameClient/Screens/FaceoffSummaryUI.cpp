// The face-off summary screen: fills the results table from the statistics record, reveals it by a chain
// of scenes (each starts at the waiting point of the one before), highlights the winner and reports the
// player's outcome; its exit scene ends it.
#include "GameClient/Screens/FaceoffSummaryUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Statistics/StatisticsService.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
// This is the number of rounds the table shows. It bounds the round loops, which count from 1.
constexpr int cRounds = 3;
// The rows of the table, in the order they come in: channels 1 to 10, then 17. Channels 1 and 2 carry
// rules that the winner's highlights later replace; the names, acronyms and totals stay.
constexpr int16_t cRowScenes[] = {27, 30, 12, 15, 18, 21, 24, 33, 36, 38, 88};
// This table runs parallel to cRowScenes: row i plays cRowScenes[i] on cRowChannels[i].
constexpr int16_t cRowChannels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17};
// A cell per round and player (round 1 player 0, round 1 player 1, ...), on channels 11 to 16.
constexpr int16_t cCellScenes[] = {40, 48, 56, 64, 72, 80};
// Cell index 2*(round-1)+player sits on channel 11 plus that index. For example, round 3 player 1
// is cell 5, on channel 16, with scene 80.
constexpr int16_t cFirstCellChannel = 11;
// Each channel's exit scene: the title's, the rows' on channels 1 to 10, the cells', and channel 17's row.
constexpr int16_t cOutScenes[] = {106, 124, 130, 136, 142, 148, 154, 160, 166,
                                  172, 178, 182, 184, 186, 188, 190, 192, 194};
// CloseNext indexes cOutScenes by channel number, so it must have exactly one entry for each
// channel from 0 to cLastChannel.
static_assert(std::size(cOutScenes) == FaceoffSummaryUI::cLastChannel + 1, "an exit scene per channel");

// These placeholder names count as no player, so a winner record holding one never matches a name.
bool IsNoPlayer(const std::string& name)
{
    return name.empty() || name == "-No Player-" || name == "-Not Found-";
}
} // namespace

FaceoffSummaryUI::FaceoffSummaryUI(EventHandler* pParent)
    : FaceoffScreen(pParent, "FaceoffSummaryUI", cArt, cDepth, cLastChannel, &AddPhrases, true)
{
}

void FaceoffSummaryUI::AddPhrases(HostVoiceService& voice)
{
    AddOnePartPhrases(voice, {cPhraseWinner, cPhraseNoWinner});
}

void FaceoffSummaryUI::FillTable()
{
    // All three title slots, from eSlotTitle to eSlotTitle+2, get the same text.
    for (int i = 0; i < 3; ++i)
        m_pAnim->SetText(eSlotTitle + i, "Face-Off Results");
    const std::string winner = m_pStats->GetFaceoffWinner();
    // The winner is worked out again on every start from the statistics record.
    m_winner = cNoWinner;
    char number[16];
    for (int p = 0; p < 2; ++p)
    {
        const std::string name = m_pStats->GetFaceoffPlayerName(p);
        m_pAnim->SetText(eSlotName + p, name.c_str());
        std::snprintf(number, sizeof number, "%d", static_cast<int>(m_pStats->GetFaceoffTotal(p)));
        m_pAnim->SetText(eSlotTotal + p, number);
        // The first player whose name equals the recorded winner is taken. If both names match,
        // player 0 wins; a placeholder winner leaves cNoWinner.
        if (!IsNoPlayer(winner) && name == winner && m_winner == cNoWinner)
            m_winner = p;
        for (int r = 1; r <= cRounds; ++r)
        {
            // The offset 3*p+r-1 runs from 0 to 5. For example, player 1 in round 2 gives offset
            // 4, which is votes slot 252, answer slot 258 and name slot 264.
            const int offset = 3 * p + r - 1;
            std::snprintf(number, sizeof number, "%d", static_cast<int>(m_pStats->GetFaceoffVotes(p, r)));
            m_pAnim->SetText(eSlotVotes + offset, number);
            m_pAnim->SetText(eSlotAnswer + offset, m_pStats->GetFaceoffAnswer(p, r).c_str());
            m_pAnim->SetText(eSlotCellName + offset, name.c_str());
        }
    }
    for (int r = 1; r <= cRounds; ++r)
        m_pAnim->SetText(eSlotAcronym + r - 1, m_pStats->GetFaceoffAcronym(r).c_str());

    // The reveal: title, rows, the cells that have an answer, then the winner's highlight.
    m_chain.clear();
    // The title on channel 0 always comes first, followed by all eleven rows. The chain is
    // therefore never empty.
    m_chain.push_back({0, eSceneTitle});
    for (size_t i = 0; i < sizeof cRowScenes / sizeof cRowScenes[0]; ++i)
        m_chain.push_back({cRowChannels[i], cRowScenes[i]});
    for (int r = 1; r <= cRounds; ++r)
        for (int p = 0; p < 2; ++p)
            if (!m_pStats->GetFaceoffAnswer(p, r).empty())
            {
                // Only cells with an answer join the chain, so a missing answer leaves its channel
                // unplayed and unclosed.
                const int cell = 2 * (r - 1) + p;
                m_chain.push_back({static_cast<int16_t>(cFirstCellChannel + cell), cCellScenes[cell]});
            }
    // Winner 0 adds only the first highlight, and winner 1 only the second. With no winner both
    // highlights play.
    if (m_winner != 1)
        m_chain.push_back({1, eSceneHighlightFirst});
    if (m_winner != 0)
        m_chain.push_back({2, eSceneHighlightSecond});
    // m_step indexes the chain entry now playing. Handle advances it when that entry's channel
    // reports.
    m_step = 0;
}

void FaceoffSummaryUI::ReportOutcome()
{
    const int32_t totals[2] = {m_pStats->GetFaceoffTotal(0), m_pStats->GetFaceoffTotal(1)};
    int32_t total = 0;
    // A viewer who is not a face-off player gets outcome 1 and is logged with a total of 0.
    if (!QuorGameService::IsFaceoffPlayer())
        m_outcome = 1;
    else
    {
        const std::string own = QuorGameService::GetOwnPlayerName();
        int mine = cNoWinner;
        for (int p = 0; p < 2; ++p)
            if (mine == cNoWinner && m_pStats->GetFaceoffPlayerName(p) == own)
                mine = p;
        total = mine == cNoWinner ? 0 : totals[mine];
        // This uses m_winner, so FillTable must run before ReportOutcome.
        m_outcome = m_winner == cNoWinner ? 4 : m_winner == mine ? 2 : 3;
    }
    QuorGameService::LogFaceoffResult(m_outcome, total);
}

void FaceoffSummaryUI::Startup()
{
    xTrace("FaceoffSummaryUI: Startup");
    // A start while already active is ignored, so the table and chain are not rebuilt in the
    // middle of a reveal.
    if (IsActive())
        return;
    SetActive(1);
    m_closing = false;
    m_revealed = false;
    if (m_pGame)
        PostTo(m_pGame, ET_Startup);
    FillTable();
    SendTo(m_pTimer, ET_Startup);
    // Music plays only for face-off players. m_music records this so that shutdown unloads only
    // music that was loaded.
    m_music = QuorGameService::IsFaceoffPlayer() != 0 && m_pBackground;
    if (m_music)
    {
        m_pBackground->LoadMusic(cMusic);
        m_pBackground->StartupMusic(cMusic);
    }
    ScreenKit::ReleaseResources();
    ReportOutcome();
    PlayStep();
}

void FaceoffSummaryUI::PlayStep()
{
    // Once the last step has reported, the reveal is complete.
    if (m_step >= m_chain.size())
    {
        Revealed();
        return;
    }
    const Step& s = m_chain[m_step];
    // A highlight takes over a row's channel: the row's rest is let go first, so the channel reports the
    // highlight's own waiting point.
    if (m_pAnim->IsChannelActive(s.channel))
    {
        // The scene is resumed and then stopped, so a held row scene gives way to the highlight on
        // the same channel.
        m_pAnim->Resume(s.channel);
        m_pAnim->StopScene(s.channel);
    }
    Play(s.channel, s.scene, true);
}

void FaceoffSummaryUI::Revealed()
{
    m_revealed = true;
    // The countdown was started in Startup, but it is given the round's time only once the reveal
    // ends.
    m_pTimer->Set(QuorGameService::RoundTimeLeft(true));
    m_phrase = m_winner == cNoWinner ? cPhraseNoWinner : cPhraseWinner;
    m_pVoice->GetPhrase(m_phrase)->Load();
    m_pVoice->PlayPhrase(m_phrase);
    // The parent hears ET_StartupDone only after the whole reveal.
    PostTo(m_pParent, ET_StartupDone);
}

void FaceoffSummaryUI::StartClosing()
{
    m_closeChain.clear();
    std::vector<bool> seen(cLastChannel + 1, false);
    // For example, a shutdown while step 3 plays covers entries 0 to 3. After the reveal, m_step
    // equals the chain size, so every entry is covered.
    const size_t played = std::min(m_step + 1, m_chain.size());
    // The chain is walked backwards so the most recent channel closes first. A channel used twice,
    // such as a row and then its highlight, closes once, and channel 0 is appended last.
    for (size_t i = played; i-- > 0;)
        if (m_chain[i].channel > 0 && !seen[static_cast<size_t>(m_chain[i].channel)])
        {
            seen[static_cast<size_t>(m_chain[i].channel)] = true;
            m_closeChain.push_back(m_chain[i].channel);
        }
    m_closeChain.push_back(0);
    m_closeStep = 0;
    CloseNext();
}

void FaceoffSummaryUI::CloseNext()
{
    // m_closeChain always ends with channel 0. Handle advances m_closeStep only up to that entry,
    // so the index stays in range.
    const int16_t channel = m_closeChain[m_closeStep];
    xTrace("FaceoffSummaryUI: Close channel %d", static_cast<int>(channel));
    if (channel == 0)
    {
        // The title closes through CloseScene, which also stops the countdown and the host voice.
        CloseScene(0, eSceneOut);
        return;
    }
    if (m_pAnim->IsChannelActive(channel))
    {
        m_pAnim->Resume(channel);
        m_pAnim->StopScene(channel);
    }
    // cOutScenes is indexed by the channel number itself, not by the step.
    Play(channel, cOutScenes[channel], false);
}

int16_t FaceoffSummaryUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone: {
        if (pSource != m_pAnim)
            return 0;
        const int16_t channel = static_cast<int16_t>(event.GetParam(0));
        if (m_closing)
        {
            // Only the end of the exit scene on the channel currently closing advances the close.
            // Waiting points and other channels are ignored.
            if (event.GetType() != ET_AnimateDone || m_closeStep >= m_closeChain.size() ||
                m_closeChain[m_closeStep] != channel)
                return 0;
            if (channel == 0)
            {
                m_closing = false;
                Closed();
                return 0;
            }
            ++m_closeStep;
            CloseNext();
            return 0;
        }
        // During the reveal, the waiting point or end on the current step's channel plays the next
        // step. A late event from an earlier channel does nothing.
        if (!m_revealed && m_step < m_chain.size() && m_chain[m_step].channel == channel)
        {
            ++m_step;
            PlayStep();
        }
        return 0;
    }
    case ET_HostVoicePhraseDone:
        UnloadSpokenPhrase(event);
        return 0;
    case ET_Shutdown:
        if (m_closing || !IsActive())
            return 0;
        xTrace("FaceoffSummaryUI: Shutdown");
        m_closing = true;
        // Setting m_revealed means a reveal cut short never reaches Revealed, so the phrase is not
        // spoken while closing.
        m_revealed = true;
        StartClosing();
        // m_phrase stays zero until the first Revealed, so there is nothing to unload before a
        // phrase has been chosen.
        if (m_phrase)
            m_pVoice->GetPhrase(m_phrase)->Unload();
        if (m_music)
        {
            // Music is shut down and unloaded only if Startup loaded it; clearing m_music stops a
            // second unload.
            m_pBackground->ShutdownMusic(true);
            m_pBackground->UnloadMusic(cMusic);
            m_music = false;
        }
        if (m_pGame)
            PostTo(m_pGame, ET_Shutdown);
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
