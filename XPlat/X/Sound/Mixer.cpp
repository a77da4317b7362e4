// The software mixer: channel queues, level ramps, ducking under speech, the 64-buffer ring with its
// lead, the fill and timing passes and the service throttle.
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundStream.h"
#include "XPlat/X/Sound/xWaveOut.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xSrf.h"
#include <algorithm>
#include <cstring>

namespace
{
// Used when MixerOpen gets a lead outside 0..61.
constexpr int cDefaultLead = 2;
// After a service, MixerCheckpoint waits this many ticks before servicing again, unless a longer
// look-ahead is asked for.
constexpr uint32_t cServiceInterval = 50;
// MixerService caps wanted at 60 - lead, so the fill target is never more than 60 buffers past
// oldestIndex.
constexpr int cMaxAhead = 60;
// At most this many finished buffers are retired per service.
constexpr int cMaxRetire = 63;
constexpr uint16_t cSpeechFormat = eSoundSpeech;

// All device and ring state sits in one static instance shared by every function here.
struct MixerState
{
    xWaveOut* device = nullptr;
    uint32_t formatFlag = cWaveFormat16Mono;
    uint8_t* buffers = nullptr; // cWaveBufferCount x cWaveBufferBytes
    // fillIndex is the next ring buffer to mix and write; oldestIndex is the oldest written buffer
    // not yet retired as done.
    int fillIndex = 0;
    int oldestIndex = 0;
    int lead = cDefaultLead;
    // Both are read by MixerCheckpoint to decide whether a new service is due.
    uint32_t nextServiceDue = 0;
    uint32_t lastLookAhead = 0;
    // Taken once at the start of each Fill, so every start time in that pass uses the same clock.
    uint32_t now = 0;
    bool stopped = true;
    // Set by MixerStop; the next Fill pauses the device before writing and restarts it afterwards
    // unless the mixer is stopped.
    bool restartPending = false;
    bool srfHook = false; // the SRF reader's checkpoints come here
    // Only recorded for MixerLastCheckpointFile and MixerLastCheckpointLine.
    const char* checkpointFile = "";
    int checkpointLine = 0;
    int16_t mix[cMixerBufferSamples];
};

MixerState sMixer;
SoundStream sStreams[cMixerChannels];
// When set, MixerOpen builds the device with it instead of xCreateWaveOut.
xWaveOutFactory sFactory = nullptr;

bool ValidChannel(int channel) { return channel >= 0 && channel < cMixerChannels; }

// The range is symmetric, so -32768 is never produced.
int16_t Limit(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32767, 32767)); }

// Drops the header at queue position i: done, progress at its scale, no loops left.
void RemoveFromQueue(SoundStream& s, int i)
{
    SoundHeader* h = s.m_queue[i];
    h->m_done = 1;
    h->m_progress = h->m_progressScale;
    h->m_loopsLeft = 0;
    if (s.m_current == h)
        s.m_current = nullptr;
    // Later entries shift down and keep their order; the freed last slot is cleared.
    std::move(s.m_queue + i + 1, s.m_queue + s.m_queueCount, s.m_queue + i);
    s.m_queue[--s.m_queueCount] = nullptr;
}

// Marks every queued header done, as RemoveFromQueue does, and zeroes the read state so the next
// Refill starts from the queue.
void EmptyChannel(SoundStream& s)
{
    for (int i = 0; i < s.m_queueCount; ++i)
    {
        SoundHeader* h = s.m_queue[i];
        h->m_done = 1;
        h->m_progress = h->m_progressScale;
        h->m_loopsLeft = 0;
        s.m_queue[i] = nullptr;
    }
    s.m_queueCount = 0;
    s.m_current = nullptr;
    s.m_dataLength = 0;
    s.m_consumed = 0;
    s.m_readIndex = 0;
    s.m_available = 0;
}

