// MPEG audio Layer II frame decoder (22,050 Hz mono, 16-bit), one per stream. Its Linux half wraps
// libmpg123 in feed mode.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstddef>
#include <cstdint>

constexpr int cLayerIIFrameSamples = 1152;

class xLayerIIDecoder : public xObject
{
public:
    // Process-wide set-up of the library; false when it cannot be used.
    static bool Init();
    // A new decoder, or null when the library cannot make one.
    static xLayerIIDecoder* Create();
    ~xLayerIIDecoder();
    xLayerIIDecoder(const xLayerIIDecoder&) = delete;
    xLayerIIDecoder& operator=(const xLayerIIDecoder&) = delete;

    // Forgets everything of the previous sound (synthesis history included).
    void Reset();
    // Decodes one whole frame (its 4 header bytes included, exactly the length the header declares) into
    // out[1152]. Returns false on any decoder error; the decoder is then reset.
    bool DecodeFrame(const uint8_t* frame, size_t size, int16_t* out);

private:
    xLayerIIDecoder() = default;
    struct Impl;
    Impl* m_impl = nullptr;
};
