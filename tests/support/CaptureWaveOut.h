// A wave output for tests: keeps every byte the mixer writes and plays it back at 44,100 bytes per
// second of the fake clock, so buffers become done as time passes.
#pragma once
#include "XPlat/X/Sound/xWaveOut.h"
#include <cstdint>
#include <vector>

class CaptureWaveOut : public xWaveOut
{
public:
    // Installs itself as the mixer's wave output for the object's lifetime.
    class Install
    {
    public:
        Install();
        ~Install();
    };
    static CaptureWaveOut* Current() { return sCurrent; }
    // Open result for the 16-bit mono format (0 = success), to exercise the 8-bit fallback.
    static int sOpen16Result;

    CaptureWaveOut();
    ~CaptureWaveOut() override;
    int Open(uint32_t formatFlag) override;
    void Close() override {}
    bool Write(int index, const uint8_t* bytes, uint32_t size) override;
    bool IsDone(int index) override;
    void ClearDone(int index) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;

    uint32_t FormatFlag() const { return m_format; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    std::vector<int16_t> Samples() const; // the bytes read as 16-bit samples
    size_t BuffersWritten() const { return m_writes; }
    uint64_t QueuedBytes(); // written and not yet played
    bool Paused() const { return m_paused; }

private:
    void Advance();
    static xWaveOut* Make();
    static CaptureWaveOut* sCurrent;
    uint32_t m_format = 0;
    std::vector<uint8_t> m_bytes;
    size_t m_writes = 0;
    uint64_t m_total = 0;
    uint64_t m_played = 0;
    uint32_t m_lastTick = 0;
    bool m_paused = false;
    uint64_t m_endMark[cWaveBufferCount] = {};
    uint8_t m_state[cWaveBufferCount] = {}; // 0 idle, 1 queued, 2 done
};
