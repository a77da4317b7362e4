// One background music: a run of sound sections (base id + index) played one after the other through
// its own sound slave, the next one started by a timer two seconds before the current one ends.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class SoundService;
class TimerEventHandler;

class MusicSequence : public EventHandler
{
public:
    // Types: 1 a random section each time, 2 in order cyclically, 3 in order and stop after one section,
    // 4 section 0 first, then random sections other than 0.
    MusicSequence(EventHandler* pParent, int32_t baseId, int16_t sections, int16_t type);
    ~MusicSequence() override;
    int16_t Handle(Event& event) override;

    void Load();
    void Unload();
    // From the start: no section yet, then the next one.
    void Startup();
    void Stop();
    void PlayNext();

    int16_t GetCurrentSection() const { return m_current; }
    bool IsLoaded(int section) const { return m_handles[section] >= 0; }
    int16_t GetSectionCount() const { return m_sections; }
    TimerEventHandler* GetTimer() const { return m_pTimer; }

    // Milliseconds until the next section: its length less two seconds, at least half a second.
    static uint32_t NextDelay(uint32_t sectionMs);

private:
    int16_t ChooseNext();
    void LoadSection(int section);

    int32_t m_baseId;
    int16_t m_sections;
    int16_t m_type;
    SoundService* m_pSound = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    std::vector<int32_t> m_handles;
    int16_t m_current = -1;
    bool m_started = false;
};
