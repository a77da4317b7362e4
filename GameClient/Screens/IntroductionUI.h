// The show's introduction: its music, then the title; any key or the music's end closes it.
#pragma once
#include "GameClient/Event/EventHandler.h"

class AnimateService;
class BackgroundService;
class KeyboardService;
class TimerEventHandler;

class IntroductionUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 700;
    static constexpr int16_t cMusic = 8;
    static constexpr int cTitleSlot = 9;
    static constexpr uint32_t cTitleDelayMs = 570;
    static constexpr const char* cTitle = "QUORUMATIC";

    explicit IntroductionUI(EventHandler* pParent);
    ~IntroductionUI() override;
    int16_t Handle(Event& event) override;

private:
    BackgroundService* Background() const;
    void Shutdown();

    AnimateService* m_pAnim = nullptr;
    KeyboardService* m_pKeys = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    bool m_musicStarted = false;
};
