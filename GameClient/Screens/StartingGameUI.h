// The countdown before the first round of a game: the timer bar runs the time the ZireZir gave.
#pragma once
#include "GameClient/Event/EventHandler.h"

class QuorGameService;
class TimerControl;

class StartingGameUI : public EventHandler
{
public:
    static constexpr int16_t cTimerBase = 10;
    static constexpr int16_t cTimerStyle = 1;

    explicit StartingGameUI(EventHandler* pParent);
    ~StartingGameUI() override;
    int16_t Handle(Event& event) override;

    TimerControl* GetTimer() const { return m_pTimer; }

private:
    QuorGameService* m_pGame = nullptr;
    TimerControl* m_pTimer = nullptr;
    bool m_stopping = false;
};
