// The answer board: intake through its own waiting queue (one entry's animation at a time), the vote by
// button, and the scores' phases driven by the step timer, the host's lines and the effects' starts.
#include "GameClient/Screens/Display.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Play sets cFlagOnce on every scene and adds cFlagHold for every scene except the intake and
// reveal scenes.
constexpr uint16_t cFlagOnce = 1;
constexpr uint16_t cFlagHold = 0x4000;
constexpr int16_t cLoopChannel = 1;
constexpr int16_t cEffectsChannel = 3;
// Effect ids are passed to SoundEffectsService::PlayEffect together with a repeat count and a
// channel.
constexpr int32_t cEffectIntake = 4;
constexpr int32_t cEffectCount = 8;
constexpr int32_t cEffectRefused = 18;
constexpr int32_t cEffectBonus = 21;
constexpr int16_t cEntryDepth = 20;
constexpr int16_t cButtonDepth = 10;
// The winner or speed nickname that means nobody: each comparison with it skips that bonus.
constexpr const char* cNoPlayer = "ip0";
// Caps the repeat count passed with the looping count effects, so a large count or bonus never
// asks for more repeats than this.
constexpr int32_t cRepeatLimit = 14;
constexpr const char* cStyle = "Default";

// Step size for a count that should take at most cMaxStepsPerCount steps. The size is rounded up
// and is never below 1. Examples: distance 5 gives 1; distance 65 gives (65+19)/20 = 4; distance
// 65535 gives 3277; distance 0 still gives 1.
int32_t Stride(int32_t distance)
{
    distance = std::abs(distance);
    return std::max<int32_t>(1, (distance + Display::cMaxStepsPerCount - 1) / Display::cMaxStepsPerCount);
}
} // namespace

Display::Display(EventHandler* pParent, SoundEffectsService* pSfx) : EventHandler(pParent), m_pSfx(pSfx)
{
    SetName("Display");
    // The animation service goes up before anything else, because the text slots and the button
    // scenes below depend on its art.
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // The two bonus phrases get three parts. The -1 sits where the header places the bonus, which
    // SetPhraseNumber fills before the phrase plays.
    m_pVoice->AddPhrase(cPhraseWinnerBonus, 1213, -1, 1214);
    m_pVoice->AddPhrase(cPhraseTieBonus, 1228, -1, 1214);
    for (int32_t id : {cPhraseSpeed, cPhrasePenalty, cPhraseNoSpeed})
        m_pVoice->AddPhrase(id, static_cast<int16_t>(id));
    // Registered once; each scores phase loads what it will say.
    for (int32_t id : {cPhraseWinnerBonus, cPhraseTieBonus, cPhraseSpeed, cPhrasePenalty, cPhraseNoSpeed})
        m_pVoice->GetPhrase(id)->Unload();
    // The one step timer that drives every counting phase. It uses only timer id 0.
    m_pStep = xNew TimerEventHandler(this);
    // The program registers no button styles of its own: the board brings the one it draws with.
    if (!ButtonStyle::Find(cStyle))
    {
        m_pOwnStyle = xNew ButtonStyle(cStyle);
        m_pOwnStyle->Startup();
    }
    for (int i = 0; i < cEntries; ++i)
    {
        ButtonControl* pButton = xNew ButtonControl(this);
        // A sticky button in the entry's own button scene, so each button's area follows its
        // entry.
        pButton->Init(cStyle, cArt, SceneOf(i, eSceneButton), ButtonControl::eSticky, cButtonDepth);
        // The first number is the entry index. OnButton reads it back from the selection event to
        // know which entry was clicked.
        pButton->SetNumbers(i, 0);
        char label[8];
        std::snprintf(label, sizeof label, "%d", i + 1);
        pButton->SetLabel(label);
        m_entries[i].button = pButton;
    }
}

Display::~Display()
{
    // Active channels are stopped while the animation service still exists. It is deleted last,
    // after the buttons, style, timer and voice.
    if (m_pAnim)
        for (int16_t c = 0; c < cEntries; ++c)
            if (m_pAnim->IsChannelActive(c))
                m_pAnim->StopScene(c);
    for (Entry& e : m_entries)
        delete e.button;
    delete m_pOwnStyle;
    delete m_pStep;
    delete m_pVoice;
    delete m_pAnim;
}

