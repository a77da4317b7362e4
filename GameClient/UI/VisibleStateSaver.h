// Hides the show's panels and background and turns the music off (the effects on) for a full-screen ad,
// keeping what it changed so that the restore puts it back.
#pragma once
#include <cstdint>

class EventHandler;
class SoundEffectsService;

class VisibleStateSaver
{
public:
    // Any handler may be null (this build lacks it): its flag is then neither saved nor changed.
    void SaveAndHide(EventHandler* pChatBox, EventHandler* pPlayerList, EventHandler* pBackground,
                     SoundEffectsService* pEffects);
    void Restore(EventHandler* pChatBox, EventHandler* pPlayerList, EventHandler* pBackground,
                 SoundEffectsService* pEffects);
    bool IsSaved() const { return m_bSaveVisibleInfoIsValid != 0; }

private:
    int16_t m_bSaveVisibleInfoIsValid = 0;
    int16_t m_savedChatBoxVisible = 0;
    int16_t m_savedPlayerListVisible = 0;
    int16_t m_savedBackgroundVisible = 0;
    int16_t m_savedMusicMute = 0;
    int16_t m_savedEffectsMute = 0;
};
