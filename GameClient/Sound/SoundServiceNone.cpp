// Silent sound engine.
#include "GameClient/Sound/SoundServiceNone.h"
#include "GameClient/Resource/ResourceService.h"
#include "XPlat/X/Sound/SoundHeaders.h"
#include "XPlat/X/xClock.h"
#include <algorithm>

// Plays nothing but keeps a schedule. Each queued sound gets a start and an end time on a 64-bit
// millisecond clock, placed right after whatever is already scheduled on its channel. The master's
// HandleEvents runs MasterPass, which compares the clock with these times and sends start, done
// and channel-done events. GetOwnDueTime tells the loop when the next of these is due. Loading
// reads only the sound header, to learn the duration, and lets the resource go at once.
uint64_t SoundServiceNone::sm_aChannelEnd[SoundService::csMaxSoundChannels] = {};
uint64_t SoundServiceNone::sm_clock = 0;
uint32_t SoundServiceNone::sm_lastTick = 0;

SoundServiceNone::SoundServiceNone(EventHandler* pParent, int16_t bMaster) : SoundService(pParent, bMaster)
{
    if (!IsMasterInstance())
        return;
    for (SoundSlot& slot : sm_aSlots)
        slot.m_startTime = slot.m_endTime = 0;
    for (uint64_t& end : sm_aChannelEnd)
        end = 0;
    sm_lastTick = xTickCount();
    // Starting the clock at the current tick keeps its low 32 bits equal to the tick, which
    // GetOwnDueTime relies on.
    sm_clock = sm_lastTick;
}

SoundServiceNone::~SoundServiceNone()
{
    LetGoOfSlots();
    if (IsMasterInstance())
        UnloadLeftovers();
}

uint64_t SoundServiceNone::Now()
{
    uint32_t tick = xTickCount();
    // The unsigned difference spans the wrap: from a last tick of 0xFFFFFFF0 to a tick of 0x10,
    // 0x20 ms are added.
    sm_clock += static_cast<uint32_t>(tick - sm_lastTick);
    sm_lastTick = tick;
    return sm_clock;
}

int32_t SoundServiceNone::LoadSound(int32_t id, const char* typeName, int32_t index)
{
    index = SoundService::LoadSound(id, typeName, index);
    if (index < 0)
        return index;
    int32_t handle = FindSoundResource(id, typeName);
    // Unregistered sounds are marked missing, so every play of them becomes an instant sound.
    if (handle < 0)
    {
        sm_aSlots[index].m_missing = 1;
        return index;
    }
    // Only the length is kept; the file is let go at once.
    ResourceService* pResources = ResourceService::Get();
    xSrf* pReader = pResources->LockSrf(handle, this);
    LoadSoundFromSrf(pReader, id, typeName, index);
    // The base LoadSoundFromSrf set the flag, but this sound came from the resource table;
    // m_lockHandle stays -1, since the lock is released just below.
    sm_aSlots[index].m_fromReader = 0;
    pResources->UnlockSrf(handle, this);
    return index;
}

int32_t SoundServiceNone::LoadSoundFromSrf(xSrf* pReader, int32_t id, const char* typeName, int32_t index)
{
    index = SoundService::LoadSoundFromSrf(pReader, id, typeName, index);
    if (index < 0)
        return index;
    SoundSlot& slot = sm_aSlots[index];
    // If the header table is not set up yet, it is set up only for this read and freed again
    // afterwards.
    bool ownTable = !SoundHeadersReady();
    SoundHeader* pHeader = nullptr;
    uint32_t type = ResourceService::TypeNameToCode(typeName);
    int16_t code = Guarded([&] {
        InitSoundHeaders();
        pHeader = LoadSoundHeader(pReader, type, id);
    });
    if (pHeader)
    {
        slot.m_duration = GetSoundHeaderDuration(pHeader);
        FreeSoundHeader(pHeader);
    }
    else
        slot.m_missing = 1;
    if (ownTable)
        FreeSoundHeaders();
    // Other codes are raised only after the header and table are freed.
    if (code != 0 && code != 6)
        xThrow(code);
    return index;
}