// Makes sure the stream has decoded samples to read, starting the next queued play when the current
// sound's bytes are used up. False when the channel has nothing more to play.
bool Refill(SoundStream& s)
{
    if (s.m_readIndex < s.m_available)
        return true;
    // This loops because a picked play with no samples or no bytes is removed, and the next one is
    // tried.
    while (s.m_consumed >= s.m_dataLength)
    {
        int i = 0;
        // Headers with no loops left stay queued until TimingPass sees their end time, so they are
        // skipped here.
        while (i < s.m_queueCount && s.m_queue[i]->m_loopsLeft == 0)
            ++i;
        if (i == s.m_queueCount)
        {
            s.m_current = nullptr;
            return false;
        }
        SoundHeader* h = s.m_queue[i];
        // Each start uses one loop, so a header queued with 3 loops plays three times.
        --h->m_loopsLeft;
        s.m_current = h;
        uint32_t count;
        if (h->m_data)
            count = GetSoundSampleCount(h->m_data, h->m_dataSize, &s);
        else
        {
            count = h->m_sampleCount;
            s.m_data = nullptr;
            s.m_format = SoundFormatRecord();
            s.m_format.formatTag = eSoundSilence;
            // A header without data plays silence: 1000 samples give 2000 bytes, capped below
            // 2^32.
            s.m_dataLength = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(count) * 2, 0xFFFFFFFEu));
        }
        s.m_samplesLeft = count;
        s.m_consumed = 0;
        s.m_readIndex = 0;
        s.m_available = 0;
        if (count == 0)
            s.m_dataLength = 0;
        // justStarted makes the next TimingPass stamp a start time for this loop.
        if (count > 0 && s.m_dataLength > 0)
            h->m_justStarted = 1;
        else
            RemoveFromQueue(s, i);
    }
    // The consumed count is advanced by at most what remains, so it never passes m_dataLength.
    uint32_t used = DecodePiece(s, s.m_dataLength - s.m_consumed);
    s.m_readIndex = 0;
    s.m_consumed += std::min(used, s.m_dataLength - s.m_consumed);
    return true;
}

// Writes the channel into the buffer. Returns in first the position of its first non-zero sample (0 if
// none) and in count the number of samples written from there on.
void WriteChannel(SoundStream& s, int16_t* buffer, int& first, int& count)
{
    // This channel is written, not added, so the buffer needs no clearing first; it is filled with
    // zeros where the channel runs dry.
    int pos = 0;
    int firstNonZero = -1;
    const int32_t level = s.m_level;
    while (pos < cMixerBufferSamples && Refill(s))
    {
        int n = std::min(s.m_available - s.m_readIndex, cMixerBufferSamples - pos);
        const int16_t* in = s.m_decodeBuffer + s.m_readIndex;
        int k = 0;
        if (firstNonZero < 0)
        {
            // Leading zeros are copied unscaled only to find the first audible sample.
            while (k < n && in[k] == 0)
                buffer[pos + k++] = 0;
            if (k < n)
                firstNonZero = pos + k;
        }
        // Limited like the adding path, so levels above 512 clip instead of wrapping.
        for (; k < n; ++k)
            buffer[pos + k] = Limit((level * in[k]) >> 9);
        // Level 512 passes samples unchanged: 1000 stays 1000, and level 256 gives 500.
        pos += n;
        s.m_readIndex = static_cast<uint16_t>(s.m_readIndex + n);
    }
    std::fill(buffer + pos, buffer + cMixerBufferSamples, 0);
    // If speech starts at sample 100 and runs out at 300, first is 100 and count is 200. A channel
    // of only zeros gives first 0 and count pos.
    first = firstNonZero < 0 ? 0 : firstNonZero;
    count = pos - first;
}

// Adds the channel to the buffer, at half weight inside [duckFrom, duckTo).
void AddChannel(SoundStream& s, int16_t* buffer, int duckFrom, int duckTo)
{
    int pos = 0;
    const int32_t level = s.m_level;
    while (pos < cMixerBufferSamples && Refill(s))
    {
        int n = std::min(s.m_available - s.m_readIndex, cMixerBufferSamples - pos);
        const int16_t* in = s.m_decodeBuffer + s.m_readIndex;
        for (int k = 0; k < n; ++k)
        {
            int p = pos + k;
            // Shift 10 halves the contribution: at level 512, 1000 adds 500 instead of 1000. An
            // empty window such as (0, 0) never ducks.
            int shift = (p >= duckFrom && p < duckTo) ? 10 : 9;
            buffer[p] = Limit(buffer[p] + ((level * in[k]) >> shift));
        }
        pos += n;
        s.m_readIndex = static_cast<uint16_t>(s.m_readIndex + n);
    }
}

