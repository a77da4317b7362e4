// The sound service over real content: SRF files packed at test time into a folder on the search path,
// the real resource service, the fake clock and the capturing wave output (or the silent engine). Every
// test sound is a constant wave whose value is 2 x (ID - 1000), so at unit level each sound is heard as
// the value ID - 1000 and the capture shows which sound sounded where.
#pragma once
#include "CaptureWaveOut.h"
#include "FakeClock.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "SrfTestFolder.h"
#include "XPlat/X/xClock.h"
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Records every event it handles as a line ("start 3", "done 3", "channel 2", or the event's name) with
// the fake clock's time.
class EventLog : public EventHandler
{
public:
    explicit EventLog(EventHandler* pParent) : EventHandler(pParent) { SetName("EventLog"); }
    int16_t Handle(Event& event) override;
    struct Entry
    {
        std::string text;
        uint32_t time;
    };
    std::vector<std::string> Texts() const;
    std::vector<Entry> m_entries;
};

class SoundFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t csStart = 1000;

    void SetUp() override;
    void TearDown() override;

    // The unit-level value a sound is heard as.
    static int16_t Heard(int32_t id) { return static_cast<int16_t>(id - 1000); }
    // Writes (or rewrites) a sound of the given length into a content file ("Voice/VVote.srf").
    void PutSound(const std::string& file, int32_t id, uint32_t ms);
    void PutBytes(const std::string& file, int32_t id, const std::vector<uint8_t>& bytes);
    // Writes every content file with its default sounds.
    void WriteContent();
    // Makes the master (silent or through the mixer) and initialises it.
    void StartSound(bool silent);
    void StopSound();
    // Passes over the tree every step ms for ms milliseconds.
    void Run(uint32_t ms, uint32_t step = 10);
    // Loading announces up to 1.6 s of blocking, which the mixer covers with silence queued ahead: lets it
    // play out, so what is played next is heard at once.
    void Settle() { Run(1800); }
    uint32_t Now() const { return xTickCount(); }
    // Captured samples equal to the value a sound is heard as.
    size_t CountHeard(int32_t id) const;
    // Position (in samples) of the first captured sample heard as the sound, or -1.
    long FirstHeard(int32_t id) const;
    std::vector<int16_t> Captured() const;

    // Set before SetUp: SDL's own output and the real clock instead of the capture and the fake clock.
    bool m_realOutput = false;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<CaptureWaveOut::Install> m_install;
    std::unique_ptr<SrfTestFolder> m_folder;
    std::unique_ptr<ResourceService> m_resources;
    EventHandler m_root{nullptr};
    SoundService* m_pMaster = nullptr;
    // Sounds by content file and ID, in milliseconds or as bytes.
    std::map<std::string, std::map<int32_t, std::vector<uint8_t>>> m_content;
};
