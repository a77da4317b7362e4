// Sound format recognition and piece decoding over arbitrary resource blocks.
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/SoundStream.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = InitDecoders() == eDecodersOk;
    static SoundStream* stream = new SoundStream; // decoders kept between inputs
    if (!ready || size > 0x1000000)
        return 0;
    uint32_t samples = GetSoundSampleCount(data, static_cast<uint32_t>(size), stream);
    if (GetSoundSampleCount(data, static_cast<uint32_t>(size), nullptr) != samples)
        abort();
    if (samples == 0)
        return 0;
    if (stream->m_data < data || stream->m_data + stream->m_dataLength > data + size)
        abort();
    uint64_t produced = 0;
    while (stream->m_consumed < stream->m_dataLength)
    {
        uint32_t left = stream->m_dataLength - stream->m_consumed;
        uint32_t used = DecodePiece(*stream, left);
        if (used == 0 || used > left || stream->m_available > cDecodeBufferSamples)
            abort();
        stream->m_consumed += used;
        produced += stream->m_available;
    }
    // A sound ends exactly when its data does: the count it gives is what its data produces.
    if (produced != samples)
        abort();
    return 0;
}
