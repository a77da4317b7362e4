// Sound data blocks built in memory for tests: RIFF WAVE files, "XIMA" and "TS" headers.
#pragma once
#include "RiffWave.h"
#include <cstdint>
#include <string>
#include <vector>

namespace SoundBlocks
{
void PutBe32(std::vector<uint8_t>& out, uint32_t value);
void PutLe32(std::vector<uint8_t>& out, uint32_t value);
void PutLe16(std::vector<uint8_t>& out, uint16_t value);

using WaveFormat = RiffWave::Format;
// A RIFF WAVE file holding the samples (16-bit little-endian) with the given "fmt " fields.
inline std::vector<uint8_t> Wave(const std::vector<int16_t>& samples, const WaveFormat& format = WaveFormat())
{
    return RiffWave::Write(samples, format);
}
// A 22,050 Hz mono wave of `count` samples all equal to `value`.
std::vector<uint8_t> ConstantWave(int16_t value, uint32_t count);
// A sine sweep from f0 to f1 Hz over `count` samples at `rate`, peak `amplitude`.
std::vector<int16_t> SineSweep(uint32_t count, uint32_t rate, double f0, double f1, double amplitude);

// "XIMA" followed by the block count and the blocks.
std::vector<uint8_t> Xima(uint32_t declaredBlocks, const std::vector<uint8_t>& blocks);
// "TS" followed by the output sample count, the data length and the frames.
std::vector<uint8_t> Speech(uint32_t samples, const std::vector<uint8_t>& frames);

// Writes bytes to a file; reads a whole file (empty when missing).
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
} // namespace SoundBlocks
