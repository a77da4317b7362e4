// Test sound blocks built in memory.
#include "SoundBlocks.h"
#include <cmath>
#include <fstream>
#include <iterator>

namespace SoundBlocks
{
// Most significant byte first: 0x01020304 appends 01 02 03 04.
void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) { RiffWave::PutLe32(out, v); }
void PutLe16(std::vector<uint8_t>& out, uint16_t v) { RiffWave::PutLe16(out, v); }

std::vector<uint8_t> ConstantWave(int16_t value, uint32_t count)
{
    // The format is WaveFormat()'s defaults; only the samples are chosen here.
    return Wave(std::vector<int16_t>(count, value));
}

std::vector<int16_t> SineSweep(uint32_t count, uint32_t rate, double f0, double f1, double amplitude)
{
    std::vector<int16_t> out(count);
    double phase = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Frequency moves linearly from f0 and stops just short of f1 since i/count stays below 1;
        // e.g. count 100, f0 100, f1 200 puts sample 50 at 150 Hz.
        double f = f0 + (f1 - f0) * i / count;
        // Phase is accumulated rather than computed from i, so the changing frequency never makes
        // the wave jump.
        phase += 2 * M_PI * f / rate;
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
    }
    return out;
}

std::vector<uint8_t> Xima(uint32_t declaredBlocks, const std::vector<uint8_t>& blocks)
{
    std::vector<uint8_t> out = {'X', 'I', 'M', 'A'};
    // The declared count is written apart from the blocks, so a test can declare more or fewer
    // blocks than it supplies.
    PutBe32(out, declaredBlocks);
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

std::vector<uint8_t> Speech(uint32_t samples, const std::vector<uint8_t>& frames)
{
    std::vector<uint8_t> out = {'T', 'S'};
    // Both counts are big-endian: the sample count, then the byte length of the frames that
    // follow.
    PutBe32(out, samples);
    PutBe32(out, static_cast<uint32_t>(frames.size()));
    out.insert(out.end(), frames.begin(), frames.end());
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write: false when the file could not be opened or written.
    return static_cast<bool>(f);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A missing file leaves the stream failed, which yields no characters and so an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
} // namespace SoundBlocks