void MixBuffer(int16_t* buffer)
{
    // Levels step toward their targets once per buffer without overshooting. For example, from 0
    // toward 512 with step 100, the level goes 100, 200, ..., 500, 512.
    for (SoundStream& s : sStreams)
    {
        if (s.m_level < s.m_targetLevel)
            s.m_level = static_cast<int16_t>(std::min<int>(s.m_level + s.m_rampStep, s.m_targetLevel));
        else if (s.m_level > s.m_targetLevel)
            s.m_level = static_cast<int16_t>(std::max<int>(s.m_level - s.m_rampStep, s.m_targetLevel));
    }
    // Only the first channel with queued speech-format sound leads the mix.
    int speech = -1;
    for (int c = 0; c < cMixerChannels && speech < 0; ++c)
        if (sStreams[c].m_queueCount > 0 && sStreams[c].m_format.formatTag == cSpeechFormat)
            speech = c;
    int first = 0, count = 0;
    if (speech < 0)
    {
        // Channel 0 is written even when empty, which clears the buffer, and the other channels
        // are added at full weight.
        WriteChannel(sStreams[0], buffer, first, count);
        for (int c = 1; c < cMixerChannels; ++c)
            if (sStreams[c].m_queueCount > 0)
                AddChannel(sStreams[c], buffer, 0, 0);
        return;
    }
    // Other speech channels are added at full weight, and the rest are ducked over the lead
    // speech's audible span.
    WriteChannel(sStreams[speech], buffer, first, count);
    for (int c = 0; c < cMixerChannels; ++c)
    {
        SoundStream& s = sStreams[c];
        if (c == speech || s.m_queueCount == 0)
            continue;
        if (s.m_format.formatTag == cSpeechFormat)
            AddChannel(s, buffer, 0, 0);
        else
            AddChannel(s, buffer, first, first + count);
    }
}

// Estimates start and end times of every queued play and moves progress; drops plays that have ended.
void TimingPass(int bufferIndex)
{
    const uint32_t now = sMixer.now;
    for (SoundStream& s : sStreams)
    {
        int i = 0;
        while (i < s.m_queueCount)
        {
            SoundHeader* h = s.m_queue[i];
            if (h->m_justStarted)
            {
                // How many buffers bufferIndex lies past oldestIndex: with oldest 5 and buffer 8
                // it is 3, so the start is now + 3 buffer times - 100.
                uint32_t ahead = static_cast<uint32_t>((bufferIndex - sMixer.oldestIndex + 64) % 64);
                h->m_startTime = now + ahead * cMixerBufferTime - 100;
                // An end one tick before the start marks the end as still unknown.
                h->m_endTime = h->m_startTime - 1;
                h->m_justStarted = 0;
            }
            // Equal times are what MixerQueue leaves, so a play Refill has not started yet is
            // skipped.
            if (h->m_startTime == h->m_endTime)
            {
                ++i;
                continue;
            }
            if (h->m_endTime == h->m_startTime - 1)
            {
                // The end is fixed only once the last loop has started: 65536 samples give 2972
                // ms.
                if (h->m_loopsLeft == 0)
                {
                    // 64 bits: 32 overflow for sounds longer than about 65 s.
                    uint32_t ms = static_cast<uint32_t>((uint64_t(h->m_sampleCount) * 2972) >> 16);
                    h->m_endTime = h->m_startTime + ms + 101;
                }
                if (h->m_progressScale != 0 && xTimeHasCome(h->m_startTime, now))
                    h->m_progress = 1;
                ++i;
                continue;
            }
            if (!xTimeHasCome(h->m_startTime, now))
            {
                ++i;
                continue;
            }
            // The signed difference keeps the comparison right across tick wraparound.
            bool beforeEnd = static_cast<int32_t>(now - h->m_endTime) < 0;
            // The play being read is kept past its estimated end, so it is not dropped mid-decode.
            if (beforeEnd || h == s.m_current)
            {
                if (h->m_progressScale != 0)
                {
                    uint64_t span = h->m_endTime - h->m_startTime;
                    uint64_t value = uint64_t(h->m_progressScale) * (now - h->m_startTime) / span;
                    // Progress stays within 1..scale-1 until removal sets the full scale. With
                    // scale 100, span 1000 and elapsed 250, progress is 25.
                    value = std::min<uint64_t>(value, h->m_progressScale - 1u);
                    h->m_progress = static_cast<uint16_t>(std::max<uint64_t>(value, 1));
                }
                ++i;
            }
            else
                RemoveFromQueue(s, i);
        }
    }
}

