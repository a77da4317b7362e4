// The silent engine: plays nothing, but reads each sound's length and reports start, done and
// channel-done when the sound would have played, sounds on one channel back to back. Its clock is the
// tick count widened to 64 bits, so schedules carry across the 32-bit wrap.
#pragma once
#include "GameClient/Sound/SoundService.h"

class SoundServiceNone : public SoundService
{
public:
    SoundServiceNone(EventHandler* pParent, int16_t bMaster);
    ~SoundServiceNone() override;
    // The master reports the schedule before its ordinary pass.
    void HandleEvents() override;
    // The master's next start or end: the loop sleeps no longer, so the events come on time.
    bool GetOwnDueTime(uint32_t& due) const override;

    int32_t LoadSound(int32_t id, const char* typeName, int32_t index) override;
    int32_t LoadSoundFromSrf(xSrf* pReader, int32_t id, const char* typeName, int32_t index) override;
    void PlaySound(int16_t channel, int32_t index, int32_t loopCount, int16_t immediate) override;
    void StopChannel(int16_t channel) override;

    // The engine's clock in milliseconds.
    static uint64_t Now();

private:
    void MasterPass();

    static uint64_t sm_aChannelEnd[csMaxSoundChannels]; // 0: nothing scheduled
    static uint64_t sm_clock;
    static uint32_t sm_lastTick;
};
