// Saving and restoring what the show shows and plays around a full-screen ad.
#include "GameClient/UI/VisibleStateSaver.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xAssert.h"

namespace
{
constexpr int16_t cMusicChannel = 0;
constexpr int16_t cEffectsChannel = 3;

void SaveAndHideOne(EventHandler* pHandler, int16_t& saved)
{
    saved = pHandler ? pHandler->IsVisible() : 0;
    if (pHandler)
        pHandler->SetVisible(0);
}

void RestoreOne(EventHandler* pHandler, int16_t saved)
{
    if (pHandler)
        pHandler->SetVisible(saved);
}
} // namespace

void VisibleStateSaver::SaveAndHide(EventHandler* pChatBox, EventHandler* pPlayerList,
                                    EventHandler* pBackground, SoundEffectsService* pEffects)
{
    // Save and restore must alternate: a second save would overwrite the kept states with the
    // hidden ones.
    xAssert(!m_bSaveVisibleInfoIsValid);
    SaveAndHideOne(pChatBox, m_savedChatBoxVisible);
    SaveAndHideOne(pPlayerList, m_savedPlayerListVisible);
    SaveAndHideOne(pBackground, m_savedBackgroundVisible);
    // The ad brings its own sound: music off, effects on.
    if (SoundService* pSound = pEffects ? pEffects->GetSoundService() : nullptr)
    {
        // The music channel's mute is read before it is forced on, so that Restore can give back
        // the earlier setting.
        m_savedMusicMute = pSound->IsChannelMute(cMusicChannel);
        pSound->SetChannelMute(cMusicChannel, 1);
        m_savedEffectsMute = pSound->IsChannelMute(cEffectsChannel);
        pEffects->SetEffectsMute(0);
    }
    // This is set even when no sound service is reached, so Restore's assertion holds and it puts
    // back only the panels.
    m_bSaveVisibleInfoIsValid = 1;
}

void VisibleStateSaver::Restore(EventHandler* pChatBox, EventHandler* pPlayerList, EventHandler* pBackground,
                                SoundEffectsService* pEffects)
{
    xAssert(m_bSaveVisibleInfoIsValid);
    // A handler that was null at save time kept 0; passing the same null here changes nothing.
    RestoreOne(pChatBox, m_savedChatBoxVisible);
    RestoreOne(pPlayerList, m_savedPlayerListVisible);
    RestoreOne(pBackground, m_savedBackgroundVisible);
    // Without a sound service the two saved mute values go unused and are left as they were.
    if (SoundService* pSound = pEffects ? pEffects->GetSoundService() : nullptr)
    {
        pSound->SetChannelMute(cMusicChannel, m_savedMusicMute);
        pEffects->SetEffectsMute(m_savedEffectsMute);
    }
    // Clearing the flag lets the next SaveAndHide pass its assertion.
    m_bSaveVisibleInfoIsValid = 0;
}
