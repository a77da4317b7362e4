// Sound engine over the mixer.
#include "GameClient/Sound/SoundServiceX.h"
#include "GameClient/Resource/ResourceService.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundHeaders.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

// Drives the mixer. A load keeps a sound header in the slot and a resource lock in the loader's
// name. A play queues the header on a mixer channel. The master's pass services the mixer and
// turns header progress and completion into start, done and channel-done events. Volumes become
// per-channel mixer levels. When the mixer reports that output was lost, the master retries
// reopening it at intervals.
int16_t SoundServiceX::sm_outputLost = 0;
uint32_t SoundServiceX::sm_retryDue = 0;

namespace
{
// Passed to QueueSoundHeader, and written as a refused header's m_progress when that header is
// marked finished.
constexpr uint16_t cProgressScale = 100;
// The look-ahead passed to MixerService on each master pass.
constexpr uint32_t cServiceLookAhead = 250;
// Passes while sound plays come at least this often, well within the look-ahead.
constexpr uint32_t cMixerPassMs = 50;
} // namespace

SoundServiceX::SoundServiceX(EventHandler* pParent, int16_t bMaster) : SoundService(pParent, bMaster)
{
    if (IsMasterInstance())
    {
        for (SoundSlot& slot : sm_aSlots)
            slot.m_pHeader = nullptr;
        sm_outputLost = 0;
    }
}

SoundServiceX::~SoundServiceX()
{
    // Teardown order: slots are handed over first, then the master unloads what is left, frees the
    // header table, and stops and closes the mixer.
    LetGoOfSlots();
    if (IsMasterInstance())
    {
        UnloadLeftovers();
        FreeSoundHeaders();
        MixerStop();
        MixerClose();
    }
}

void SoundServiceX::Init()
{
    // The mixer and the header table are set up only once, by the master.
    if (!IsMasterInstance())
        return;
    MixerResume();
    InitSoundHeaders();
}

void SoundServiceX::LoadHeader(int32_t index, xSrf* pReader)
{
    SoundSlot& slot = sm_aSlots[index];
    SoundHeader* pHeader = nullptr;
    uint32_t type = ResourceService::TypeNameToCode(slot.m_typeName.c_str());
    int32_t id = slot.m_key;
    // The header pointer is stored before any rethrow, so the slot never keeps a stale header.
    int16_t code = Guarded([&] { pHeader = LoadSoundHeader(pReader, type, id); });
    slot.m_pHeader = pHeader;
    if (!pHeader)
    {
        slot.m_missing = 1;
        if (code != 0 && code != 6)
            xThrow(code);
        return;
    }
    slot.m_duration = GetSoundHeaderDuration(pHeader);
}

int32_t SoundServiceX::LoadSound(int32_t id, const char* typeName, int32_t index)
{
    index = SoundService::LoadSound(id, typeName, index);
    if (index < 0)
        return index;
    int32_t handle = FindSoundResource(id, typeName);
    if (handle < 0)
    {
        sm_aSlots[index].m_missing = 1;
        return index;
    }
    // The lock is held for the slot's whole life and released by UnloadSound.
    sm_aSlots[index].m_lockHandle = handle;
    LoadHeader(index, ResourceService::Get()->LockSrf(handle, this));
    return index;
}

void SoundServiceX::UnloadSound(int32_t index)
{
    SoundSlot* slot = Slot(index);
    if (slot && slot->m_loaded)
    {
        if (slot->m_pHeader)
            FreeSoundHeader(slot->m_pHeader);
        slot->m_pHeader = nullptr;
        // The unlock uses m_pLoader, which LetGoOfSlots may have switched to the master.
        if (slot->m_lockHandle >= 0 && slot->m_pLoader && ResourceService::Get())
            ResourceService::Get()->UnlockSrf(slot->m_lockHandle, slot->m_pLoader);
    }
    SoundService::UnloadSound(index);
}

int32_t SoundServiceX::LoadSoundFromSrf(xSrf* pReader, int32_t id, const char* typeName, int32_t index)
{
    index = SoundService::LoadSoundFromSrf(pReader, id, typeName, index);
    if (index >= 0)
        LoadHeader(index, pReader);
    return index;
}

void SoundServiceX::DiscardSound(int32_t index)
{
    SoundSlot* slot = Slot(index);
    // Frees the header but releases no lock, matching sounds read from a caller's reader.
    if (slot && slot->m_loaded && slot->m_pHeader)
        FreeSoundHeader(slot->m_pHeader);
    SoundService::DiscardSound(index);
}

