// An Offset4 animation strip: frames made of parts (a channel, a rectangle, a cel or a frame of a
// delegate art, an orientation and a marker), cels kept compressed and decoded on every draw. Every
// number of the resource is checked when it is loaded; a strip that fails is refused as damaged.
#pragma once
#include "XPlat/X/Graphics/xSpriteArt.h"
#include <cstddef>
#include <vector>

class xSrf;
class WinCanvas;

constexpr int cOff4MaxChannels = 48;
constexpr int cOff4MaxLineWidth = 1280;

struct xOff4Part
{
    uint16_t code = 0; // bits 0-1 orientation, 2-4 marker kind, 5 external, 8-15 channel
    xRect rect;
    uint16_t cel = 0;

    int Channel() const { return code >> 8; }
    int Orientation() const { return code & 3; }
    int Marker() const { return (code >> 2) & 7; }
    bool IsExternal() const { return (code & 0x20) != 0; }
};

struct xOff4Record
{
    bool valid = false;
    xRect bounds;
    uint16_t numParts = 0;
    xOff4Part parts[cOff4MaxChannels];
};

class xOf4Strp : public xSpriteArt
{
public:
    xOf4Strp() = default;
    xOf4Strp(const xOf4Strp&) = delete;
    xOf4Strp& operator=(const xOf4Strp&) = delete;

    // Loads 'off4' id; raises 6 when it is missing or damaged (an "ERROR:" trace line says why).
    void Load(xSrf* srf, int32_t id, xSpriteArt* delegate);
    // Takes a resource image; false (with the trace line) when it is damaged.
    bool LoadImage(const void* data, size_t size, xSpriteArt* delegate);
    bool IsLoaded() const { return !m_data.empty(); }

    void Release() override;
    xRect GetFrameBounds(int16_t frame) override;
    xRect GetBounds() override;
    int16_t GetLastFrame() override { return static_cast<int16_t>(m_lastFrame); }
    bool IsFrameValid(int16_t frame) override;
    void Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param) override;
    void DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param,
                     const xRectList& dirty) override;
    void GetRects(xRectList& out, const xRect& placement, int16_t frame, uint16_t flags,
                  int32_t param) override;
    void GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                      int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                      int32_t paramB) override;

    void AddFrameRects(xRectList& list, int16_t frame, const xPoint& offset);
    xRect GetCelBounds(int cel) const;
    bool IsCelValid(int cel) const { return cel >= 1 && cel <= m_numCels; }
    int GetNumCels() const { return m_numCels; }
    // Draws cel into rect (scaled and mirrored as asked) within clip.
    void DrawPart(xCanvas* canvas, const xRect& rect, int cel, int orientation, const xRect& clip);
    // The frame's record placed with its top-left at origin, in the next of the two buffers (a record
    // with valid false and no parts for a missing frame).
    const xOff4Record& GetFrameRecord(int16_t frame, const xPoint& origin, int orientation);
    xRect GetFrameRect(int16_t frame) { return GetFrameBounds(frame); }
    int FindMarker(int16_t frame, int kind);
    void HideChannel(int channel);
    void ShowChannel(int channel);
    bool IsChannelHidden(int channel) const;

private:
    uint16_t Word(size_t byteOffset) const;
    size_t RecordOffset(int record) const; // byte offset of a 1-based record
    int RecordOfFrame(int frame) const;
    bool Validate(const char*& why);
    bool UsablePart(const xOff4Part& p) const;
    void DrawPartClipped(xCanvas* canvas, const xRect& rect, int cel, int orientation,
                         const xRectList& dirty);

    std::vector<uint8_t> m_data;
    uint32_t m_firstBlock = 0;
    int m_recordWords = 0;
    int m_lastFrame = 0;
    int m_numCels = 0;
    int m_opaqueCels = 0;
    std::vector<uint32_t> m_celStart, m_celEnd;
    std::vector<uint16_t> m_celWidth, m_celHeight;
    bool m_hidden[cOff4MaxChannels] = {};
    xSpriteArt* m_delegate = nullptr;
    xOff4Record m_records[2];
    int m_nextRecord = 0;
    bool m_boundsCached = false;
    xRect m_bounds;
};
