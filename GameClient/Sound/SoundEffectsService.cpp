// Sound effects service.
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

// One master per show. The effect table is shared by every instance, and -1 marks an effect not
// loaded.
SoundEffectsService* SoundEffectsService::sm_pMaster = nullptr;
int32_t SoundEffectsService::sm_aEffects[SoundEffectsService::csMaxEffect + 1] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace
{
// Resource IDs of effects 0-21 (0 is never an effect).
constexpr int32_t cEffectResources[SoundEffectsService::csMaxEffect + 1] = {
    0,    2000, 2014, 2001, 2012, 2002, 2003, 2004, 2013, 2005, 2006,
    2007, 2008, 2020, 2009, 2010, 2011, 2015, 2016, 2017, 2018, 2019};
// Effect 13 is loaded last.
constexpr int32_t cLoadOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 13};
// Channels 3 and 1 are the two effect channels this file stops and mutes.
constexpr int16_t cEffectChannels[] = {3, 1};
} // namespace

SoundEffectsService::SoundEffectsService(EventHandler* pParent, int16_t bMaster)
    : EventHandler(pParent), m_bMaster(bMaster != 0)
{
    if (m_bMaster)
    {
        // A second master is reported but still takes over, and the shared table is reset.
        if (sm_pMaster)
            xReportHere("ERROR: SoundEffectsService master already instantiated.");
        sm_pMaster = this;
        for (int32_t& entry : sm_aEffects)
            entry = -1;
        SetName("SoundEffectsServicemaster");
        return;
    }
    SetName("SoundEffectsService");
    if (!pParent)
        xReportHere("ERROR: A SoundEffectsService slave must have a parent.");
    if (!sm_pMaster)
        xReportHere("ERROR: SoundEffectsService master not instantiated yet.");
}

SoundEffectsService::~SoundEffectsService()
{
    // Only the registered master unloads leftover effects, through its own sound service, before
    // giving up the master role.
    if (m_bMaster && sm_pMaster == this)
    {
        for (int32_t effect : cLoadOrder)
        {
            if (sm_aEffects[effect] < 0)
                continue;
            xTrace("**** Attention: A sound effect was not properly unloaded.");
            UnloadEffect(effect);
        }
        sm_pMaster = nullptr;
    }
    if (m_pSoundService)
    {
        // Every instance stops both effect channels through its own slave before deleting it.
        for (int16_t channel : cEffectChannels)
            m_pSoundService->StopChannel(channel);
        delete m_pSoundService;
    }
}

void SoundEffectsService::Init()
{
    if (m_pSoundService)
        return;
    m_pSoundService = CreateSoundService(this, 0);
    if (!m_pSoundService)
        return;
    m_pSoundService->Init();
    // The owner's effects report their start and end from the first play: screens wait for an effect's start
    // (the splash, an edit field opening with its sound) and none of them starts this instance first, so an
    // instance that waited for ET_Startup would leave them waiting for ever. ET_Shutdown still silences it.
    m_pSoundService->SetActive(1);
}

bool SoundEffectsService::CheckId(int32_t effectId)
{
    // Effect 0 passes this check; LoadEffect rejects it on its own.
    if (effectId < 0 || effectId > csMaxEffect)
    {
        xReportHere("ERROR: Invalid sound effect ID.");
        return false;
    }
    return true;
}

int32_t SoundEffectsService::GetEffectSlot(int32_t effectId)
{
    return effectId >= 0 && effectId <= csMaxEffect ? sm_aEffects[effectId] : -1;
}

int32_t SoundEffectsService::GetEffectResource(int32_t effectId)
{
    // Effect 0 and out-of-range IDs give resource 0, which is never an effect.
    return effectId > 0 && effectId <= csMaxEffect ? cEffectResources[effectId] : 0;
}

void SoundEffectsService::LoadEffect(int32_t effectId)
{
    if (!CheckId(effectId))
        return;
    if (effectId == 0)
    {
        xReportHere("ERROR: Bad sound effect ID.");
        return;
    }
    if (sm_aEffects[effectId] >= 0)
    {
        xReportHere("ERROR: sound effect already loaded.");
        return;
    }
    // The slot goes into the shared table, so any instance can play the effect. Without a sound
    // service the entry stays -1.
    if (m_pSoundService)
        sm_aEffects[effectId] = m_pSoundService->LoadSound(cEffectResources[effectId], cResTypeMn01, -1);
}

void SoundEffectsService::UnloadEffect(int32_t effectId)
{
    if (!CheckId(effectId))
        return;
    if (sm_aEffects[effectId] < 0)
    {
        xTrace("Attention: No sound effect to unload.");
        return;
    }
    if (m_pSoundService)
        m_pSoundService->UnloadSound(sm_aEffects[effectId]);
    // The entry is cleared even without a sound service, so the table never points at a freed
    // slot.
    sm_aEffects[effectId] = -1;
}

void SoundEffectsService::LoadAllEffects()
{
    // This follows cLoadOrder, loading effect 13 after 21.
    for (int32_t effect : cLoadOrder)
        LoadEffect(effect);
}

void SoundEffectsService::UnloadAllEffects()
{
    // Effects still sounding on their two channels (a click as the player quits) stop before their data
    // goes, which the sound layer would otherwise report as a sound still being played.
    StopEffects(1);
    StopEffects(3);
    for (int32_t effect : cLoadOrder)
        UnloadEffect(effect);
}

void SoundEffectsService::PlayEffect(int32_t effectId, int32_t loopCount, int16_t channel)
{
    if (!CheckId(effectId))
        return;
    if (sm_aEffects[effectId] < 0)
    {
        xReportHere("ERROR: sound effect not loaded.");
        return;
    }
    if (m_pSoundService)
        m_pSoundService->PlaySound(channel, sm_aEffects[effectId], loopCount, 0);
}

void SoundEffectsService::StopEffects(int16_t channel)
{
    if (m_pSoundService)
        m_pSoundService->StopChannel(channel);
}

int16_t SoundEffectsService::SetEffectsMute(int16_t mute)
{
    if (!m_pSoundService)
        return 0;
    int16_t was3 = m_pSoundService->SetChannelMute(3, mute);
    int16_t was1 = m_pSoundService->SetChannelMute(1, mute);
    // The result is 1 only when both channels were muted before; a mix of the two gives 0.
    return was3 && was1 ? 1 : 0;
}

int16_t SoundEffectsService::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        if (m_pSoundService)
            m_pSoundService->SetActive(1);
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        xTrace("SoundEffectsService: Startup");
        break;
    case ET_Shutdown:
        if (m_pSoundService)
            m_pSoundService->SetActive(0);
        if (m_pParent)
            PostTo(m_pParent, ET_ShutdownDone);
        xTrace("SoundEffectsService: Shutdown.");
        break;
    case ET_SoundStart:
        // Only events from this instance's own slave become effect events for the parent.
        if (m_pParent && event.GetSource() == m_pSoundService)
            SendTo(m_pParent, ET_SoundEffectsSfxStart);
        break;
    case ET_SoundDone:
        if (m_pParent && event.GetSource() == m_pSoundService)
            SendTo(m_pParent, ET_SoundEffectsSfxDone);
        break;
    default:
        break;
    }
    return EventHandler::Handle(event);
}
