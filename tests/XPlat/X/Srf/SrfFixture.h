// Helpers for the SRF reader tests: images packed by our writer, byte patches and a checkpoint recorder.
#pragma once
#include "SrfWriter.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <string>
#include <vector>

using Bytes = SrfWriter::Bytes;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void Put32(Bytes& image, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

inline uint32_t Get32(const Bytes& image, size_t at)
{
    return (uint32_t(image[at]) << 24) | (uint32_t(image[at + 1]) << 16) | (uint32_t(image[at + 2]) << 8) |
           image[at + 3];
}

constexpr const char* cTestPath = "Srf\\Test.srf";

// AddImage inside a protected region; returns the code it raised.
inline int16_t AddImage(xSrf& srf, int16_t index, const Bytes& image, uint32_t base = 0)
{
    return xProtected([&] { srf.AddImage(index, image.data(), image.size(), cTestPath, base); });
}

// Loads a resource inside a protected region; on success copies its bytes to out and frees the block.
inline int16_t Load(xSrf& srf, xSrfType type, int32_t id, Bytes* out = nullptr, int16_t index = cSrfAllFiles)
{
    void* block = nullptr;
    int16_t code = xProtected([&] { block = srf.GetResource(type, id, index, __FILE__, __LINE__); });
    if (code == 0 && out)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(block);
        out->assign(bytes, bytes + srf.GetResourceSize(type, id));
    }
    xSrfReleaseResource(block, __FILE__, __LINE__);
    return code;
}

// Records the mixer checkpoints announced while it lives.
class CheckpointRecorder
{
public:
    CheckpointRecorder()
    {
        Calls().clear();
        xSrfSetCheckpointHook([](uint32_t ms) { Calls().push_back(ms); });
    }
    ~CheckpointRecorder() { xSrfSetCheckpointHook(nullptr); }
    static std::vector<uint32_t>& Calls()
    {
        static std::vector<uint32_t> calls;
        return calls;
    }
};

constexpr xSrfType cText = xSrfMakeType("Text");
constexpr xSrfType cOff4 = xSrfMakeType("off4");
constexpr xSrfType cMn01 = xSrfMakeType("Mn01");
constexpr xSrfType cStr = xSrfMakeType("STR ");
