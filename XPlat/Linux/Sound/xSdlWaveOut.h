// Wave output over SDL2 audio: 22,050 Hz pushed with SDL_QueueAudio (SDL's own thread only drains its
// queue). A buffer is done once the bytes still queued are no more than those queued after it. When SDL
// reports the device gone, buffers become done at the pace of the clock until the output is opened again.
#pragma once
#include "XPlat/X/Sound/xWaveOut.h"
#include <cstdint>

class xSdlWaveOut : public xWaveOut
{
public:
    xSdlWaveOut() = default;
    ~xSdlWaveOut() override;
    int Open(uint32_t formatFlag) override;
    void Close() override;
    bool Write(int index, const uint8_t* bytes, uint32_t size) override;
    bool IsDone(int index) override;
    void ClearDone(int index) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    bool IsLost() override;
    uint32_t GetUnderruns() const override { return m_underruns; }

private:
    // Bytes played by now: SDL's count while the device lives, the clock's once it is lost.
    uint64_t PlayedBytes();
    enum : uint8_t
    {
        eIdle,
        eQueued,
        eDone,
    };
    uint32_t m_device = 0;
    bool m_subsystem = false;
    uint64_t m_totalQueued = 0;                // bytes queued since open or the last reset
    uint64_t m_endMark[cWaveBufferCount] = {}; // m_totalQueued right after each buffer
    uint8_t m_state[cWaveBufferCount] = {};
    bool m_lost = false;
    uint32_t m_lostTick = 0;   // when the loss was seen
    uint64_t m_lostPlayed = 0; // bytes played by then
    bool m_playing = false;    // written since the open or the last reset
    uint32_t m_underruns = 0;
};
