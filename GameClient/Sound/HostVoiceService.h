// The host's voice for one screen: phrases registered under the screen's own IDs, played on the voice
// channel, with the start and end of each phrase and of each of its sounds sent to the screen.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <map>

class HostVoicePhrase;
class SoundService;

class HostVoiceService : public EventHandler
{
public:
    static constexpr int16_t csNoPart = -3;

    explicit HostVoiceService(EventHandler* pParent);
    ~HostVoiceService() override;
    int16_t Handle(Event& event) override;

    void Init();
    // Registers and loads a phrase of up to five parts (csNoPart for none; -1 or -2 for the number).
    void AddPhrase(int32_t phraseId, int16_t part1, int16_t part2 = csNoPart, int16_t part3 = csNoPart,
                   int16_t part4 = csNoPart, int16_t part5 = csNoPart);
    void PlayPhrase(int32_t phraseId);
    // Stops everything the host is saying or has queued.
    void StopVoice();
    void SetPhraseNumber(int32_t phraseId, int32_t n);
    HostVoicePhrase* GetPhrase(int32_t phraseId) const;

private:
    std::map<int32_t, HostVoicePhrase*> m_phrases;
    SoundService* m_pSoundService = nullptr;
};