// This gives the ring distance from oldestIndex plus one. With oldest 10, index 10 gives 1, 12
// gives 3, and 9 ranks lowest at 0.
int RingDistance(int index) { return (index - sMixer.oldestIndex + 65) % 64; }

void Fill(int target)
{
    sMixer.now = xTickCount();
    if (sMixer.restartPending)
        sMixer.device->Pause();
    // A target already reached or behind the fill point writes nothing and only refreshes timing.
    if (target == sMixer.fillIndex || RingDistance(target) < RingDistance(sMixer.fillIndex))
        TimingPass(sMixer.fillIndex);
    else
    {
        while (sMixer.fillIndex != target)
        {
            int16_t* mix = sMixer.mix;
            MixBuffer(mix);
            uint8_t* out = sMixer.buffers + size_t(sMixer.fillIndex) * cWaveBufferBytes;
            // The high byte shifted to unsigned is copied to both channels: -32767 gives 0, 0
            // gives 128, and 32767 gives 255.
            if (sMixer.formatFlag == cWaveFormat8Stereo)
            {
                for (int i = 0; i < cMixerBufferSamples; ++i)
                    out[2 * i] = out[2 * i + 1] = static_cast<uint8_t>((mix[i] >> 8) + 128);
            }
            else
                std::memcpy(out, mix, cWaveBufferBytes);
            sMixer.device->Write(sMixer.fillIndex, out, cWaveBufferBytes);
            // The timing pass runs per buffer, so plays started in this buffer get this buffer's
            // position.
            TimingPass(sMixer.fillIndex);
            sMixer.fillIndex = (sMixer.fillIndex + 1) % cWaveBufferCount;
        }
    }
    if (sMixer.restartPending)
    {
        if (!sMixer.stopped)
            sMixer.device->Restart();
        sMixer.restartPending = false;
    }
}

// The SRF reader announces its blocking steps here while the mixer is open.
void SrfCheckpoint(uint32_t ms) { MixerCheckpoint(ms, "xSrf", 0); }

// Each step is guarded, so this also undoes a partly completed MixerOpen.
void ReleaseDevice()
{
    if (sMixer.srfHook)
        xSrfSetCheckpointHook(nullptr);
    sMixer.srfHook = false;
    if (sMixer.buffers)
        xMemFree(sMixer.buffers, eAllocObject, __FILE__, __LINE__);
    sMixer.buffers = nullptr;
    if (sMixer.device)
    {
        sMixer.device->Close();
        delete sMixer.device;
    }
    sMixer.device = nullptr;
}
} // namespace

// Closes any open mixer and resets every channel to level 256. If 16-bit mono fails to open, it
// retries in 8-bit stereo. It ends stopped with empty queues, so MixerResume is needed before
// sound plays.
int MixerOpen(int lead, uint32_t formatFlag, int /*unused*/)
{
    MixerClose();
    SetChannelLevel(256, -1);
    if (formatFlag != cWaveFormat16Mono && formatFlag != cWaveFormat8Stereo)
        return eMixerNoDevice;
    sMixer.device = sFactory ? sFactory() : xCreateWaveOut();
    if (!sMixer.device)
        return eMixerNoMemory;
    int result = sMixer.device->Open(formatFlag);
    if (result != eMixerOk && formatFlag != cWaveFormat8Stereo)
    {
        formatFlag = cWaveFormat8Stereo;
        result = sMixer.device->Open(formatFlag);
    }
    if (result != eMixerOk)
    {
        delete sMixer.device;
        sMixer.device = nullptr;
        return result;
    }
    sMixer.formatFlag = formatFlag;
    sMixer.lead = (lead >= 0 && lead <= 61) ? lead : cDefaultLead;
    size_t bytes = size_t(cWaveBufferCount) * cWaveBufferBytes;
    sMixer.buffers = static_cast<uint8_t*>(xMemAlloc(bytes, eAllocObject, __FILE__, __LINE__));
    if (!sMixer.buffers)
    {
        ReleaseDevice();
        return eMixerNoMemory;
    }
    std::memset(sMixer.buffers, 0, bytes);
    MixerStop();
    int decoders = InitDecoders();
    if (decoders != eDecodersOk)
    {
        ReleaseDevice();
        return decoders == eDecodersNoMemory ? eMixerNoMemory : eMixerNoLayerII;
    }
    // The hook is installed last, so checkpoints reach only a fully opened mixer.
    xSrfSetCheckpointHook(&SrfCheckpoint);
    sMixer.srfHook = true;
    return eMixerOk;
}

