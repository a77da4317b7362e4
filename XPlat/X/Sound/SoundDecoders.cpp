// Sound format recognition and piece decoding. Layer II and G.723.1 frames go whole to the library
// decoders; a frame they cannot decode becomes silence.
#include "XPlat/X/Sound/SoundDecoders.h"
#include "XPlat/X/Sound/ImaAdpcm.h"
#include "XPlat/X/Sound/SoundStream.h"
#include "XPlat/X/Sound/SpeechResampler.h"
#include "XPlat/X/Sound/xLayerIIDecoder.h"
#include "XPlat/X/Sound/xSpeechDecoder.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t cPcmPieceBytes = cDecodeBufferSamples * 2; // 2320
constexpr uint32_t cXmpDataOffset = 8;
constexpr uint32_t cTsDataOffset = 10;
constexpr uint32_t cXimaDataOffset = 8;
constexpr uint32_t cRiffFirstChunk = 12;

// Bytes a speech frame occupies in the data, and bytes the decoder is given, by frame type.
constexpr uint32_t cSpeechStep[4] = {24, 24, 4, 1};
constexpr uint32_t cSpeechFrameBytes[4] = {24, 20, 4, 1};

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t LittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t LittleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A declared region [offset, offset + length) fits inside a block of `size` bytes.
bool Fits(uint64_t offset, uint64_t length, uint32_t size) { return offset + length <= size; }

void ResetStreamData(SoundStream& s, const uint8_t* data, uint32_t length, uint16_t formatTag, uint16_t block)
{
    s.m_data = data;
    s.m_dataLength = length;
    s.m_format = SoundFormatRecord();
    s.m_format.formatTag = formatTag;
    s.m_format.blockAlign = block;
}

uint32_t RecogniseLayerII(const uint8_t* data, uint32_t size, SoundStream* stream)
{
    if (size < cXmpDataOffset)
        return 0;
    uint8_t byte3 = data[3];
    // Only a zero in bits 2-3 of the fourth byte is accepted. The top four bits are the bit-rate
    // index, and indexes 0 and 15 give size 0, which rejects the file.
    int frameSize = ((byte3 >> 2) & 3) == 0 ? LayerIIFrameSize(byte3 >> 4) : 0;
    if (frameSize == 0)
    {
        xTrace("Bogus MP2 file");
        return 0;
    }
    uint32_t samples = BigEndian32(data + 4);
    uint64_t frames = (uint64_t(samples) + cLayerIIFrameSamples - 1) / cLayerIIFrameSamples;
    // Each stored frame is S − 3 bytes. With S = 417 and 5 frames, 2070 data bytes must fit after
    // the 8-byte header.
    uint64_t length = uint64_t(frameSize - 3) * frames;
    // Fits adds in 64 bits, so a huge declared sample count cannot wrap the length into range.
    if (samples == 0 || !Fits(cXmpDataOffset, length, size))
        return 0;
    if (stream)
    {
        // The stream is touched only after every check passes, so a rejected file leaves the
        // stream as it was.
        ResetStreamData(*stream, data + cXmpDataOffset, static_cast<uint32_t>(length), eSoundLayerII,
                        static_cast<uint16_t>(frameSize - 3));
        const uint8_t header[4] = {0xFF, 0xF5, byte3, 0xC8};
        std::memcpy(stream->m_layerIIHeader, header, 4);
        // The decoder object is kept across sounds and only reset. If creation fails it stays
        // null, and DecodeLayerII then gives silence.
        if (!stream->m_layerII)
            stream->m_layerII = xLayerIIDecoder::Create();
        if (stream->m_layerII)
            stream->m_layerII->Reset();
    }
    return samples;
}