// Replaces any pending step with a new one. A repeating timer passes -1 and a one-shot passes 0.
// Each phase that changes pace (step, bonus pause, penalty pause) calls this.
void Display::Timer(uint32_t ms, bool repeating)
{
    m_pStep->ClearTimer(0);
    m_pStep->SetTimer(0, ms, repeating ? -1 : 0);
}

void Display::Play(int entry, int16_t scene, bool replace)
{
    // Each entry plays on the channel numbered by its index. Handle relies on this to match
    // animation events to entries.
    const auto channel = static_cast<int16_t>(entry);
    if (replace && m_pAnim->IsChannelActive(channel))
        m_pAnim->StopScene(channel);
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = SceneOf(entry, scene);
    r.depth = cEntryDepth;
    // The intake and reveal scenes stop at a waiting point, and their waiting or done event moves
    // the intake or reveal on. The other scenes hold their last frame.
    const bool holds = scene != eSceneIn && scene != eSceneReveal;
    r.flags = holds ? static_cast<uint16_t>(cFlagOnce | cFlagHold) : cFlagOnce;
    m_pAnim->Play(r);
}

void Display::SetTextColour(int entry, int colour)
{
    TextStrip* pText = AnimateService::GetTextStrips();
    if (!pText)
        return;
    // Each entry owns three consecutive text slots (answer, author, votes), and all three take the
    // colour.
    for (int k = 0; k < 3; ++k)
        pText->SetColorIndex(cFirstSlot + 3 * entry + k, colour);
    m_pAnim->RedrawChannel(static_cast<int16_t>(entry));
}

void Display::ShowNumber(int entry)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(m_entries[entry].shown));
    // The third slot of the entry holds its running number.
    m_pAnim->SetText(cFirstSlot + 3 * entry + 2, number);
    m_pAnim->RedrawChannel(static_cast<int16_t>(entry));
}

void Display::ClearIntake()
{
    m_pStep->ClearTimer(0);
    if (!m_pAnim->IsArtLoaded())
        m_pAnim->Load(cArt);
    for (int i = 0; i < cEntries; ++i)
    {
        Entry& e = m_entries[i];
        e.nickname.clear();
        e.votes = 0;
        // Every entry counts as a voter until a vote-count event says otherwise.
        e.voted = 1;
        e.used = false;
        e.own = false;
        e.shown = 0;
        e.target = 0;
        e.stride = 1;
        SetTextColour(i, 0);
        for (int k = 0; k < 3; ++k)
            m_pAnim->SetText(cFirstSlot + 3 * i + k, "");
        e.button->SetColour(ButtonControl::eColourNormal);
    }
    // m_waiting is left alone, so answers that arrived before the round's reset still get shown.
    m_phase = ePhaseIdle;
    m_await = eAwaitNone;
    m_intakeStarted = false;
    m_votesAllowed = false;
    m_someoneDidNotVote = false;
    m_firstReveal = true;
    m_revealStarted = false;
    m_winnerEntry = -1;
    m_speedEntry = -1;
    m_winner.clear();
    m_speed.clear();
    m_winnerBonus = 0;
    m_speedBonus = 0;
}

void Display::StartIntake()
{
    m_phase = ePhaseIntake;
    // Ready, so the first Pump takes the first waiting event at once.
    m_nextReady = true;
    m_intakeStarted = true;
    m_stopped = false;
    Pump();
}

void Display::ListEvent(const Event& event)
{
    const auto kind = static_cast<int32_t>(event.GetParam(0));
    if (kind == eListTypeAnswer)
    {
        // Every answer-list event (start, item and end) is queued. Before StartIntake they wait,
        // because Pump only runs in the intake phase.
        m_waiting.push_back(event);
        Pump();
    }
    else if (kind == eListTypeVoteCount && event.GetType() == ET_QuorListItem)
        VoteCount(event);
}

// Start and end events pass straight through. An item clears m_nextReady in TakeAnswer, so the
// loop stops until that entry's animation reports waiting or done on its channel.
void Display::Pump()
{
    while (m_phase == ePhaseIntake && m_nextReady && !m_waiting.empty())
    {
        const Event event = m_waiting.front();
        m_waiting.pop_front();
        switch (event.GetType())
        {
        case ET_QuorListStart: {
            const int32_t announced = event.GetNumber(1);
            // Example: 20 announced gives 14 slots; a negative count gives 0, and every later item
            // is then dropped for lack of a slot.
            m_count = std::clamp<int32_t>(announced, 0, cEntries);
            if (announced > cEntries)
                xTrace("Display: %d answers announced, the board shows %d: the rest are dropped",
                       static_cast<int>(announced), cEntries);
            break;
        }
        case ET_QuorListItem:
            TakeAnswer(event);
            break;
        // The end marker returns the board to idle and tells the owner the intake is complete.
        case ET_QuorListEnd:
            xTrace("Display: answer intake done, %d slots", m_count);
            m_phase = ePhaseIdle;
            PostTo(m_pParent, ET_StartupDone);
            break;
        default:
            break;
        }
    }
}