// With no device, it only releases decoders and resets the flags.
void MixerClose()
{
    if (sMixer.device)
        MixerStop();
    ReleaseDevice();
    for (SoundStream& s : sStreams)
        s.ReleaseDecoders();
    sMixer.stopped = true;
    sMixer.restartPending = false;
}

// Rewinds both ring indexes and empties every queue, marking their headers done; restartPending
// makes the next Fill pause and restart the device.
void MixerStop()
{
    sMixer.stopped = true;
    if (sMixer.device)
        sMixer.device->Reset();
    sMixer.restartPending = true;
    sMixer.fillIndex = 0;
    sMixer.oldestIndex = 0;
    MixerQueue(-1, nullptr);
}

// Acts only when stopped with a device. nextServiceDue set to now lets the next checkpoint service
// at once.
void MixerResume()
{
    if (!sMixer.stopped || !sMixer.device)
        return;
    sMixer.nextServiceDue = xTickCount();
    sMixer.lastLookAhead = 0;
    for (int i = 0; i < cWaveBufferCount; ++i)
        sMixer.device->ClearDone(i);
    sMixer.device->Restart();
    sMixer.stopped = false;
}

// nextServiceDue and lastLookAhead are updated even while stopped. With lead 2 and a long
// look-ahead, wanted is capped at 58, so the target is oldest + 60.
void MixerService(uint32_t lookAheadMs)
{
    if (!sMixer.device)
        return;
    sMixer.nextServiceDue = xTickCount() + cServiceInterval;
    sMixer.lastLookAhead = lookAheadMs;
    int wanted = static_cast<int>(std::min<uint32_t>(lookAheadMs / cMixerBufferTime, 1000));
    wanted = std::max(wanted, 1);
    wanted = std::min(wanted, cMaxAhead - sMixer.lead);
    if (sMixer.stopped)
        return;
    for (int k = 0; k < cMaxRetire && sMixer.oldestIndex != sMixer.fillIndex &&
                    sMixer.device->IsDone(sMixer.oldestIndex);
         ++k)
    {
        sMixer.device->ClearDone(sMixer.oldestIndex);
        sMixer.oldestIndex = (sMixer.oldestIndex + 1) % cWaveBufferCount;
    }
    // The double modulo keeps the target within 0..63.
    Fill(((sMixer.oldestIndex + sMixer.lead + wanted) % 64 + 64) % 64);
}

// The file and line are always recorded; service runs when the interval has passed or a longer
// look-ahead is requested.
void MixerCheckpoint(uint32_t lookAheadMs, const char* file, int line)
{
    sMixer.checkpointFile = file ? file : "";
    sMixer.checkpointLine = line;
    if (!sMixer.device)
        return;
    bool recent = static_cast<int32_t>(xTickCount() - sMixer.nextServiceDue) < 0;
    if (!recent || lookAheadMs > sMixer.lastLookAhead)
        MixerService(lookAheadMs);
}

