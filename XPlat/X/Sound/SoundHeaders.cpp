// The sound-header table over the mixer: load, queue, stop, purge, release and free.
#include "XPlat/X/Sound/SoundHeaders.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <new>

namespace
{
// Raw block of cMaxSoundHeaders headers; null before InitSoundHeaders and again after
// FreeSoundHeaders.
SoundHeader* sSoundArray = nullptr;
// Tick of the last purge pass that ran; PurgeSoundHeaders measures its one-second interval from
// it.
uint32_t sLastPurge = 0;
// False until the first pass runs, so that pass ignores the interval whatever sLastPurge holds.
bool sPurgedOnce = false;
constexpr uint32_t cPurgeInterval = 1000;

// Takes one byte of the packed four-character code: shift 24 gives its first character, shift 0
// its last.
char TypeChar(uint32_t type, int shift) { return static_cast<char>((type >> shift) & 0xFF); }

void TraceResource(const SoundHeader& h)
{
    // Prints the code high byte first, so the characters come out in the order they were packed.
    xTrace("Resource '%c%c%c%c' (%ld)", TypeChar(h.m_type, 24), TypeChar(h.m_type, 16), TypeChar(h.m_type, 8),
           TypeChar(h.m_type, 0), static_cast<long>(h.m_id));
}

// Gate for ReleaseSoundData and FreeSoundHeader: a null header, or a slot that is not in use, is
// reported as a failed check and the caller does nothing.
bool CheckHeader(const SoundHeader* h)
{
    if (!h)
    {
        xReportHere("Null sound pointer");
        return false;
    }
    if (!h->itsIsUsed)
    {
        xReportHere("Sound hasn't been allocated");
        return false;
    }
    return true;
}

// A header still playing is taken out of the mixer before its bytes go.
void StopIfPlaying(SoundHeader& h, const char* report)
{
    if (h.m_queued && !h.m_done)
    {
        xTrace("Sound '%c%c%c%c' (%ld) is still being played", TypeChar(h.m_type, 24), TypeChar(h.m_type, 16),
               TypeChar(h.m_type, 8), TypeChar(h.m_type, 0), static_cast<long>(h.m_id));
        xReportHere("%s", report);
    }
    // MixerForget runs in every case, also for a header never queued or already done; the report
    // is only for one still queued and unfinished.
    MixerForget(&h);
}

void ReleaseBlock(SoundHeader& h)
{
    if (h.m_resource)
        xSrfReleaseResource(h.m_resource, __FILE__, __LINE__);
    // m_data is cleared with the block because QueueSoundHeader points it at m_resource, and it
    // would otherwise still point at the released bytes.
    h.m_resource = nullptr;
    h.m_resourceSize = 0;
    h.m_data = nullptr;
    h.m_dataSize = 0;
}
} // namespace

void InitSoundHeaders()
{
    if (sSoundArray)
        return;
    // Raw memory, then placement new on each slot, so every header starts with its member defaults
    // and itsIsUsed at 0.
    void* block = xMemAlloc(sizeof(SoundHeader) * cMaxSoundHeaders, eAllocObject, __FILE__, __LINE__);
    if (!block)
    {
        xThrow(1);
        return;
    }
    sSoundArray = static_cast<SoundHeader*>(block);
    for (int i = 0; i < cMaxSoundHeaders; ++i)
        new (&sSoundArray[i]) SoundHeader();
    // Makes the first purge after a new table run whatever the interval.
    sPurgedOnce = false;
}

void FreeSoundHeaders()
{
    if (!sSoundArray)
        return;
    // Every channel is emptied before any block is released, so the mixer holds no header whose
    // bytes are about to go.
    MixerQueue(-1, nullptr);
    for (int i = 0; i < cMaxSoundHeaders; ++i)
    {
        SoundHeader& h = sSoundArray[i];
        if (!h.itsIsUsed)
            continue;
        // Only headers set to free themselves once done are expected here; any other header still
        // in use is traced with its resource and block size.
        if (h.m_purgeMode != ePurgeFreeHeader)
        {
            xTrace("Found unpurged sound");
            TraceResource(h);
            if (h.m_resource)
                xTrace("Handle size %ld bytes", static_cast<long>(h.m_resourceSize));
        }
        // The table goes, so its blocks go with it.
        ReleaseBlock(h);
        h = SoundHeader();
    }
    xMemFree(sSoundArray, eAllocObject, __FILE__, __LINE__);
    sSoundArray = nullptr;
}

bool SoundHeadersReady() { return sSoundArray != nullptr; }

SoundHeader* SoundHeaderAt(int index)
{
    // Valid indexes are 0 to 127; anything else, or no table, gives null.
    if (!sSoundArray || index < 0 || index >= cMaxSoundHeaders)
        return nullptr;
    return &sSoundArray[index];
}

SoundHeader* LoadSoundHeader(xSrf* inFile, uint32_t type, int32_t id)
{
    if (!xVerify(inFile) || !xVerify(sSoundArray))
        return nullptr;
    // Takes the lowest-numbered unused slot.
    SoundHeader* h = std::find_if(sSoundArray, sSoundArray + cMaxSoundHeaders,
                                  [](const SoundHeader& s) { return !s.itsIsUsed; });
    if (h == sSoundArray + cMaxSoundHeaders)
    {
        xThrow(7);
        return nullptr;
    }
    void* block = inFile->GetResource(type, id, cSrfAllFiles, __FILE__, __LINE__);
    // When the resource cannot be had the slot is left untouched and stays unused.
    if (!block)
        return nullptr;
    *h = SoundHeader();
    // The slot was reset just before, so a reused header starts with zero progress, done flag and
    // times; the block now belongs to the header until ReleaseBlock.
    h->m_resource = static_cast<uint8_t*>(block);
    h->m_resourceSize = inFile->GetResourceSize(type, id);
    h->itsIsUsed = 1;
    h->m_loaded = 1;
    h->m_type = type;
    h->m_id = id;
    return h;
}

