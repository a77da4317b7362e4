// The starting countdown: the timer runs from start-up; its stop ends the screen.
#include "GameClient/Screens/StartingGameUI.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xTrace.h"

StartingGameUI::StartingGameUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("StartingGameUI");
    SetActive(0);
    m_pGame = xNew QuorGameService(this, false);
    m_pTimer = xNew TimerControl(this);
    // The timer is set up once with base 10 and style 1; each start only restarts and sets it.
    m_pTimer->Init(cTimerBase, cTimerStyle, 0);
}

StartingGameUI::~StartingGameUI()
{
    delete m_pTimer;
    delete m_pGame;
}

int16_t StartingGameUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        // Start-up is not ignored when already active: it clears m_stopping and starts the timer
        // again.
        xTrace("StartingGameUI: Startup");
        SetActive(1);
        m_stopping = false;
        SendTo(m_pTimer, ET_Startup);
        // The timer is set after its start-up is sent, from the round time left as read at this
        // moment.
        m_pTimer->Set(QuorGameService::RoundTimeLeft(true));
        return 0;
    case ET_StartupDone:
        // The timer's start-up completion is passed on as the screen's own.
        if (pSource == m_pTimer && m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        return 0;
    case ET_Shutdown:
        // A second request while the screen waits for the timer is ignored.
        if (!IsActive() || m_stopping)
            return 0;
        xTrace("StartingGameUI: Shutdown.");
        m_stopping = true;
        // A timer that is not running has nothing to stop and would not answer.
        if (m_pTimer->IsActive())
            PostTo(m_pTimer, ET_Shutdown);
        else
            PostTo(this, ET_ShutdownDone);
        return 0;
    case ET_ShutdownDone:
        // Either the timer's answer or the screen's own post for an idle timer ends it; requiring
        // m_stopping ignores a timer that stops without a shutdown request.
        if ((pSource == m_pTimer || pSource == this) && m_stopping)
        {
            m_stopping = false;
            SetActive(0);
            if (m_pParent)
                PostTo(m_pParent, ET_ShutdownDone);
        }
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
