// Sound effects by number (1-21) for the screens and controls: loaded once for the whole show into a
// shared table, played on channels 1 and 3 through each instance's own sound service slave, so the
// start and end of an effect reach the instance that played it.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>

class SoundService;

class SoundEffectsService : public EventHandler
{
public:
    static constexpr int32_t csMaxEffect = 21;

    SoundEffectsService(EventHandler* pParent, int16_t bMaster);
    ~SoundEffectsService() override;
    int16_t Handle(Event& event) override;

    void Init();
    void LoadEffect(int32_t effectId);
    void UnloadEffect(int32_t effectId);
    void LoadAllEffects();
    // Stops the effects' channels (1 and 3), then unloads every effect.
    void UnloadAllEffects();
    void PlayEffect(int32_t effectId, int32_t loopCount, int16_t channel);
    void StopEffects(int16_t channel);
    // Mutes or unmutes channels 3 and 1; 1 when both were muted before.
    int16_t SetEffectsMute(int16_t mute);

    // The sound slot of a loaded effect, or -1.
    static int32_t GetEffectSlot(int32_t effectId);
    static int32_t GetEffectResource(int32_t effectId);
    SoundService* GetSoundService() const { return m_pSoundService; }

private:
    static bool CheckId(int32_t effectId);

    SoundService* m_pSoundService = nullptr;
    bool m_bMaster;

    static SoundEffectsService* sm_pMaster;
    static int32_t sm_aEffects[csMaxEffect + 1];
};