void QueueSoundHeader(SoundHeader* header, int channel, uint16_t progressScale, int32_t loopCount,
                      uint8_t purgeMode)
{
    if (!header)
    {
        xReportHere("Null sound pointer");
        return;
    }
    if (channel < 0 || channel >= cMaxSoundChannels)
    {
        xReportHere("Bad channel number");
        return;
    }
    if (!header->itsIsUsed || !header->m_loaded)
    {
        xReportHere("Invalid sound pointer");
        return;
    }
    SoundHeader& h = *header;
    // The data pointer is set again from the resource on every queue, so a header can be queued
    // more than once while it stays loaded.
    h.m_data = h.m_resource;
    h.m_dataSize = h.m_resourceSize;
    h.m_progressScale = progressScale;
    h.m_purgeMode = purgeMode;
    // Set before the loop-count test so that even a sound that plays nothing is seen by
    // PurgeSoundHeaders and gets its purge mode applied.
    h.m_queued = 1;
    if (loopCount < 1)
    {
        // Nothing to play (a count that may come from the network): started and done at once.
        h.m_loopsLeft = 0;
        h.m_progress = progressScale;
        h.m_done = 1;
        return;
    }
    // For example 100000 loops become 65535, while 3 stays 3.
    h.m_loopsLeft = static_cast<uint16_t>(std::min<int32_t>(loopCount, 65535));
    int result = MixerQueue(channel, header);
    if (result == eQueueOk)
        return;
    // A sound that cannot be queued (damaged data, a channel already holding 64 sounds) is skipped and
    // reported done, so whoever waits for it goes on: a sound never stops the game.
    const char* text = result == eQueueBadData
                           ? "Sound data is corrupt or wrong sampling rate or wrong format"
                       : result == eQueueFull    ? "Sound queue is full"
                       : result == eQueueNoLoops ? "Loop count is zero"
                                                 : "Weird sound error";
    xTrace("ERROR: %s", text);
    TraceResource(h);
    // Marked done with full progress, exactly as for a count below 1.
    h.m_loopsLeft = 0;
    h.m_progress = progressScale;
    h.m_done = 1;
}

void StopSoundChannel(int channelNumber)
{
    // Accepts -1 to 3: -1 empties every channel, while -2 and 4 fail the check.
    if (!xVerify(channelNumber > -2 && channelNumber < cMaxSoundChannels))
        return;
    MixerQueue(channelNumber, nullptr);
}

void ReleaseSoundData(SoundHeader* header)
{
    if (!CheckHeader(header))
        return;
    StopIfPlaying(*header, "Sound still being played");
    ReleaseBlock(*header);
    header->m_queued = 0;
    // The header stays in use with its type and id, but QueueSoundHeader now refuses it because it
    // is no longer loaded.
    header->m_loaded = 0;
}

void FreeSoundHeader(SoundHeader*& header)
{
    if (!CheckHeader(header))
        return;
    StopIfPlaying(*header, "Sound Still being played");
    ReleaseBlock(*header);
    *header = SoundHeader();
    // After the reset itsIsUsed is 0, so LoadSoundHeader may hand the slot out again; the caller's
    // pointer is nulled so it cannot be used on the reused slot.
    header = nullptr;
}

void PurgeSoundHeaders(bool force)
{
    if (!sSoundArray)
        return;
    uint32_t now = xTickCount();
    // Unsigned subtraction survives the tick wrap: with sLastPurge 4294967000 and now 500 the
    // difference is 796, so the pass is skipped.
    if (!force && sPurgedOnce && now - sLastPurge < cPurgeInterval)
        return;
    sLastPurge = now;
    sPurgedOnce = true;
    for (int i = 0; i < cMaxSoundHeaders; ++i)
    {
        SoundHeader* h = &sSoundArray[i];
        // Only headers that are in use, queued and done are handled.
        if (!h->itsIsUsed || !h->m_done || !h->m_queued)
            continue;
        // Cleared first, so a done sound in mode 0 is not visited again on later passes.
        h->m_queued = 0;
        if (h->m_purgeMode == ePurgeReleaseData)
            ReleaseSoundData(h);
        else if (h->m_purgeMode == ePurgeFreeHeader)
            FreeSoundHeader(h);
    }
}

uint32_t GetSoundHeaderDuration(const SoundHeader* header)
{
    if (!header)
        return 0;
    // With a resource present the count is read from its own data; otherwise m_sampleCount is
    // used.
    uint64_t samples = header->m_resource
                           ? GetSoundSampleCount(header->m_resource, header->m_resourceSize, nullptr)
                           : header->m_sampleCount;
    // 20/441 equals 1000/22050, which turns samples at 22,050 Hz into ms: 22050 samples give 1000.
    // The 64-bit product keeps large counts from overflowing.
    return static_cast<uint32_t>(samples * 20 / 441);
}
