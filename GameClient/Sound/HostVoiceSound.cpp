// A host voice sound.
#include "GameClient/Sound/HostVoiceSound.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

namespace
{
// Channel 2 is the voice channel HostVoiceService stops, so every host sound queues on it behind
// earlier ones.
constexpr int16_t cVoiceChannel = 2;
}

HostVoiceSound::HostVoiceSound(EventHandler* pParent) : EventHandler(pParent) { SetName("HostVoiceSound"); }

HostVoiceSound::~HostVoiceSound()
{
    Unload();
    delete m_pSoundService;
}

void HostVoiceSound::SetResID(int16_t id)
{
    // Number markers are never sound resources. The sound service is made on the first SetResID
    // and kept through later ones.
    xAssert(!IsNumericPhrase(id));
    if (!m_pSoundService)
    {
        m_pSoundService = CreateSoundService(this, 0);
        if (m_pSoundService)
            m_pSoundService->Init();
    }
    m_sResID = id;
}

void HostVoiceSound::Load()
{
    if (m_sResID == csNoResID)
    {
        xReportHere("No sound resource ID specified");
        return;
    }
    if (!m_pSoundService)
    {
        xReportHere("No sound service");
        return;
    }
    // Activating before loading lets this sound's start and done events reach Handle.
    m_pSoundService->SetActive(1);
    // A second Load while loaded keeps the existing slot and only traces.
    if (m_index < 0)
        m_index = m_pSoundService->LoadSound(m_sResID, cResTypeMn01, -1);
    else
        xTrace("HostVoiceService: Sound already loaded");
}

void HostVoiceSound::Unload()
{
    if (!m_pSoundService)
        return;
    if (m_index >= 0)
        m_pSoundService->UnloadSound(m_index);
    m_index = -1;
    // Events of a sound no longer loaded are not passed on.
    m_pSoundService->SetActive(0);
}

void HostVoiceSound::Play()
{
    if (m_index < 0 || !m_pSoundService)
    {
        xReportHere("Can't play sound because it isn't loaded");
        return;
    }
    m_pSoundService->PlaySound(cVoiceChannel, m_index, 1, 0);
}

uint32_t HostVoiceSound::GetDuration()
{
    // An unloaded sound has length 0, which HostVoicePhrase::PartHasSound treats as a part never
    // heard.
    if (m_index < 0 || !m_pSoundService)
        return 0;
    return m_pSoundService->GetSoundDuration(m_index);
}

int16_t HostVoiceSound::Handle(Event& event)
{
    uint32_t type = event.GetType();
    if ((type == ET_SoundStart || type == ET_SoundDone) && m_pParent)
    {
        // The generic sound event becomes a host voice event tagged with this sound's resource ID
        // for the phrase or number part.
        Event voice(type == ET_SoundStart ? ET_HostVoiceSoundStart : ET_HostVoiceSoundDone);
        voice.SetParam(0, m_sResID);
        SendTo(m_pParent, voice);
    }
    return EventHandler::Handle(event);
}
