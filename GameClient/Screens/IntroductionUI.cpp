// The introduction: music 8 starts it; 570 ms into the music the title comes; a key or the end closes it.
#include "GameClient/Screens/IntroductionUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/UI/UIManager.h"
#include "XPlat/X/xTrace.h"

// The services start idle: the keyboard takes keys only from ET_Startup on, and the timer is set
// only once the music has begun, so nothing reaches the screen before it is started.
IntroductionUI::IntroductionUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("IntroductionUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pKeys = xNew KeyboardService(this, false);
    m_pKeys->SetActive(0);
    m_pTimer = xNew TimerEventHandler(this);
}

IntroductionUI::~IntroductionUI()
{
    // Channel 0 carries the title scene; it is stopped before its service is deleted, in case the
    // screen is destroyed without a shutdown.
    if (m_pAnim && m_pAnim->IsChannelActive(0))
        m_pAnim->StopScene(0);
    delete m_pTimer;
    delete m_pKeys;
    delete m_pAnim;
}

BackgroundService* IntroductionUI::Background() const
{
    // The music belongs to the show's background, whose events the UI manager passes on to this screen.
    const UIManager* pUI = dynamic_cast<const UIManager*>(m_pParent);
    return pUI ? pUI->GetBackground() : nullptr;
}

void IntroductionUI::Shutdown()
{
    // The IsActive guard makes a second shutdown do nothing, such as one posted by a key and
    // another by the music's end.
    if (!IsActive())
        return;
    if (m_pAnim->IsChannelActive(0))
        m_pAnim->StopScene(0);
    if (BackgroundService* pBackground = Background())
    {
        pBackground->LoadMusic(0);
        pBackground->ShutdownMusic(true);
        pBackground->UnloadMusic(cMusic);
    }
    m_pKeys->SetActive(0);
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    // Clearing timer 0 keeps a title that has not yet come from appearing after shutdown; with
    // m_musicStarted false again, the next music start arms the title anew.
    m_pTimer->ClearTimer(0);
    m_musicStarted = false;
    SetActive(0);
    xTrace("IntroductionUI: Shutdown.");
}

int16_t IntroductionUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        if (IsActive())
            return 0;
        SetActive(1);
        m_pKeys->SetActive(1);
        SendTo(m_pKeys, ET_KeySetFocus);
        if (BackgroundService* pBackground = Background())
        {
            pBackground->LoadMusic(cMusic);
            pBackground->StartupMusic(cMusic);
        }
        xTrace("IntroductionUI: Startup");
        return 0;
    case ET_BackgroundMusicStart:
        // Only the first music start while active arms the timer, so a repeated start event does
        // not push the title back.
        if (!m_musicStarted && IsActive())
        {
            m_musicStarted = true;
            m_pTimer->ClearTimer(0);
            m_pTimer->SetTimer(0, cTitleDelayMs, 0);
        }
        return 0;
    case ET_Timer:
        // The source check ignores other timers, and the active check drops a timer that fires
        // after shutdown.
        if (pSource == m_pTimer && IsActive())
        {
            xTrace("IntroductionUI: Title");
            // The text goes into slot 9 before scene 1 plays, so the title is in place when the
            // scene starts.
            m_pAnim->SetText(cTitleSlot, cTitle);
            AnimatePlayRequest r;
            r.channel = 0;
            r.first = 1;
            m_pAnim->Play(r);
            // The parent hears that start-up is done only when the title shows, 570 ms after the
            // music began, not at ET_Startup.
            if (m_pParent)
                PostTo(m_pParent, ET_StartupDone);
        }
        return 0;
    case ET_Key:
    case ET_BackgroundMusicDone:
        // Shutdown is posted rather than called, so it runs as its own event; several keys posting
        // it are harmless through Shutdown's IsActive guard.
        if (IsActive())
            PostTo(this, ET_Shutdown);
        return 0;
    case ET_Shutdown:
        Shutdown();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