// Samples the speech frames in `length` bytes give: each whole frame is 240 samples at 8000 Hz, and
// the resampler, starting at phase 0, makes ceil(441 n / 160) samples of n.
uint64_t SpeechSamplesInData(const uint8_t* frames, uint32_t length)
{
    uint64_t count = 0;
    for (uint32_t pos = 0; pos < length;)
    {
        // The low two bits of a frame's first byte pick its type and so its step. A frame cut
        // short by the end of the data is not counted.
        uint32_t step = cSpeechStep[frames[pos] & 3];
        if (step > length - pos)
            break;
        ++count;
        pos += step;
    }
    // Worked through for n = 3 frames: (1323 × 3 + 1) / 2 = 1985, which is ceil(441 × 240 × 3 /
    // 160) = ceil(1984.5). The doubled constant keeps the half sample exact in integers.
    return (uint64_t(2 * 441 * cSpeechFrameSamples / 160) * count + 1) / 2;
}

uint32_t RecogniseSpeech(const uint8_t* data, uint32_t size, SoundStream* stream)
{
    if (size < cTsDataOffset)
        return 0;
    // Big-endian sample count at bytes 2-5 and data length at bytes 6-9, so the data starts at
    // byte 10.
    uint32_t samples = BigEndian32(data + 2);
    uint32_t length = BigEndian32(data + 6);
    if (samples == 0 || !Fits(cTsDataOffset, length, size))
        return 0;
    // A sound ends when its data does: a declared count beyond what the frames give is cut to it.
    samples =
        static_cast<uint32_t>(std::min<uint64_t>(samples, SpeechSamplesInData(data + cTsDataOffset, length)));
    if (samples == 0)
        return 0;
    if (stream)
    {
        ResetStreamData(*stream, data + cTsDataOffset, length, eSoundSpeech, 0);
        // Resetting the resampler puts its phase back to 0, which SpeechSamplesInData assumes.
        stream->m_resampler = SpeechResamplerState();
        if (!stream->m_speech)
            stream->m_speech = xSpeechDecoder::Create();
        else if (!stream->m_speech->Reset())
        {
            // The stream owns the decoder. A decoder that cannot reset is deleted, and the null
            // pointer makes DecodeSpeech output silence instead.
            delete stream->m_speech;
            stream->m_speech = nullptr;
        }
    }
    return samples;
}

uint32_t RecogniseIma(const uint8_t* data, uint32_t size, SoundStream* stream)
{
    if (size < cXimaDataOffset)
        return 0;
    uint64_t blocks = BigEndian32(data + 4);
    // Computed in 64 bits, so a large block count fails the Fits check rather than overflowing.
    uint64_t length = blocks * cImaBlockBytes;
    if (blocks == 0 || !Fits(cXimaDataOffset, length, size))
        return 0;
    uint64_t samples = blocks * cImaBlockSamples; // fits: blocks < size / 34
    if (stream)
        ResetStreamData(*stream, data + cXimaDataOffset, static_cast<uint32_t>(length), eSoundImaAdpcm,
                        cImaBlockBytes);
    return static_cast<uint32_t>(samples);
}

// Finds a chunk from `pos` on; the walk always advances and ends at `limit` or the block's end.
bool FindChunk(const uint8_t* data, uint32_t size, uint32_t limit, uint64_t pos, const char* id,
               uint32_t& chunkPos, uint32_t& chunkSize)
{
    // The pos + 8 check keeps the id and size reads inside the block. Because pos is 64-bit,
    // adding any 32-bit chunk size cannot wrap back.
    while (pos < limit && pos + 8 <= size)
    {
        uint32_t csize = LittleEndian32(data + pos + 4);
        if (std::memcmp(data + pos, id, 4) == 0)
        {
            chunkPos = static_cast<uint32_t>(pos);
            chunkSize = csize;
            return true;
        }
        pos += 8 + uint64_t(csize);
    }
    return false;
}

