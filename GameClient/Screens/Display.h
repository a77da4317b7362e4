// The voting round's answer board: up to 14 answers on numbered buttons, taken in one at a time, then the
// scores shown entry by entry (votes, the winner's and the speed bonus, the votes taken from non-voters)
// and finally paid out to the player list.
#pragma once
#include "GameClient/Event/Event.h"
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <deque>
#include <string>

class AnimateService;
class ButtonControl;
class ButtonStyle;
class HostVoiceService;
class SoundEffectsService;
class TimerEventHandler;

class Display : public EventHandler
{
public:
    static constexpr int cEntries = 14;
    static constexpr int32_t cArt = 25000;
    static constexpr uint32_t cStepMs = 100;
    static constexpr uint32_t cBonusPauseMs = 4000;
    static constexpr uint32_t cPenaltyPauseMs = 3000;
    // A count climbs one a step up to this many steps; a larger one climbs in equal strides, so a bonus
    // from the network (up to 65535) cannot hold the board for hours.
    static constexpr int32_t cMaxStepsPerCount = 20;
    // Phrases: the two numeric ones are the board's own ids.
    static constexpr int32_t cPhraseWinnerBonus = 0; // 1213, the bonus, 1214
    static constexpr int32_t cPhraseTieBonus = 1;    // 1228, the bonus, 1214
    static constexpr int32_t cPhraseSpeed = 1212;
    static constexpr int32_t cPhrasePenalty = 1227;
    static constexpr int32_t cPhraseNoSpeed = 1232;
    // The numbers the host can say.
    static constexpr int32_t cMaxSpokenNumber = 99;
    // Text slots of entry i: answer 121 + 3i, author 122 + 3i, votes 123 + 3i.
    static constexpr int cFirstSlot = 121;
    // Scenes of entry i start at 40 + 40i.
    static constexpr int16_t cFirstScene = 40;
    static constexpr int16_t cSceneStride = 40;
    enum : int16_t
    {
        eSceneIn = 0,     // waits
        eSceneReveal = 3, // waits
        eSceneWinner = 6, // holds
        eSceneSpeed = 8,  // holds
        eSceneBoth = 10,  // holds
        eSceneFinal = 12, // holds
        eSceneFinalWinner = 14,
        eSceneButton = 16, // the button's area
    };
    enum Phase : int16_t
    {
        ePhaseIdle = 0,
        ePhaseIntake = 1,
        ePhaseReveal = 2,
        ePhaseCount = 3,
        ePhaseWinner = 4,
        ePhaseSpeed = 5,
        ePhasePenaltyNotice = 6,
        ePhaseFindNonVoter = 7,
        ePhaseTakeAway = 8,
        ePhasePayout = 10,
    };

    struct Entry
    {
        ButtonControl* button = nullptr;
        std::string nickname;
        int32_t votes = 0;
        int16_t voted = 1;
        bool used = false;
        bool own = false;
        int32_t shown = 0;  // the number on the entry now
        int32_t target = 0; // what it climbs (or falls) to
        int32_t stride = 1;
    };

    Display(EventHandler* pParent, SoundEffectsService* pSfx);
    ~Display() override;
    int16_t Handle(Event& event) override;

    static int16_t SceneOf(int entry, int16_t scene)
    {
        return static_cast<int16_t>(cFirstScene + cSceneStride * entry + scene);
    }

    // Slots unused, nothing counted; the answer events already waiting stay.
    void ClearIntake();
    void StartIntake();
    // An answer-list or vote-count list event; answers wait their turn in the board's own queue.
    void ListEvent(const Event& event);
    void SetScores(const std::string& winner, int32_t winnerBonus, const std::string& speed,
                   int32_t speedBonus);
    void StartReveal();
    void StartPayout(const std::string& winner);
    // Ends whatever runs, once until re-armed: the list thawed, buttons, channels and sounds stopped, and
    // ET_ShutdownDone posted to the owner.
    void Stop();
    void ArmStop() { m_stopped = false; }
    void SetVotesAllowed(bool allowed) { m_votesAllowed = allowed; }
    void Unselect(int entry);
    // The sound-effects slave the owner lent reports a start.
    void EffectStarted();

    bool IsIntakeStarted() const { return m_intakeStarted; }
    bool IsStopped() const { return m_stopped; }
    bool AreVotesAllowed() const { return m_votesAllowed; }
    int GetCount() const { return m_count; }
    int GetUsedCount() const;
    Phase GetPhase() const { return m_phase; }
    const Entry& GetEntry(int i) const { return m_entries[i]; }
    ButtonControl* GetButton(int i) const { return m_entries[i].button; }
    bool SomeoneDidNotVote() const { return m_someoneDidNotVote; }
    AnimateService* GetAnimate() const { return m_pAnim; }

private:
    enum Await : int16_t
    {
        eAwaitNone,
        eAwaitBonusPhrase,
        eAwaitBonusEffect,
        eAwaitBonusCount,
        eAwaitSpeedPhrase,
        eAwaitPenaltyPhrase,
    };

    void Pump();
    void TakeAnswer(const Event& event);
    int GetFreeIndex();
    void VoteCount(const Event& event);
    void ShowNumber(int entry);
    void Play(int entry, int16_t scene, bool replace);
    void SetTextColour(int entry, int colour);
    void RevealNext();
    void Step();
    void SetTarget(Entry& e, int32_t target);
    // One step of the entry's number towards its target; true when it is there.
    bool Climb(int entry);
    int32_t FinalPoints(int entry) const;
    int FindEntry(const std::string& nickname) const;
    void StartWinnerBonus();
    void StartSpeedBonus();
    void StartPenaltyNotice();
    // silent: the winner's line is skipped (a bonus the host cannot say) and the chain goes on at once.
    void PhraseStarted(int32_t phrase, bool silent);
    bool SaysBonus() const;
    void Payout();
    void OnButton(Event& event);
    void Timer(uint32_t ms, bool repeating);

    SoundEffectsService* m_pSfx;
    AnimateService* m_pAnim = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    TimerEventHandler* m_pStep = nullptr;
    ButtonStyle* m_pOwnStyle = nullptr;
    Entry m_entries[cEntries];
    std::deque<Event> m_waiting;
    int m_count = 0;
    Phase m_phase = ePhaseIdle;
    Await m_await = eAwaitNone;
    int m_current = 0;    // the entry a phase works on
    int m_revealing = -1; // the entry whose button is closing or whose reveal runs
    bool m_nextReady = true;
    bool m_intakeStarted = false;
    bool m_votesAllowed = false;
    bool m_someoneDidNotVote = false;
    bool m_stopped = false;
    bool m_firstReveal = true;
    bool m_revealStarted = false;
    bool m_revealShown = false; // the revealing entry's button has closed and its reveal plays
    bool m_counting = false;    // the current entry's count has begun
    bool m_pausing = false;     // the speed bonus is shown and the pause before the penalty runs
    bool m_paying = false;      // the current entry's payout has begun
    int m_speedEntry = -1;
    std::string m_winner;
    int32_t m_winnerBonus = 0;
    std::string m_speed;
    int32_t m_speedBonus = 0;
    int m_winnerEntry = -1;
};
