// One sound in the mixer's header table: its bytes, length, loop count, progress and completion.
#pragma once
#include <cstdint>

struct SoundHeader
{
    const uint8_t* m_data = nullptr; // the sound's bytes (the resource block), or null for silence
    uint32_t m_dataSize = 0;         // bytes in m_data; every length the data declares must fit inside
    uint32_t m_sampleCount = 0;      // output samples at 22,050 Hz
    uint16_t m_progress = 0;         // 0 before the sound is heard, then rising to m_progressScale
    uint16_t m_progressScale = 0;
    int16_t m_done = 0;
    uint16_t m_loopsLeft = 0;
    uint32_t m_startTime = 0; // estimated moment the current play becomes audible
    uint32_t m_endTime = 0;   // start - 1 while unknown; both 0 until started
    int16_t m_justStarted = 0;
    uint8_t* m_resource = nullptr; // block loaded from the resource file, owned by the header
    uint32_t m_resourceSize = 0;
    uint8_t itsIsUsed = 0;
    uint8_t m_loaded = 0;
    uint8_t m_purgeMode = 0; // once done: 0 nothing more, 1 release the data, 2 free the header
    uint8_t m_queued = 0;
    uint32_t m_type = 0; // four-character resource type, for diagnostics
    int32_t m_id = 0;
};

enum : uint8_t
{
    ePurgeNothing = 0,
    ePurgeReleaseData = 1,
    ePurgeFreeHeader = 2,
};