int Display::GetFreeIndex()
{
    // A random unused slot among the first count: the answers land on a random permutation.
    int free[cEntries];
    int n = 0;
    for (int i = 0; i < m_count; ++i)
        if (!m_entries[i].used)
            free[n++] = i;
    if (n == 0)
        return -1;
    // Only slots below m_count are candidates, so answers fill the announced slots in random
    // order. Each slot is marked used as soon as it is picked.
    const int index = free[xRand(static_cast<uint32_t>(n))];
    m_entries[index].used = true;
    return index;
}

void Display::TakeAnswer(const Event& event)
{
    const std::string nickname = event.GetText(2);
    const std::string answer = event.GetText(3);
    if (!PlayerDBService::FindPlayer(nickname.c_str()))
    {
        xTrace("Display: the answer of unknown player %s is not shown", nickname.c_str());
        // An unknown player's answer takes no slot, so the pool shrinks by one if its last slot is
        // still free. Example: 5 announced with one unknown leaves slots 0-3. If the last slot was
        // already taken, the count stays.
        if (m_count > 0 && !m_entries[m_count - 1].used)
            --m_count;
        return;
    }
    const int i = GetFreeIndex();
    if (i < 0)
    {
        xTrace("Display: no free slot for the answer of %s (%d slots): dropped", nickname.c_str(), m_count);
        return;
    }
    Entry& e = m_entries[i];
    e.nickname = nickname;
    e.own = nickname == QuorGameService::GetNickname();
    // The database leaves the buffer alone for a player it does not know: the nickname stands in.
    char name[64];
    // Pre-filled with the nickname, cut to 63 characters, so the author slot is never left with
    // stale text.
    std::snprintf(name, sizeof name, "%s", nickname.c_str());
    PlayerDBService::GetPlayerName(nickname.c_str(), name, sizeof name);
    m_pAnim->SetText(cFirstSlot + 3 * i, answer.c_str());
    m_pAnim->SetText(cFirstSlot + 3 * i + 1, name);
    m_pAnim->SetText(cFirstSlot + 3 * i + 2, "");
    e.button->SetColour(e.own ? ButtonControl::eColourOwn : ButtonControl::eColourNormal);
    // The intake scene replaces whatever this channel played. m_current lets Handle match its
    // waiting event, and m_nextReady holds Pump until then.
    Play(i, eSceneIn, true);
    PostTo(e.button, ET_Startup);
    m_current = i;
    m_nextReady = false;
}

void Display::VoteCount(const Event& event)
{
    const std::string nickname = event.GetText(2);
    const int i = FindEntry(nickname);
    if (i < 0)
        return;
    Entry& e = m_entries[i];
    // The count is first cut to 16 bits, and a negative result becomes 0. A voted flag of 0 marks
    // the entry for the penalty phases.
    e.votes = std::max<int32_t>(0, static_cast<int16_t>(event.GetNumber(3)));
    e.voted = static_cast<int16_t>(event.GetNumber(4));
    if (!e.voted)
        m_someoneDidNotVote = true;
}

int Display::GetUsedCount() const
{
    int used = 0;
    for (const Entry& e : m_entries)
        used += e.used ? 1 : 0;
    return used;
}

int Display::FindEntry(const std::string& nickname) const
{
    // An empty nickname matches nothing, even an entry whose nickname is also empty.
    if (nickname.empty())
        return -1;
    for (int i = 0; i < cEntries; ++i)
        if (m_entries[i].used && m_entries[i].nickname == nickname)
            return i;
    return -1;
}

