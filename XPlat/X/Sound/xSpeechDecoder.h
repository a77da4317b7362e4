// G.723.1 speech frame decoder (8000 Hz, 240 samples per frame), one per stream. Its Linux half wraps
// the libavcodec decoder.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstddef>
#include <cstdint>

constexpr int cSpeechFrameSamples = 240;

class xSpeechDecoder : public xObject
{
public:
    // A new decoder in its initial state, or null when the library has none.
    static xSpeechDecoder* Create();
    ~xSpeechDecoder();
    xSpeechDecoder(const xSpeechDecoder&) = delete;
    xSpeechDecoder& operator=(const xSpeechDecoder&) = delete;

    // Returns to the state right after initialisation.
    bool Reset();
    // Decodes one frame of `size` bytes (24, 20, 4 or 1 by its type) into out[240]; false on error.
    bool DecodeFrame(const uint8_t* frame, size_t size, int16_t* out);

private:
    xSpeechDecoder() = default;
    struct Impl;
    Impl* m_impl = nullptr;
};
