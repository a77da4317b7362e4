// RIFF WAVE writing and strict reading; see the header.
#include "RiffWave.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Assembles four bytes least significant first. The top byte is widened to uint32_t before its
// 24-bit shift so that it is never shifted into the sign bit of an int. For example, bytes 10 00
// 00 00 give 16, the "fmt " chunk size that the header check expects.
uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Formats a size word as eight uppercase hex digits, so that fault messages show the streaming
// placeholder and mismatched sizes in a form that is easy to compare.
std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// The fixed 36 bytes before the data size: magic words and the one format we write.
bool CheckFixedHeader(const uint8_t* b, size_t size, std::string& fault)
{
    // The 44-byte minimum covers every fixed field checked below, plus the data chunk's size word
    // at offset 40. Both readers fetch that word only after this check passes.
    if (size < RiffWave::cHeaderSize)
    {
        fault = "shorter than a wave header (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    {
        fault = "not a RIFF WAVE file";
        return false;
    }
    if (std::memcmp(b + 12, "fmt ", 4) != 0 || Le32(b + 16) != 16)
    {
        fault = "first chunk is not a 16-byte \"fmt \"";
        return false;
    }
    // Offsets follow the fixed layout: tag at 20, channels at 22, rate at 24, byte rate at 28,
    // block align at 32 and bits at 34.
    uint16_t tag = Le16(b + 20), channels = Le16(b + 22), align = Le16(b + 32), bits = Le16(b + 34);
    uint32_t rate = Le32(b + 24), byteRate = Le32(b + 28);
    if (tag != 1 || channels != 1 || bits != 16 || align != 2)
    {
        fault = "format " + std::to_string(tag) + ", " + std::to_string(channels) + " channel(s), " +
                std::to_string(bits) + " bits, not 16-bit mono PCM";
        return false;
    }
    // 44100 is 22050 samples a second times 2 bytes a sample. The byte rate is checked on its own,
    // in addition to the block align.
    if (rate != 22050 || byteRate != 44100)
    {
        fault = "sample rate " + std::to_string(rate) + " Hz, not 22050";
        return false;
    }
    if (std::memcmp(b + 36, "data", 4) != 0)
    {
        fault = "second chunk is not \"data\"";
        return false;
    }
    return true;
}

// The caller guarantees 2 * count bytes at data. Each pair is read little-endian and reinterpreted
// as signed, so bytes FF 7F give 32767 and bytes 00 80 give -32768.
void TakeSamples(const uint8_t* data, size_t count, std::vector<int16_t>& samples)
{
    samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(Le16(data + 2 * i));
}
} // namespace

void RiffWave::PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    // Shifts of 0, 8, 16 and 24 emit the low byte first.
    for (int s = 0; s < 32; s += 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

void RiffWave::PutLe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> RiffWave::Write(const std::vector<int16_t>& samples, const Format& f)
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    out.reserve(cHeaderSize + samples.size() * 2);
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size counts everything after this word: "WAVE" (4), the fmt chunk header (8) and
    // body (16), the data chunk header (8) and the samples. For 1000 samples that is 36 + 2000 =
    // 2036, in a 2044-byte file.
    PutLe32(out, 4 + 8 + 16 + 8 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe32(out, 16);
    PutLe16(out, f.tag);
    PutLe16(out, f.channels);
    PutLe32(out, f.rate);
    // The byte rate is derived from the rate and the block align, so the defaults give the 44100
    // that ReadCanonical demands. Channels and bits are written as given, with no check against
    // the block align.
    PutLe32(out, f.rate * f.blockAlign);
    PutLe16(out, f.blockAlign);
    PutLe16(out, f.bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe32(out, dataBytes);
    for (int16_t s : samples)
        PutLe16(out, static_cast<uint16_t>(s));
    return out;
}

bool RiffWave::ReadCanonical(const uint8_t* b, size_t size, std::vector<int16_t>& samples, std::string& fault)
{
    if (!CheckFixedHeader(b, size, fault))
        return false;
    uint32_t riffSize = Le32(b + 4), dataSize = Le32(b + 40);
    // The placeholder is tested before the size comparison, so the fault names it instead of
    // reporting a plain mismatch.
    if (riffSize == cStreamedSize || dataSize == cStreamedSize)
    {
        fault = "header sizes are the streaming placeholder " + Hex(cStreamedSize);
        return false;
    }
    // Both sizes must describe exactly this buffer. Any trailing chunk or padding after the data
    // fails here.
    if (riffSize != size - 8 || dataSize != size - cHeaderSize)
    {
        fault = "header sizes " + Hex(riffSize) + "/" + Hex(dataSize) + " do not match the file's " +
                std::to_string(size) + " bytes";
        return false;
    }
    if (dataSize % 2 != 0)
    {
        fault = "odd data size";
        return false;
    }
    TakeSamples(b + cHeaderSize, dataSize / 2, samples);
    return true;
}

bool RiffWave::ReadStreamed(const uint8_t* b, size_t size, std::vector<int16_t>& samples, std::string& fault)
{
    if (!CheckFixedHeader(b, size, fault))
        return false;
    // Halving rounds down, which drops a trailing odd byte; for example, 1045 bytes give 500
    // samples. The placeholder means reading to the end of the bytes. Any other declared size is
    // capped at what is present, and the RIFF size is not looked at.
    size_t available = (size - cHeaderSize) / 2;
    uint32_t declared = Le32(b + 40);
    size_t count = declared == cStreamedSize ? available : std::min<size_t>(available, declared / 2);
    TakeSamples(b + cHeaderSize, count, samples);
    return true;
}
