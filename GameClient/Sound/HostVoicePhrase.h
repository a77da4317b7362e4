// A spoken line: up to five voice sounds (one may be a number) queued back to back on the voice channel.
// It reports its start and end to the host voice service, at most ten seconds late when a sound never
// starts or never ends (counted from when the voice queued ahead of it should have ended).
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class HostVoiceSound;
class HostVoiceNumber;
class TimerEventHandler;

class HostVoicePhrase : public EventHandler
{
public:
    static constexpr uint32_t csTimeoutMs = 10000;

    HostVoicePhrase(EventHandler* pParent, int32_t id);
    ~HostVoicePhrase() override;
    int16_t Handle(Event& event) override;

    int32_t GetID() const { return m_id; }
    void AddPart(int16_t id);
    void Load();
    void Unload();
    void SetNumber(int32_t nInteger, int32_t nFraction);
    HostVoiceNumber* GetNumber() const { return m_pNumber; }
    // msQueuedAhead: the voice already queued on the channel before this phrase, which it waits out
    // before its own time-out for the start begins.
    void Play(uint32_t msQueuedAhead = 0);
    uint32_t GetDuration();
    // Played and not yet done (nor timed out).
    bool IsPending() const { return m_waiting != 0; }

private:
    // The handler of part i (its sound, or the number part).
    EventHandler* PartHandler(size_t i) const;
    bool PartHasSound(size_t i);
    void Start(bool post = false);
    void Finish(bool post = false);
    // Sent to the service, or posted (so a screen never hears of its phrase inside its own call to play).
    void SendPhraseEvent(uint32_t type, bool post = false);

    int32_t m_id;
    std::vector<HostVoiceSound*> m_aSounds; // null for the number slot
    std::vector<int16_t> m_aResIDs;
    HostVoiceNumber* m_pNumber = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    int16_t m_started = 0;
    int16_t m_finished = 0;
    int16_t m_waiting = 0;
    // The parts whose start and end stand for the phrase's: the first and last that have a sound.
    EventHandler* m_pFirstPart = nullptr;
    EventHandler* m_pLastPart = nullptr;
};