void SoundServiceNone::PlaySound(int16_t channel, int32_t index, int32_t loopCount, int16_t)
{
    if (BeginPlay(channel, index, loopCount) != ePlayQueue)
        return;
    SoundSlot& slot = sm_aSlots[index];
    uint64_t& channelEnd = sm_aChannelEnd[channel];
    // An idle channel starts now; a busy one appends the sound after its last scheduled end.
    if (channelEnd == 0)
        channelEnd = Now();
    slot.m_startTime = channelEnd;
    // Loops are capped at 65535. Example: channel end 10000, duration 1200 and 3 loops give start
    // 10000 and end 13600, and the channel now ends at 13600.
    slot.m_endTime = slot.m_startTime + uint64_t(std::min<int32_t>(loopCount, 65535)) * slot.m_duration;
    channelEnd = slot.m_endTime;
}

void SoundServiceNone::StopChannel(int16_t channel)
{
    if (channel == -1)
    {
        // -1 stops each channel in turn through the single-channel path.
        for (int16_t c = 0; c < csMaxSoundChannels; ++c)
            StopChannel(c);
        return;
    }
    if (!CheckChannel(channel, nullptr))
        return;
    for (SoundSlot& slot : sm_aSlots)
    {
        if (slot.m_channel != channel)
            continue;
        // Unstarted sounds go without an event; a started one ends at the next pass.
        if (!slot.m_started)
            slot.m_playing = 0;
        slot.m_startTime = slot.m_endTime = 0;
    }
    // The busy flag stays set, so with no end scheduled the next MasterPass sends channel-done for
    // the stopped channel.
    sm_aChannelEnd[channel] = 0;
}

void SoundServiceNone::HandleEvents()
{
    if (IsMasterInstance())
    {
        MasterPass();
        ApplyChangedVolumes();
    }
    SoundService::HandleEvents();
}

bool SoundServiceNone::GetOwnDueTime(uint32_t& due) const
{
    if (!IsMasterInstance())
        return false;
    bool found = false;
    uint64_t next = 0;
    auto consider = [&](uint64_t at) {
        // Keeps the earliest time seen; the first value considered is taken as it is.
        next = found ? std::min(next, at) : at;
        found = true;
    };
    for (const SoundSlot& slot : sm_aSlots)
        if (slot.m_playing)
            consider(slot.m_started ? slot.m_endTime : slot.m_startTime);
    // A channel that had only instant sounds is done at the next pass.
    for (int c = 0; c < csMaxSoundChannels; ++c)
        if (sm_aChannelBusy[c] && sm_aChannelEnd[c] == 0)
            consider(sm_clock);
    if (!found)
        return false;
    // The clock is the tick count widened: its low half is the tick.
    due = static_cast<uint32_t>(std::max(next, sm_clock));
    return true;
}

void SoundServiceNone::MasterPass()
{
    uint64_t now = Now();
    for (int32_t i = 0; i < csMaxSounds; ++i)
    {
        SoundSlot& slot = sm_aSlots[i];
        if (!slot.m_playing)
            continue;
        Event event;
        // One event per slot per pass: a sound whose end has already passed still reports start,
        // and then done on a later pass.
        if (!slot.m_started && now >= slot.m_startTime)
        {
            slot.m_started = 1;
            event.SetType(ET_SoundStart);
        }
        else if (slot.m_started && now >= slot.m_endTime)
        {
            slot.m_playing = 0;
            slot.m_started = 0;
            event.SetType(ET_SoundDone);
        }
        else
            continue;
        event.SetParam(0, i);
        if (slot.m_pOwner)
            SendTo(slot.m_pOwner, event);
        // Channel-done only when this done reaches the channel's scheduled end. With two sounds
        // ending at 13600 and 15000, the first done gives none; the second does.
        if (event.GetType() == ET_SoundDone && ValidChannel(slot.m_channel) &&
            now >= sm_aChannelEnd[slot.m_channel])
        {
            SendChannelDone(slot.m_channel);
            sm_aChannelEnd[slot.m_channel] = 0;
        }
    }
    // A channel that only had instant sounds (missing, or no loops) is done at the next pass too.
    for (int c = 0; c < csMaxSoundChannels; ++c)
        if (sm_aChannelBusy[c] && sm_aChannelEnd[c] == 0)
            SendChannelDone(c);
}