void Display::SetScores(const std::string& winner, int32_t winnerBonus, const std::string& speed,
                        int32_t speedBonus)
{
    m_winner = winner;
    m_winnerBonus = winnerBonus;
    m_speed = speed;
    m_speedBonus = speedBonus;
    // The bonus phrases are loaded only when there is a winner and the bonus is a number the host
    // can say. Both the winner and tie phrases are loaded, since the tie is decided later in
    // StartWinnerBonus.
    if (winner != cNoPlayer && SaysBonus())
        for (int32_t id : {cPhraseWinnerBonus, cPhraseTieBonus})
        {
            m_pVoice->GetPhrase(id)->Load();
            m_pVoice->SetPhraseNumber(id, winnerBonus);
        }
    // The penalty phrase is loaded even when everyone voted. It is unloaded again when it plays or
    // at ET_Shutdown.
    m_pVoice->GetPhrase(cPhrasePenalty)->Load();
    m_pVoice->GetPhrase(speedBonus < 1 ? cPhraseNoSpeed : cPhraseSpeed)->Load();
}

void Display::StartReveal()
{
    // A second call would restart the chain over buttons that are already closing, so only the
    // first call counts.
    if (m_revealStarted)
        return;
    m_revealStarted = true;
    xTrace("Display: reveal");
    m_phase = ePhaseReveal;
    m_current = 0;
    m_revealing = -1;
    RevealNext();
}

void Display::RevealNext()
{
    // Skips the slots no answer landed in.
    while (m_current < cEntries && !m_entries[m_current].used)
        ++m_current;
    if (m_current < cEntries)
    {
        if (m_firstReveal)
        {
            m_firstReveal = false;
            // The intake effect plays once for the whole reveal, repeated once per slot up to
            // cRepeatLimit, on the looping channel.
            m_pSfx->PlayEffect(cEffectIntake, std::min(m_count, cRepeatLimit), cLoopChannel);
        }
        m_revealing = m_current;
        m_revealShown = false;
        // The reveal goes on in Handle: ET_ShutdownDone from this button starts the reveal scene,
        // and that scene's end calls RevealNext again.
        PostTo(m_entries[m_current].button, ET_Shutdown);
        return;
    }
    m_revealing = -1;
    // After the last reveal, counting starts at entry 0 on a repeating step. All buttons are told
    // to shut down, including those already closed.
    m_phase = ePhaseCount;
    m_current = 0;
    m_counting = false;
    Timer(cStepMs, true);
    for (Entry& e : m_entries)
        PostTo(e.button, ET_Shutdown);
}

void Display::SetTarget(Entry& e, int32_t target)
{
    e.target = target;
    e.stride = Stride(target - e.shown);
}

bool Display::Climb(int entry)
{
    Entry& e = m_entries[entry];
    if (e.shown < e.target)
        e.shown = std::min(e.target, e.shown + e.stride);
    else if (e.shown > e.target)
        e.shown = std::max(e.target, e.shown - e.stride);
    ShowNumber(entry);
    return e.shown == e.target;
}

int32_t Display::FinalPoints(int entry) const
{
    const Entry& e = m_entries[entry];
    // A non-voter ends with nothing, whatever votes or bonuses they had.
    if (!e.voted)
        return 0;
    // Example: 3 votes, a winner bonus of 5 and a speed bonus of 2 on the same entry give 10.
    int32_t points = e.votes;
    if (m_winner != cNoPlayer && e.nickname == m_winner)
        points += m_winnerBonus;
    if (e.nickname == m_speed)
        points += m_speedBonus;
    return points;
}

void Display::StartWinnerBonus()
{
    m_pStep->ClearTimer(0);
    m_phase = ePhaseWinner;
    m_winnerEntry = m_winner == cNoPlayer ? -1 : FindEntry(m_winner);
    if (m_winnerEntry < 0)
    {
        StartSpeedBonus();
        return;
    }
    bool tie = false;
    // A tie is any other shown entry with at least the winner's votes. Example: votes 4 and 4 give
    // a tie; 5 and 4 do not.
    for (int i = 0; i < cEntries; ++i)
        if (i != m_winnerEntry && m_entries[i].used && m_entries[i].votes >= m_entries[m_winnerEntry].votes)
            tie = true;
    if (!SaysBonus())
    {
        // The host has no words for this number: the bonus is shown without its line.
        xTrace("Display: winner bonus %d is shown without its line", static_cast<int>(m_winnerBonus));
        PhraseStarted(cPhraseWinnerBonus, true);
        return;
    }
    m_await = eAwaitBonusPhrase;
    m_pVoice->PlayPhrase(tie ? cPhraseTieBonus : cPhraseWinnerBonus);
}