uint32_t RecogniseWave(const uint8_t* data, uint32_t size, SoundStream* stream)
{
    if (size < cRiffFirstChunk)
        return 0;
    // The RIFF size field bounds where chunk headers may start, independently of the block size.
    uint32_t limit = LittleEndian32(data + 4);
    uint32_t fmtPos = 0, fmtSize = 0;
    if (!FindChunk(data, size, limit, cRiffFirstChunk, "fmt ", fmtPos, fmtSize))
        return 0;
    if (fmtSize < 16 || !Fits(fmtPos + 8, fmtSize, size))
        return 0;
    const uint8_t* fmt = data + fmtPos + 8;
    // Each field is compared on its low byte only.
    if (fmt[0] != 1 || fmt[2] != 1 || fmt[4] != (22050 & 0xFF) || fmt[12] != 2)
        return 0;
    uint32_t dataPos = 0, dataSize = 0;
    // The search starts at the fmt chunk itself. Its id differs, so the walk steps past it to the
    // chunks that follow.
    if (!FindChunk(data, size, limit, fmtPos, "data", dataPos, dataSize))
        return 0;
    if (!Fits(dataPos + 8, dataSize, size))
        return 0;
    // An odd trailing byte is dropped: a 1001-byte chunk gives 500 samples and a 1000-byte data
    // length.
    uint32_t samples = dataSize / 2;
    if (stream)
    {
        ResetStreamData(*stream, data + dataPos + 8, samples * 2, eSoundPcm, 2);
        // The whole record is then filled from the eight little-endian words of the fmt chunk. The
        // 32-bit rates are kept as low and high halves.
        SoundFormatRecord& r = stream->m_format;
        uint16_t words[8];
        for (int i = 0; i < 8; ++i)
            words[i] = LittleEndian16(fmt + 2 * i);
        r.formatTag = words[0];
        r.channels = words[1];
        r.sampleRate[0] = words[2];
        r.sampleRate[1] = words[3];
        r.byteRate[0] = words[4];
        r.byteRate[1] = words[5];
        r.blockAlign = words[6];
        r.bitsPerSample = words[7];
    }
    return samples;
}

uint16_t LimitToSamplesLeft(SoundStream& s, uint32_t produced)
{
    // Caps a piece at what the sound still owes. With 300 samples left and a piece of 505, 300 are
    // kept and the count reaches 0.
    uint32_t n = std::min(produced, s.m_samplesLeft);
    s.m_samplesLeft -= n;
    return static_cast<uint16_t>(n);
}

uint32_t DecodeLayerII(SoundStream& s, const uint8_t* p, uint32_t bytesLeft)
{
    uint32_t stored = s.m_format.blockAlign;
    s.m_available = 0;
    // A tail shorter than one stored frame is consumed whole with no samples, so the caller
    // reaches the end of the data.
    if (stored == 0 || bytesLeft < stored)
        return bytesLeft;
    // The rebuilt header declares S bytes, or S + 1 with its padding bit; the stored frame is S - 3 bytes
    // (the padded length without the header), so the library gets exactly the declared length.
    uint8_t frame[4 + 1044];
    int frameSize = LayerIIFrameSize(s.m_layerIIHeader[2] >> 4);
    uint32_t declared = static_cast<uint32_t>(frameSize) + ((s.m_layerIIHeader[2] >> 1) & 1);
    // Copies at most the declared length less the 4-byte header. The frame buffer holds 4 + 1044
    // bytes.
    uint32_t body = std::min(stored, declared - 4);
    std::memcpy(frame, s.m_layerIIHeader, 4);
    std::memcpy(frame + 4, p, body);
    int16_t* out = s.m_decodeBuffer;
    if (!s.m_layerII || !s.m_layerII->DecodeFrame(frame, 4 + body, out))
        std::fill(out, out + cLayerIIFrameSamples, 0);
    s.m_available = LimitToSamplesLeft(s, cLayerIIFrameSamples);
    // Always advances by the stored frame size, even when fewer bytes were given to the decoder.
    return stored;
}

uint32_t DecodeSpeech(SoundStream& s, const uint8_t* p, uint32_t bytesLeft)
{
    s.m_available = 0;
    int type = p[0] & 3;
    uint32_t step = cSpeechStep[type];
    // A partial final frame is consumed without output.
    if (bytesLeft < step)
        return bytesLeft;
    int16_t decoded[cSpeechFrameSamples];
    if (!s.m_speech || !s.m_speech->DecodeFrame(p, cSpeechFrameBytes[type], decoded))
        std::fill(decoded, decoded + cSpeechFrameSamples, 0);
    int16_t out[cResamplerMaxOutput];
    // The resampler phase carries over in the stream from frame to frame, so the output length per
    // frame varies by one sample.
    int n = SpeechResampler::Resample(s.m_resampler, decoded, cSpeechFrameSamples, out, cResamplerMaxOutput);
    uint16_t kept = LimitToSamplesLeft(s, static_cast<uint32_t>(n));
    std::copy(out, out + kept, s.m_decodeBuffer);
    s.m_available = kept;
    return step;
}
} // namespace

