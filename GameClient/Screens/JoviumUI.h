// The games-service splash: a sound, then its animation; it ends by itself or with the space bar.
#pragma once
#include "GameClient/Event/EventHandler.h"

class AnimateService;
class KeyboardService;
class SoundEffectsService;

class JoviumUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 600;
    static constexpr int32_t cEffect = 2;
    static constexpr int16_t cEffectsChannel = 3;

    explicit JoviumUI(EventHandler* pParent);
    ~JoviumUI() override;
    int16_t Handle(Event& event) override;

private:
    void PlaySplash();
    void Shutdown();

    AnimateService* m_pAnim = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    KeyboardService* m_pKeys = nullptr;
    bool m_playing = false;
};