bool Display::SaysBonus() const { return m_winnerBonus >= 0 && m_winnerBonus <= cMaxSpokenNumber; }

void Display::StartSpeedBonus()
{
    m_pStep->ClearTimer(0);
    m_phase = ePhaseSpeed;
    m_pausing = false;
    m_speedEntry = m_speed == cNoPlayer ? -1 : FindEntry(m_speed);
    // With no speed player, and equally for an unknown nickname, the chain goes straight to the
    // penalty notice.
    if (m_speedEntry < 0)
    {
        StartPenaltyNotice();
        return;
    }
    m_await = eAwaitSpeedPhrase;
    m_pVoice->PlayPhrase(m_speedBonus < 1 ? cPhraseNoSpeed : cPhraseSpeed);
}

void Display::StartPenaltyNotice()
{
    m_pStep->ClearTimer(0);
    m_phase = ePhasePenaltyNotice;
    if (!m_someoneDidNotVote)
    {
        // Everyone voted, so the scores chain ends here and the step timer stays cleared.
        m_phase = ePhaseIdle;
        return;
    }
    m_await = eAwaitPenaltyPhrase;
    m_pVoice->PlayPhrase(cPhrasePenalty);
}

void Display::PhraseStarted(int32_t phrase, bool silent)
{
    // silent forces the bonus branch whatever m_await holds.
    const Await await = silent ? eAwaitBonusPhrase : m_await;
    if (await == eAwaitBonusPhrase && (phrase == cPhraseWinnerBonus || phrase == cPhraseTieBonus))
    {
        // Winner chain: phrase start, then the bonus effect starts (EffectStarted), then the count
        // effect starts, then the count climbs in Step.
        m_await = eAwaitBonusEffect;
        m_pSfx->PlayEffect(cEffectBonus, 1, cEffectsChannel);
    }
    else if (await == eAwaitSpeedPhrase && (phrase == cPhraseSpeed || phrase == cPhraseNoSpeed))
    {
        m_await = eAwaitNone;
        m_pSfx->PlayEffect(cEffectCount, std::min(m_speedBonus, cRepeatLimit), cLoopChannel);
        // The combined scene plays when the same entry holds both bonuses.
        Play(m_speedEntry, m_speedEntry == m_winnerEntry ? eSceneBoth : eSceneSpeed, true);
        Entry& e = m_entries[m_speedEntry];
        // The target already holds this entry's votes, plus the winner bonus if it won as well, so
        // the speed bonus is added on top.
        SetTarget(e, e.target + m_speedBonus);
        Timer(cStepMs, true);
    }
    else if (await == eAwaitPenaltyPhrase && phrase == cPhrasePenalty)
    {
        m_await = eAwaitNone;
        // The step timer now walks the entries looking for non-voters.
        m_phase = ePhaseFindNonVoter;
        m_current = 0;
        Timer(cStepMs, true);
    }
}

void Display::EffectStarted()
{
    // Each call handles one effect start: first the bonus effect, then the count effect. Only
    // after the second does the number start to climb.
    if (m_await == eAwaitBonusEffect && m_winnerEntry >= 0)
    {
        m_await = eAwaitBonusCount;
        Play(m_winnerEntry, eSceneWinner, true);
        m_pSfx->PlayEffect(cEffectCount, std::min(m_winnerBonus, cRepeatLimit), cLoopChannel);
    }
    else if (m_await == eAwaitBonusCount && m_winnerEntry >= 0)
    {
        m_await = eAwaitNone;
        Entry& e = m_entries[m_winnerEntry];
        SetTarget(e, e.target + m_winnerBonus);
        // The winner's count climbs on the step timer in Step's winner phase, and reaching the
        // target starts the speed bonus.
        m_current = m_winnerEntry;
        Timer(cStepMs, true);
    }
}

void Display::StartPayout(const std::string& winner)
{
    xTrace("Display: payout");
    // The winner is set again here, so FinalPoints and the final scene use the payout's winner.
    m_winner = winner;
    m_await = eAwaitNone;
    m_phase = ePhasePayout;
    m_current = 0;
    m_paying = false;
    Timer(cStepMs, true);
}

