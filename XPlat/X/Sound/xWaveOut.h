// Wave output at 22,050 Hz fed from the mixer's ring of 64 buffers of 2048 bytes. The device is polled:
// a written buffer reports done once playback has passed its end. The Linux half uses SDL2 audio.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstdint>

constexpr uint32_t cWaveFormat16Mono = 0x40;
constexpr uint32_t cWaveFormat8Stereo = 0x20;
constexpr int cWaveBufferCount = 64;
constexpr uint32_t cWaveBufferBytes = 2048;

class xWaveOut : public xObject
{
public:
    virtual ~xWaveOut() = default;
    // Opens the device for the format flag; returns 0, or a mixer open code: 1 no output device, 2 no
    // device supports the format, 3 a device supports it but cannot be opened.
    virtual int Open(uint32_t formatFlag) = 0;
    virtual void Close() = 0;
    // Queues buffer `index` for playback; its done flag is clear until playback has passed its end.
    virtual bool Write(int index, const uint8_t* bytes, uint32_t size) = 0;
    virtual bool IsDone(int index) = 0;
    virtual void ClearDone(int index) = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Drops everything queued; written buffers are marked done.
    virtual void Reset() = 0;
    // True once the open device has gone away (unplugged, or its driver failed). A lost output goes on
    // reporting written buffers done at the pace of the clock, so the show keeps its timing.
    virtual bool IsLost() { return false; }
    // Writes that found the device with nothing left to play after playback had started.
    virtual uint32_t GetUnderruns() const { return 0; }
};

// The platform's wave output (not open yet).
xWaveOut* xCreateWaveOut();
