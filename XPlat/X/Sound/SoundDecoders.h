// The four sound data formats: recognition by the first bytes ("XMP" Layer II, "TS" G.723.1 speech,
// "XIMA" IMA ADPCM, otherwise RIFF WAVE with 16-bit mono PCM at 22,050 Hz) and piece-by-piece decoding
// into a stream's decode buffer.
#pragma once
#include <cstdint>

class SoundStream;

// InitDecoders results (the mixer returns them from its open).
enum : int
{
    eDecodersOk = 0,
    eDecodersNoMemory = 4,
    eDecodersNoLayerII = 11,
};

// Builds the IMA ADPCM table and the resampler tables and sets up the Layer II library.
int InitDecoders();

// Layer II frame size S for a bit-rate index at 22,050 Hz (0 for indexes 0 and 15).
int LayerIIFrameSize(int bitRateIndex);

// Output samples of the sound in `data` (`size` bytes), 0 when the bytes are not a known format or any
// length they declare does not fit inside them. With a stream it also makes the sound the stream's
// current data: data pointer, data length, format record and fresh decoder state.
uint32_t GetSoundSampleCount(const uint8_t* data, uint32_t size, SoundStream* stream);

// Decodes the next piece of the stream's data at its consumed position into its decode buffer (sets the
// available count; read index is left to the caller) and returns the bytes used: at least 1 when
// bytesLeft > 0, never more than bytesLeft.
uint32_t DecodePiece(SoundStream& stream, uint32_t bytesLeft);
