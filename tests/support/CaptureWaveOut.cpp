// Test wave output driven by the fake clock.
#include "CaptureWaveOut.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xClock.h"
#include <algorithm>
#include <cstring>

// Points at the most recently constructed instance, so tests can reach the object the mixer made.
// The destructor clears it only while it still points at that object.
CaptureWaveOut* CaptureWaveOut::sCurrent = nullptr;
// When non-zero, Open for cWaveFormat16Mono returns this value instead of 0; Install's destructor
// sets it back to 0.
int CaptureWaveOut::sOpen16Result = 0;

// While an Install object exists, the mixer creates its wave outputs through Make; its destructor
// removes the factory.
CaptureWaveOut::Install::Install() { MixerSetWaveOutFactory(&CaptureWaveOut::Make); }
CaptureWaveOut::Install::~Install()
{
    MixerSetWaveOutFactory(nullptr);
    sOpen16Result = 0;
}

xWaveOut* CaptureWaveOut::Make() { return xNew CaptureWaveOut(); }

CaptureWaveOut::CaptureWaveOut() { sCurrent = this; }
CaptureWaveOut::~CaptureWaveOut()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

int CaptureWaveOut::Open(uint32_t formatFlag)
{
    // On the forced result neither the format nor the clock mark is recorded.
    if (formatFlag == cWaveFormat16Mono && sOpen16Result != 0)
        return sOpen16Result;
    m_format = formatFlag;
    m_lastTick = xTickCount();
    return 0;
}

void CaptureWaveOut::Advance()
{
    uint32_t now = xTickCount();
    // Unsigned subtraction gives the right elapsed count even when the tick counter wraps around.
    uint32_t elapsed = now - m_lastTick;
    m_lastTick = now;
    if (!m_paused)
        m_played = std::min(m_total, m_played + uint64_t(elapsed) * 441 / 10);
}

bool CaptureWaveOut::Write(int index, const uint8_t* bytes, uint32_t size)
{
    Advance();
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    ++m_writes;
    m_total += size;
    // A buffer is finished once playback reaches the total that includes its bytes. Its state goes
    // from 1 after Write, to 2 in IsDone, to 0 in ClearDone.
    m_endMark[index] = m_total;
    m_state[index] = 1;
    return true;
}

bool CaptureWaveOut::IsDone(int index)
{
    Advance();
    if (m_state[index] == 1 && m_played >= m_endMark[index])
        m_state[index] = 2;
    return m_state[index] == 2;
}

void CaptureWaveOut::ClearDone(int index)
{
    if (m_state[index] == 2)
        m_state[index] = 0;
}

void CaptureWaveOut::Pause()
{
    Advance();
    m_paused = true;
}

void CaptureWaveOut::Restart()
{
    Advance();
    m_paused = false;
}

void CaptureWaveOut::Reset()
{
    Advance();
    // Counts every queued byte as played, so that all pending buffers report done.
    m_played = m_total;
    for (uint8_t& s : m_state)
        if (s == 1)
            s = 2;
}

uint64_t CaptureWaveOut::QueuedBytes()
{
    Advance();
    return m_total - m_played;
}

std::vector<int16_t> CaptureWaveOut::Samples() const
{
    // The byte count is halved, so an odd trailing byte is dropped; memcpy keeps the bytes in host
    // order.
    std::vector<int16_t> out(m_bytes.size() / 2);
    if (!out.empty())
        std::memcpy(out.data(), m_bytes.data(), out.size() * 2);
    return out;
}
