// SDL2 wave output; the platform's xWaveOut.
#include "XPlat/Linux/Sound/xSdlWaveOut.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xTrace.h"
#include <SDL.h>
#include <algorithm>

namespace
{
constexpr uint64_t cBytesPerSecond = 44100; // 22,050 frames of 2 bytes in either format
}

xWaveOut* xCreateWaveOut() { return xNew xSdlWaveOut(); }

xSdlWaveOut::~xSdlWaveOut() { Close(); }

int xSdlWaveOut::Open(uint32_t formatFlag)
{
    // A failed attempt to reopen a lost output keeps pacing its buffers by the clock.
    bool wasLost = m_lost;
    // Close also runs on each open, so opening twice never leaks a device or an SDL_InitSubSystem
    // count.
    Close();
    m_lost = wasLost;
    // Only 16-bit mono and 8-bit stereo are accepted; any other flag returns 1 once the old device
    // is closed.
    if (formatFlag != cWaveFormat16Mono && formatFlag != cWaveFormat8Stereo)
        return 1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        xTrace("xSdlWaveOut: no audio output (%s).", SDL_GetError());
        return 1;
    }
    // Set at once so that Close, even on the failure path below, balances this SDL_InitSubSystem.
    m_subsystem = true;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = formatFlag == cWaveFormat16Mono ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = formatFlag == cWaveFormat16Mono ? 1 : 2;
    want.samples = 1024;
    // With no callback, audio is pushed with SDL_QueueAudio and its progress is read back from the
    // queue size.
    want.callback = nullptr;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device really takes, so every device supports both formats.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0)
    {
        xTrace("xSdlWaveOut: cannot open the audio device (%s).", SDL_GetError());
        Close();
        m_lost = wasLost;
        return 3;
    }
    m_lost = false;
    // Reset starts byte counting at zero and marks any buffers still queued as done; unpausing
    // then lets the device drain the queue.
    Reset();
    SDL_PauseAudioDevice(m_device, 0);
    return 0;
}

void xSdlWaveOut::Close()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (m_subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    m_playing = false;
}

bool xSdlWaveOut::IsLost()
{
    // When SDL reports the device as stopped, the bytes played so far are frozen and PlayedBytes
    // advances by the clock from then on; the queue size is capped at m_totalQueued so the
    // subtraction cannot wrap.
    if (!m_lost && m_device && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED)
    {
        uint64_t queued = std::min<uint64_t>(SDL_GetQueuedAudioSize(m_device), m_totalQueued);
        m_lostPlayed = m_totalQueued - queued;
        m_lostTick = xTickCount();
        m_lost = true;
    }
    return m_lost;
}

uint64_t xSdlWaveOut::PlayedBytes()
{
    // Once lost, 500 ms after the loss with 10000 bytes played gives 10000 + 22050, capped at the
    // total written.
    if (IsLost())
        return std::min(m_totalQueued,
                        m_lostPlayed + uint64_t(xTickCount() - m_lostTick) * cBytesPerSecond / 1000);
    if (!m_device)
        return 0;
    return m_totalQueued - std::min<uint64_t>(SDL_GetQueuedAudioSize(m_device), m_totalQueued);
}

bool xSdlWaveOut::Write(int index, const uint8_t* bytes, uint32_t size)
{
    if (index < 0 || index >= cWaveBufferCount)
        return false;
    if (!IsLost())
    {
        if (!m_device)
            return false;
        // An empty queue while already playing means the device ran dry before this write, which
        // counts as an underrun.
        if (m_playing && SDL_GetQueuedAudioSize(m_device) == 0)
            ++m_underruns;
        if (SDL_QueueAudio(m_device, bytes, size) != 0)
            return false;
        m_playing = true;
    }
    // Bytes are counted even while lost, so the clock estimate still reaches each buffer's end
    // mark and IsDone keeps freeing buffers.
    m_totalQueued += size;
    m_endMark[index] = m_totalQueued;
    m_state[index] = eQueued;
    return true;
}

bool xSdlWaveOut::IsDone(int index)
{
    if (index < 0 || index >= cWaveBufferCount)
        return false;
    // A buffer is done once the played count reaches the running total at its end; buffers of 4410
    // bytes end at 4410, 8820 and so on.
    if (m_state[index] == eQueued && PlayedBytes() >= m_endMark[index])
        m_state[index] = eDone;
    return m_state[index] == eDone;
}

void xSdlWaveOut::ClearDone(int index)
{
    // Only a done buffer goes back to idle; a queued one stays queued.
    if (index >= 0 && index < cWaveBufferCount && m_state[index] == eDone)
        m_state[index] = eIdle;
}

void xSdlWaveOut::Pause()
{
    if (m_device && !m_lost)
        SDL_PauseAudioDevice(m_device, 1);
    // Clearing m_playing keeps the empty queue after a pause from counting as an underrun on the
    // next write.
    m_playing = false;
}

void xSdlWaveOut::Restart()
{
    if (m_device && !m_lost)
        SDL_PauseAudioDevice(m_device, 0);
}

void xSdlWaveOut::Reset()
{
    if (m_device && !m_lost)
        SDL_ClearQueuedAudio(m_device);
    // Queued buffers become done so their owners can reuse them, and the counters and the clock
    // base start over together, so end marks and played counts stay on one scale.
    for (uint8_t& s : m_state)
        if (s == eQueued)
            s = eDone;
    m_totalQueued = 0;
    m_lostPlayed = 0;
    m_lostTick = xTickCount();
    m_playing = false;
}