void Display::Step()
{
    switch (m_phase)
    {
    case ePhaseCount: {
        // Each entry's count starts on its first step and moves on once it reaches its votes. An
        // entry with 0 votes plays no count effect and finishes on its first step.
        while (m_current < cEntries && !m_entries[m_current].used)
            ++m_current;
        if (m_current >= cEntries)
        {
            m_phase = ePhaseWinner;
            // After the last count there is a one-shot pause. The next tick, still awaiting
            // nothing with no winner entry yet, calls StartWinnerBonus.
            Timer(cBonusPauseMs, false);
            return;
        }
        Entry& e = m_entries[m_current];
        if (!m_counting)
        {
            m_counting = true;
            SetTarget(e, e.votes);
            if (e.votes > 0)
                m_pSfx->PlayEffect(cEffectCount, std::min(e.votes, cRepeatLimit), cLoopChannel);
        }
        if (Climb(m_current))
        {
            m_counting = false;
            ++m_current;
        }
        return;
    }
    case ePhaseWinner:
        // Climbing runs only when no phrase or effect is pending. Ticks that come while the bonus
        // chain waits do nothing.
        if (m_await == eAwaitNone && m_winnerEntry >= 0)
        {
            if (Climb(m_winnerEntry))
                StartSpeedBonus();
        }
        else if (m_await == eAwaitNone)
            StartWinnerBonus();
        return;
    case ePhaseSpeed:
        // The one-shot pause after the speed count ends here, on its single tick.
        if (m_pausing)
            StartPenaltyNotice();
        else if (m_speedEntry >= 0 && Climb(m_speedEntry))
        {
            m_pausing = true;
            Timer(cPenaltyPauseMs, false);
        }
        return;
    case ePhaseFindNonVoter:
        // Skips empty slots and entries that voted.
        while (m_current < cEntries && (!m_entries[m_current].used || m_entries[m_current].voted))
            ++m_current;
        if (m_current >= cEntries)
        {
            m_phase = ePhaseIdle;
            m_pStep->ClearTimer(0);
            return;
        }
        // The reveal scene plays again, the text takes colour index 3, and the count falls to 0,
        // one stride per tick, in the take-away phase.
        Play(m_current, eSceneReveal, true);
        SetTextColour(m_current, 3);
        SetTarget(m_entries[m_current], 0);
        m_phase = ePhaseTakeAway;
        return;
    case ePhaseTakeAway:
        if (Climb(m_current))
        {
            ++m_current;
            m_phase = ePhaseFindNonVoter;
        }
        return;
    case ePhasePayout:
        Payout();
        return;
    default:
        m_pStep->ClearTimer(0);
        return;
    }
}

void Display::Payout()
{
    // An entry already being paid is not skipped, even though the loop condition also checks used.
    while (!m_paying && m_current < cEntries && !m_entries[m_current].used)
        ++m_current;
    if (m_current >= cEntries)
    {
        Stop();
        return;
    }
    Entry& e = m_entries[m_current];
    if (!m_paying)
    {
        m_paying = true;
        // The number jumps to the entry's final points and then counts down to 0. Example: final 0
        // skips the count and goes straight to the final scene.
        e.shown = FinalPoints(m_current);
        SetTarget(e, 0);
        ShowNumber(m_current);
    }
    if (e.shown > 0)
    {
        Climb(m_current);
        // Each tick while the number is above 0 posts the entry's nickname and the number now
        // shown to the owner.
        Event increment(ET_PlayerListIncrementScore);
        increment.SetParam(0, e.nickname);
        increment.SetParam(1, e.shown);
        PostTo(m_pParent, increment);
        return;
    }
    const bool winner = m_winner != cNoPlayer && e.nickname == m_winner;
    Play(m_current, winner ? eSceneFinalWinner : eSceneFinal, true);
    m_paying = false;
    ++m_current;
}

