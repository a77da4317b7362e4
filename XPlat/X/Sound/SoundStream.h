// A mixer channel's stream: its queue of sounds, level, the sound being decoded, its format record,
// the decode buffer and the per-format decoder state kept between pieces.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstdint>

struct SoundHeader;
class xLayerIIDecoder;
class xSpeechDecoder;

constexpr int cDecodeBufferSamples = 1160;
constexpr int cMaxQueuedSounds = 64;

// Format codes of the format record.
enum : uint16_t
{
    eSoundSilence = 0,
    eSoundPcm = 1,
    eSoundSpeech = 251, // G.723.1
    eSoundLayerII = 252,
    eSoundImaAdpcm = 254,
};

// Laid out like a WAVE format record; only the format code and the block size are used.
struct SoundFormatRecord
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint16_t sampleRate[2] = {0, 0};
    uint16_t byteRate[2] = {0, 0};
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// The speech resampler's state (8000 to 22,050 Hz), carried from frame to frame.
struct SpeechResamplerState
{
    int phase = 0; // 0-440
    int32_t last = 0;
    int32_t history[3] = {0, 0, 0}; // the last three interpolated samples, oldest first
};

class SoundStream : public xObject
{
public:
    SoundStream() = default;
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Deletes the library decoders (they are made again when a sound needs them).
    void ReleaseDecoders();

    // Channel
    int16_t m_level = 256;
    int16_t m_targetLevel = 256;
    int16_t m_rampStep = 256;
    SoundHeader* m_queue[cMaxQueuedSounds] = {};
    int16_t m_queueCount = 0;
    SoundHeader* m_current = nullptr;

    // Current sound
    const uint8_t* m_data = nullptr;
    uint32_t m_dataLength = 0;
    uint32_t m_consumed = 0;
    uint32_t m_samplesLeft = 0;
    SoundFormatRecord m_format;
    int16_t m_decodeBuffer[cDecodeBufferSamples] = {};
    uint16_t m_readIndex = 0;
    uint16_t m_available = 0;

    // Layer II: the rebuilt frame header and this stream's decoder.
    uint8_t m_layerIIHeader[4] = {0, 0, 0, 0};
    xLayerIIDecoder* m_layerII = nullptr;

    // G.723.1: resampler state and this stream's own decoder (one per stream, so two speech streams never
    // disturb each other).
    SpeechResamplerState m_resampler;
    xSpeechDecoder* m_speech = nullptr;
};
