// One recorded word or line of the host: a voice sound with its own sound service slave. Its start and
// done go to its parent (a phrase or a number part) as host voice sound events with its resource ID.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>

class SoundService;

class HostVoiceSound : public EventHandler
{
public:
    static constexpr int16_t csNoResID = -3;
    // Parts -1 and -2 mark a phrase's number slot.
    static bool IsNumericPhrase(int32_t id) { return id == -1 || id == -2; }

    explicit HostVoiceSound(EventHandler* pParent);
    ~HostVoiceSound() override;
    int16_t Handle(Event& event) override;

    void SetResID(int16_t id);
    int16_t GetResID() const { return m_sResID; }
    void Load();
    void Unload();
    bool IsLoaded() const { return m_index >= 0; }
    void Play();
    uint32_t GetDuration();

private:
    SoundService* m_pSoundService = nullptr;
    int32_t m_index = -1;
    int16_t m_sResID = csNoResID;
};
