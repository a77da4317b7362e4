// The splash: effect 2 starts scene 1, whose end (or Space) closes the screen.
#include "GameClient/Screens/JoviumUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "XPlat/X/xTrace.h"

namespace
{
// Key code of the space bar, the only key that closes the splash.
constexpr int16_t cKeySpace = 32;
}

JoviumUI::JoviumUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("JoviumUI");
    SetActive(0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    m_pKeys = xNew KeyboardService(this, false);
    m_pKeys->SetActive(0);
}

JoviumUI::~JoviumUI()
{
    if (m_pAnim && m_pAnim->IsChannelActive(0))
        m_pAnim->StopScene(0);
    delete m_pKeys;
    delete m_pSfx;
    delete m_pAnim;
}

void JoviumUI::PlaySplash()
{
    // Both the effect's start event and the no-sound path lead here; m_playing makes scene 1 play
    // and ET_StartupDone go to the parent once per start.
    if (m_playing)
        return;
    m_playing = true;
    AnimatePlayRequest r;
    r.channel = 0;
    r.first = 1;
    m_pAnim->Play(r);
    if (m_pParent)
        PostTo(m_pParent, ET_StartupDone);
}

void JoviumUI::Shutdown()
{
    if (!IsActive())
        return;
    // The effect is stopped on channel 3, the channel it was played on, so a splash closed early
    // by Space falls silent with it.
    m_pSfx->StopEffects(cEffectsChannel);
    if (m_pAnim->IsChannelActive(0))
        m_pAnim->StopScene(0);
    // Reset so that the next ET_Startup can play the splash again.
    m_playing = false;
    m_pKeys->SetActive(0);
    xTrace("JoviumUI: Shutdown done");
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    SetActive(0);
}

int16_t JoviumUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        // A second start while the splash runs is ignored.
        if (IsActive())
            return 0;
        SetActive(1);
        m_pKeys->SetActive(1);
        SendTo(m_pKeys, ET_KeySetFocus);
        xTrace("JoviumUI: Startup.");
        // Without the effect (no sound) the animation starts at once.
        if (SoundEffectsService::GetEffectSlot(cEffect) >= 0)
            m_pSfx->PlayEffect(cEffect, 1, cEffectsChannel);
        else
            PlaySplash();
        return 0;
    case ET_SoundEffectsSfxStart:
        if (pSource == m_pSfx && IsActive())
            PlaySplash();
        return 0;
    case ET_AnimateDone:
        // Only the animation's own done event with a first parameter of 0 closes the screen; the
        // active check drops one that arrives after shutdown.
        if (pSource == m_pAnim && event.GetParam(0) == 0 && IsActive())
            PostTo(this, ET_Shutdown);
        return 0;
    case ET_Key: {
        int16_t key = 0;
        event.GetParam(0, key);
        // Any other key is ignored; repeated Space presses meet Shutdown's IsActive guard.
        if (key == cKeySpace && IsActive())
            PostTo(this, ET_Shutdown);
        return 0;
    }
    case ET_Shutdown:
        Shutdown();
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