void Display::Stop()
{
    // Runs once until StartIntake or ArmStop clears m_stopped, so ET_ShutdownDone reaches the
    // owner once per round.
    if (m_stopped)
        return;
    m_stopped = true;
    xTrace("Display: stop");
    Event thaw(ET_PlayerListFreeze);
    // A freeze value of 0 thaws the player list.
    thaw.SetParam(0, int32_t{0});
    PostTo(m_pParent, thaw);
    for (Entry& e : m_entries)
        PostTo(e.button, ET_Shutdown);
    m_phase = ePhaseIdle;
    m_await = eAwaitNone;
    m_waiting.clear();
    m_pStep->ClearTimer(0);
    for (int16_t c = 0; c < cEntries; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
    // Both sound channels this board uses are stopped, along with the host voice.
    m_pSfx->StopEffects(cEffectsChannel);
    m_pSfx->StopEffects(cLoopChannel);
    m_pVoice->StopVoice();
    PostTo(m_pParent, ET_ShutdownDone);
}

void Display::Unselect(int entry)
{
    if (entry >= 0 && entry < cEntries)
        m_entries[entry].button->SetSelected(false);
}

void Display::OnButton(Event& event)
{
    // The button's first number is its entry index, set in the constructor. A missing number
    // yields -1 and is ignored.
    const auto i = static_cast<int>(event.GetNumber(0, -1));
    if (i < 0 || i >= cEntries)
        return;
    Event selected(ET_ButtonSelected);
    selected.SetParam(0, static_cast<int32_t>(i));
    selected.SetParam(2, event.GetNumber(2));
    Entry& e = m_entries[i];
    // A refused vote still reaches the owner, but the button is unselected and the refusal effect
    // plays.
    if (!m_votesAllowed)
    {
        m_pSfx->PlayEffect(cEffectRefused, 1, cEffectsChannel);
        Unselect(i);
        SendTo(m_pParent, selected);
        return;
    }
    SendTo(m_pParent, selected);
    // Choosing one's own answer is reported and then undone.
    if (e.own)
    {
        Unselect(i);
        return;
    }
    // One choice at a time.
    if (e.button->IsSelected())
        e.button->SetColour(ButtonControl::eColourSelected);
    for (int j = 0; j < cEntries; ++j)
        if (j != i && m_entries[j].used && !m_entries[j].own)
        {
            m_entries[j].button->SetSelected(false);
            m_entries[j].button->SetColour(ButtonControl::eColourNormal);
        }
}

int16_t Display::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_AnimateWaiting:
    case ET_AnimateDone: {
        // Only this board's animation service counts. Other handlers' animation events fall
        // through with 0.
        if (pSource != m_pAnim)
            return 0;
        const auto channel = static_cast<int>(event.GetNumber(0, -1));
        // Art that lacks a waiting scene ends it at once: the intake and reveal still go on.
        if (m_phase == ePhaseIntake && !m_nextReady && channel == m_current)
        {
            m_nextReady = true;
            Pump();
        }
        else if (m_phase == ePhaseReveal && channel == m_revealing && m_revealShown)
        {
            m_revealShown = false;
            m_current = m_revealing + 1;
            RevealNext();
        }
        return 0;
    }
    case ET_ShutdownDone:
        // A button closed for the reveal: its number goes and the entry plays on into its reveal.
        if (m_phase == ePhaseReveal && m_revealing >= 0 && pSource == m_entries[m_revealing].button &&
            !m_revealShown)
        {
            // The vote number is cleared, and the paused channel resumes into the reveal scene
            // without stopping what it holds.
            m_pAnim->SetText(cFirstSlot + 3 * m_revealing + 2, "");
            m_revealShown = true;
            m_pAnim->Resume(static_cast<int16_t>(m_revealing));
            Play(m_revealing, eSceneReveal, false);
        }
        return 0;
    case ET_ButtonSelected:
        OnButton(event);
        return 0;
    case ET_ButtonNotSelected:
        return 0;
    case ET_Timer:
        // Timer events from any other source are ignored.
        if (pSource == m_pStep)
            Step();
        return 0;
    case ET_HostVoicePhraseStart:
        PhraseStarted(event.GetNumber(0), false);
        return 0;
    case ET_HostVoicePhraseDone: {
        const int32_t phrase = event.GetNumber(0);
        // A phrase is unloaded as soon as it has played, and SetScores loads it again for the next
        // round.
        if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(phrase))
            pPhrase->Unload();
        return 0;
    }
    case ET_Shutdown:
        // The owner is done with the round: nothing of it stays for the next.
        m_pStep->ClearTimer(0);
        m_pVoice->StopVoice();
        for (int32_t id : {cPhraseWinnerBonus, cPhraseTieBonus, cPhraseSpeed, cPhrasePenalty, cPhraseNoSpeed})
            if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(id))
                pPhrase->Unload();
        // Entries and m_count stay as they are until ClearIntake. Only the queue, phase and flags
        // are reset here.
        m_waiting.clear();
        m_phase = ePhaseIdle;
        m_await = eAwaitNone;
        m_intakeStarted = false;
        m_votesAllowed = false;
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