void SoundServiceX::PlaySound(int16_t channel, int32_t index, int32_t loopCount, int16_t immediate)
{
    PlayStep step = BeginPlay(channel, index, loopCount);
    if (step == ePlayRefused)
        return;
    // Stops and resumes the whole mixer, and this also happens for an instant play, since it comes
    // before the queue check.
    if (immediate)
    {
        xTrace("**** Attention: SoundService is starting sound immediately! ****");
        MixerStop();
        MixerResume();
    }
    if (step != ePlayQueue)
        return;
    SoundSlot& slot = sm_aSlots[index];
    SoundHeader* pHeader = slot.m_pHeader;
    int16_t code =
        Guarded([&] { QueueSoundHeader(pHeader, channel, cProgressScale, loopCount, ePurgeNothing); });
    if (code == 0)
        return;
    if (code != 7)
    {
        xThrow(code);
        return;
    }
    // The channel refused the sound (a full queue): it starts and ends at once.
    xTrace("SoundService: Channel %d could not take sound %ld; it is skipped.", channel,
           static_cast<long>(index));
    // With m_playing cleared, MasterPass sends nothing for this slot; PostInstantSound supplies
    // the start and done and marks the channel busy.
    pHeader->m_loopsLeft = 0;
    pHeader->m_progress = cProgressScale;
    pHeader->m_done = 1;
    slot.m_playing = 0;
    PostInstantSound(index, channel);
}

void SoundServiceX::StopChannel(int16_t channel) { StopSoundChannel(channel); }

void SoundServiceX::ApplyVolumes()
{
    for (int c = 0; c < csMaxSoundChannels; ++c)
    {
        int level = 0;
        if (!sm_mainMute && !sm_aChannelMute[c])
        {
            // Example: main volume 0.5 and channel volume 0.8 give 256 * 0.4 + 0.5 = 102.9, so
            // level 102. Either mute gives 0.
            double value = 256.0 * sm_mainVolume * sm_aChannelVolume[c] + 0.5;
            level = static_cast<int16_t>(std::clamp(value, 0.0, 32767.0));
        }
        SetChannelLevel(level, c);
    }
}

void SoundServiceX::HandleEvents()
{
    if (IsMasterInstance())
    {
        // Events are first, then the output check, then volume changes, so volumes are applied
        // after any reopen in the same pass.
        MasterPass();
        WatchOutput();
        ApplyChangedVolumes();
    }
    SoundService::HandleEvents();
}

bool SoundServiceX::GetOwnDueTime(uint32_t& due) const
{
    if (!IsMasterInstance())
        return false;
    // While the output is lost, the loop wakes at the retry time so WatchOutput can try again.
    if (sm_outputLost)
    {
        due = sm_retryDue;
        return true;
    }
    if (!MixerIsOpen())
        return false;
    for (int channel = 0; channel < csMaxSoundChannels; ++channel)
        if (!IsChannelIdle(channel))
        {
            // While any channel still plays, the loop wakes every cMixerPassMs.
            due = xTickCount() + cMixerPassMs;
            return true;
        }
    return false;
}

void SoundServiceX::MasterPass()
{
    MixerService(cServiceLookAhead);
    // Services the mixer before reading header progress, so the pass sees the latest state.
    PurgeSoundHeaders(false);
    for (int32_t i = 0; i < csMaxSounds; ++i)
    {
        SoundSlot& slot = sm_aSlots[i];
        if (!slot.m_playing || !slot.m_pHeader)
            continue;
        Event event;
        // The mixer hears the next sound on a channel begin a little before it is sure the previous one
        // has ended; its start waits for that end.
        if (!slot.m_started && slot.m_pHeader->m_progress > 0)
        {
            if (WaitsForEarlierSound(slot))
                continue;
            slot.m_started = 1;
            event.SetType(ET_SoundStart);
        }
        else if (slot.m_pHeader->m_done)
        {
            slot.m_playing = 0;
            event.SetType(ET_SoundDone);
        }
        else
            continue;
        event.SetParam(0, i);
        if (slot.m_pOwner)
            SendTo(slot.m_pOwner, event);
    }
    // A busy channel that the mixer reports idle gets its channel-done; SendChannelDone's busy
    // check keeps it to one.
    for (int c = 0; c < csMaxSoundChannels; ++c)
        if (sm_aChannelBusy[c] && IsChannelIdle(c))
            SendChannelDone(c);
}

void SoundServiceX::WatchOutput()
{
    if (!MixerOutputLost())
    {
        sm_outputLost = 0;
        return;
    }
    uint32_t now = xTickCount();
    // The first detection only traces and schedules a retry.
    if (!sm_outputLost)
    {
        sm_outputLost = 1;
        sm_retryDue = now + csOutputRetryMs;
        xTrace("SoundService: The sound output was lost; the show goes on in silence.");
        return;
    }
    if (!xTimeHasCome(sm_retryDue, now))
        return;
    // The next retry is scheduled before this attempt, so a failed reopen waits a full interval.
    sm_retryDue = now + csOutputRetryMs;
    if (MixerReopenOutput() == eMixerOk)
    {
        sm_outputLost = 0;
        xTrace("SoundService: The sound output is back.");
    }
}