// A null header empties one channel, or all with -1. Otherwise the header is checked, reset, and
// appended so plays run in queue order.
int MixerQueue(int channel, SoundHeader* header)
{
    if (!header)
    {
        if (channel == -1)
        {
            for (SoundStream& s : sStreams)
                EmptyChannel(s);
            return eQueueOk;
        }
        if (!ValidChannel(channel))
            return eQueueBadChannel;
        EmptyChannel(sStreams[channel]);
        return eQueueOk;
    }
    if (!ValidChannel(channel))
        return eQueueBadChannel;
    SoundStream& s = sStreams[channel];
    if (s.m_queueCount >= cMaxQueuedSounds)
        return eQueueFull;
    if (header->m_data)
        header->m_sampleCount = GetSoundSampleCount(header->m_data, header->m_dataSize, nullptr);
    // Zero samples or zero loops are rejected before the header is touched further.
    if (header->m_sampleCount == 0)
        return eQueueBadData;
    if (header->m_loopsLeft == 0)
        return eQueueNoLoops;
    header->m_done = 0;
    header->m_progress = 0;
    // Equal start and end times tell TimingPass the play has not started.
    header->m_startTime = 0;
    header->m_endTime = 0;
    header->m_justStarted = 0;
    s.m_queue[s.m_queueCount++] = header;
    return eQueueOk;
}

// Detaches the header from the reading state, then removes every queued copy; walking backward
// keeps removals from skipping entries.
void MixerForget(SoundHeader* header)
{
    for (SoundStream& s : sStreams)
    {
        if (s.m_current == header)
        {
            s.m_current = nullptr;
            s.m_data = nullptr;
            s.m_dataLength = 0;
            s.m_consumed = 0;
            s.m_readIndex = 0;
            s.m_available = 0;
        }
        for (int i = s.m_queueCount - 1; i >= 0; --i)
            if (s.m_queue[i] == header)
                RemoveFromQueue(s, i);
    }
}

// A channel outside the range applies to all channels. The level changes at once, and later ramps
// default to step 256.
void SetChannelLevel(int level, int channel)
{
    int16_t value = static_cast<int16_t>(std::clamp(level, 0, 32767));
    for (int c = 0; c < cMixerChannels; ++c)
    {
        if (ValidChannel(channel) && c != channel)
            continue;
        sStreams[c].m_level = value;
        sStreams[c].m_targetLevel = value;
        sStreams[c].m_rampStep = 256;
    }
}

void SetChannelLevelRamp(int target, int step, int channel)
{
    int16_t value = static_cast<int16_t>(std::clamp(target, 0, 32767));
    // The step is at least 1, so every ramp reaches its target.
    int16_t by = static_cast<int16_t>(std::clamp(step, 1, 32767));
    for (int c = 0; c < cMixerChannels; ++c)
    {
        if (ValidChannel(channel) && c != channel)
            continue;
        sStreams[c].m_targetLevel = value;
        sStreams[c].m_rampStep = by;
    }
}

// Queues keep finished plays until TimingPass passes their end time, so idle means all have been
// removed. An invalid channel asks about all channels.
bool IsChannelIdle(int channel)
{
    if (!ValidChannel(channel))
    {
        for (const SoundStream& s : sStreams)
            if (s.m_queueCount > 0)
                return false;
        return true;
    }
    return sStreams[channel].m_queueCount == 0;
}

bool MixerOutputLost() { return sMixer.device && sMixer.device->IsLost(); }

int MixerReopenOutput()
{
    if (!sMixer.device)
        return eMixerNoDevice;
    sMixer.device->Close();
    // Reopens with the current format and returns the device's result.
    return sMixer.device->Open(sMixer.formatFlag);
}

uint32_t MixerUnderruns() { return sMixer.device ? sMixer.device->GetUnderruns() : 0; }

bool MixerIsOpen() { return sMixer.device != nullptr; }
uint32_t MixerFormatFlag() { return sMixer.formatFlag; }
int MixerLead() { return sMixer.lead; }
int MixerFillIndex() { return sMixer.fillIndex; }
int MixerOldestIndex() { return sMixer.oldestIndex; }
int16_t MixerChannelLevel(int channel) { return ValidChannel(channel) ? sStreams[channel].m_level : 0; }
const SoundStream* MixerStream(int channel) { return ValidChannel(channel) ? &sStreams[channel] : nullptr; }
const char* MixerLastCheckpointFile() { return sMixer.checkpointFile; }
int MixerLastCheckpointLine() { return sMixer.checkpointLine; }
// Takes effect at the next MixerOpen.
void MixerSetWaveOutFactory(xWaveOutFactory factory) { sFactory = factory; }