int LayerIIFrameSize(int bitRateIndex)
{
    static const int cKbits[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    if (bitRateIndex < 0 || bitRateIndex > 15)
        return 0;
    // Index 8 (64 kbit/s) gives 144000 × 64 / 22050 = 417 after integer truncation.
    return 144000 * cKbits[bitRateIndex] / 22050;
}

int InitDecoders()
{
    ImaAdpcm::BuildTable();
    // Failure to build the table is reported as no memory before the Layer II library is touched.
    if (!ImaAdpcm::TableReady())
        return eDecodersNoMemory;
    if (!xLayerIIDecoder::Init())
        return eDecodersNoLayerII;
    SpeechResampler::BuildTables();
    return eDecodersOk;
}

uint32_t GetSoundSampleCount(const uint8_t* data, uint32_t size, SoundStream* stream)
{
    if (!data)
        return 0;
    uint32_t samples = 0;
    // The signatures are tested longest-prefix-independent in this order. Anything unmatched is
    // tried as RIFF WAVE, which rejects it unless its chunks check out.
    if (size >= 3 && std::memcmp(data, "XMP", 3) == 0)
        samples = RecogniseLayerII(data, size, stream);
    else if (size >= 2 && std::memcmp(data, "TS", 2) == 0)
        samples = RecogniseSpeech(data, size, stream);
    else if (size >= 4 && std::memcmp(data, "XIMA", 4) == 0)
        samples = RecogniseIma(data, size, stream);
    else
        samples = RecogniseWave(data, size, stream);
    // The position fields are reset only on success. A zero result leaves any stream unchanged.
    if (stream && samples)
    {
        stream->m_consumed = 0;
        stream->m_samplesLeft = samples;
        stream->m_readIndex = 0;
        stream->m_available = 0;
    }
    return samples;
}

uint32_t DecodePiece(SoundStream& s, uint32_t bytesLeft)
{
    s.m_available = 0;
    if (bytesLeft == 0)
        return 0;
    const uint8_t* p = s.m_data ? s.m_data + s.m_consumed : nullptr;
    switch (s.m_format.formatTag)
    {
    case eSoundImaAdpcm:
        // As with the other block formats, a short tail is consumed whole and gives no samples.
        if (bytesLeft < cImaBlockBytes)
            return bytesLeft;
        ImaAdpcm::DecodeBlock(p, s.m_decodeBuffer);
        s.m_available = LimitToSamplesLeft(s, cImaBlockSamples);
        return cImaBlockBytes;
    case eSoundPcm: {
        // A piece is at most 2320 bytes, or 1160 samples. With 3 bytes left, 3 are used and 1
        // sample is produced, so progress is always made.
        uint32_t used = std::min(bytesLeft, cPcmPieceBytes);
        uint32_t n = used / 2;
        for (uint32_t i = 0; i < n; ++i)
            s.m_decodeBuffer[i] = static_cast<int16_t>(LittleEndian16(p + 2 * i));
        s.m_available = LimitToSamplesLeft(s, n);
        return used;
    }
    case eSoundLayerII:
        return DecodeLayerII(s, p, bytesLeft);
    case eSoundSpeech:
        return DecodeSpeech(s, p, bytesLeft);
    // Silence follows the PCM sizing but writes zeros without reading the data.
    case eSoundSilence: {
        uint32_t used = std::min(bytesLeft, cPcmPieceBytes);
        uint32_t n = used / 2;
        std::fill(s.m_decodeBuffer, s.m_decodeBuffer + n, 0);
        s.m_available = LimitToSamplesLeft(s, n);
        return used;
    }
    default:
        // An unknown format tag consumes everything that is left and produces nothing, which ends
        // the sound.
        return bytesLeft;
    }
}
