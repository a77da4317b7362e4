// Canonical RIFF WAVE files: written from 16-bit samples, and read back with a check that the layout is
// exactly "RIFF", size, "WAVE", "fmt " 16 and "data" with every size true.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The "fmt " fields of a PCM wave file.
struct RiffWaveFormat
{
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t blockAlign = 2;
    uint16_t bits = 16;
};

class RiffWave
{
public:
    using Format = RiffWaveFormat;
    // The size espeak-ng and other streaming writers leave in both size fields when they cannot seek back.
    static constexpr uint32_t cStreamedSize = 0x7FFFF000;
    static constexpr size_t cHeaderSize = 44;

    // A RIFF WAVE file holding the samples (16-bit little-endian) with the given "fmt " fields.
    static std::vector<uint8_t> Write(const std::vector<int16_t>& samples, const Format& format = Format());

    // Little-endian fields as wave files store them.
    static void PutLe32(std::vector<uint8_t>& out, uint32_t value);
    static void PutLe16(std::vector<uint8_t>& out, uint16_t value);

    // Reads a file in the canonical layout, 22,050 Hz 16-bit mono PCM, whose sizes match its length; false
    // with the first fault in `fault` otherwise.
    static bool ReadCanonical(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples,
                              std::string& fault);
    // The samples of a streamed file (placeholder sizes allowed: the data runs to the end of the bytes),
    // which must still be 22,050 Hz 16-bit mono PCM; false with the fault otherwise.
    static bool ReadStreamed(const uint8_t* bytes, size_t size, std::vector<int16_t>& samples,
                             std::string& fault);
};
