// The number slot of a phrase: the spoken words of a number from 0.1 to 99.9 ("forty", "two", "point",
// "five"). It reports the start of its first word and the end of its last as one part of the phrase.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class HostVoiceSound;

class HostVoiceNumber : public EventHandler
{
public:
    HostVoiceNumber(EventHandler* pParent, int16_t marker);
    ~HostVoiceNumber() override;
    int16_t Handle(Event& event) override;

    // Builds and loads the words of nInteger.nFraction; a number out of range is reported and leaves no
    // number at all.
    void SetNumber(int32_t nInteger, int32_t nFraction);
    bool HasSounds() const { return !m_aSounds.empty(); }
    // The resource IDs of the current words, in order.
    std::vector<int16_t> GetWords() const;
    void Play();
    uint32_t GetDuration();
    void UnloadAll();
    int16_t GetMarker() const { return m_marker; }

private:
    int16_t m_marker;
    std::vector<HostVoiceSound*> m_aSounds;
    int32_t m_nInteger = 0;
    int32_t m_nFraction = 0;
};
