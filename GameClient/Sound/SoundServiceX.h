// The sound engine over the software mixer and its sound-header table: sounds are queued on the mixer's
// channels, and the master's pass turns their progress into start, done and channel-done events.
#pragma once
#include "GameClient/Sound/SoundService.h"

class SoundServiceX : public SoundService
{
public:
    SoundServiceX(EventHandler* pParent, int16_t bMaster);
    ~SoundServiceX() override;
    // The master feeds the mixer and reports progress before its ordinary pass.
    void HandleEvents() override;
    // While a channel plays, the master's next pass (which keeps the mixer fed) is due soon.
    bool GetOwnDueTime(uint32_t& due) const override;

    void Init() override;
    int32_t LoadSound(int32_t id, const char* typeName, int32_t index) override;
    void UnloadSound(int32_t index) override;
    int32_t LoadSoundFromSrf(xSrf* pReader, int32_t id, const char* typeName, int32_t index) override;
    void DiscardSound(int32_t index) override;
    void PlaySound(int16_t channel, int32_t index, int32_t loopCount, int16_t immediate) override;
    void StopChannel(int16_t channel) override;
    void ApplyVolumes() override;

    static constexpr uint32_t csOutputRetryMs = 5000;

private:
    // Loads the slot's header through the reader; a missing resource marks the slot missing.
    void LoadHeader(int32_t index, xSrf* pReader);
    void MasterPass();
    // A lost output is noted once and opened again every few seconds; the show keeps its timing.
    void WatchOutput();

    static int16_t sm_outputLost;
    static uint32_t sm_retryDue;
};
