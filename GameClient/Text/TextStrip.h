// All variable text of the show: 266 slots (a box id, font, candidate sizes, alignment, spacing, line
// limit, capacity, stretch buffer and four colours) drawn by the art through external Offset4 parts. The
// cel number of such a part names a box (n - n mod 10) and a mode (n mod 10): draw, draw in italic, draw
// into the slot's stretch buffer, stretch that buffer into the part, or select a colour. The strip also
// installs the program's font files.
#pragma once
#include "XPlat/X/Graphics/xSpriteArt.h"
#include "XPlat/X/xMemory.h"
#include <string>
#include <vector>

class WinCanvas;
class WinStretchCanvas;

constexpr int cNumTextSlots = 266;
constexpr int eNumStretchBuffers = 8;
constexpr int cMaxFonts = 10;
constexpr char cTextCursorMark = 0x7F;

struct TextSlot
{
    int16_t boxId = 0;
    int16_t font = 2;
    int16_t sizes[4] = {12, 11, 10, 9};
    int16_t alignment = 0;
    int16_t spacing = 80;
    int16_t maxLines = 1;
    int16_t characters = 100;
    int16_t buffer = 0;
    xColor colors[4] = {{255, 255, 0, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {128, 128, 128, 0}};
    bool dirty = false;
    int16_t currentSize = 0;
    bool italic = false;
    bool editSlot = false; // its owner edits it: the first 0x7F is the cursor
    std::string text;
    std::vector<std::string> lines; // the layout
    int markLine = -1;              // line and column of the cursor in the layout
    int markColumn = 0;
    xColor currentColor;
    xRect placement;
    xRect layoutRect;
    xRect drawnRect = {32000, 32000, -32000, -32000};
};

class TextStrip : public xSpriteArt, public xObject
{
public:
    TextStrip() = default;
    ~TextStrip() override;
    TextStrip(const TextStrip&) = delete;
    TextStrip& operator=(const TextStrip&) = delete;

    void Release() override;
    void Draw(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param) override;
    void DrawClipped(xCanvas* canvas, const xRect& placement, int16_t frame, uint16_t flags, int32_t param,
                     const xRectList& dirty) override;
    void GetRects(xRectList& out, const xRect& placement, int16_t frame, uint16_t flags,
                  int32_t param) override;
    void GetDiffRects(xRectList& out, const xRect& placementA, int16_t frameA, uint16_t flagsA,
                      int32_t paramA, const xRect& placementB, int16_t frameB, uint16_t flagsB,
                      int32_t paramB) override;

    // Creates the slots from the built-in table and the stretch canvas beside the compose canvas mix.
    virtual void Load(WinStretchCanvas* mix);

    int AddSlot(int16_t boxId);
    int FindSlot(int16_t boxId) const;
    int GetNumSlots() const { return static_cast<int>(m_slots.size()); }
    const TextSlot* GetSlot(int slot) const;
    // Installs a font file found on the search path; raises 14 when it cannot.
    void LoadFont(const char* file);
    int GetNumFonts() const { return static_cast<int>(m_fonts.size()); }

    void SetText(int slot, const char* text);
    void GetText(int slot, char* buffer, int length) const;
    void SetColorIndex(int slot, int index);
    // A slot its owner edits: its first 0x7F is drawn as the cursor bar.
    void SetEditSlot(int slot, bool edit);
    void SetFont(int slot, int16_t font);
    void SetSizes(int slot, int16_t s0, int16_t s1, int16_t s2, int16_t s3);
    void SetAlignment(int slot, int16_t alignment);
    void SetSpacing(int slot, int16_t spacing);
    void SetMaxLines(int slot, int16_t lines);
    void SetCharacters(int slot, int16_t characters);
    void SetBuffer(int slot, int16_t buffer);
    void SetColor(int slot, int index, const xColor& color);

    WinStretchCanvas* GetStretchCanvas() const { return m_stretch; }
    // Whether the sprite engine draws over a solid background (buffer indices of 8 or more allowed).
    void SetSolidBackground(bool solid) { m_solidBackground = solid; }

private:
    struct Metrics
    {
        int height = 0;
        int ascent = 0;
        int descent = 0;
        int leading = 0;
    };
    struct StretchBuffer
    {
        xRect rectPossible;
        xRect rectInUse;
        int slot = -1;
        xRect painted;
    };

    bool CheckSlot(int slot) const;
    void DrawMode(xCanvas* canvas, const xRect& placement, int16_t n, uint16_t flags, int slot);
    void DrawText(WinCanvas* target, const xRect& rect, int slot, bool italic, bool inBuffer, uint16_t flags);
    void StretchBufferInto(xCanvas* canvas, const xRect& placement, int slot, int mirror);
    bool Fit(int slot, WinCanvas* canvas, const xRect& rect, bool italic);
    Metrics GetMetrics(WinCanvas* canvas, const TextSlot& s);
    bool LayOut(int slot, WinCanvas* canvas, const xRect& rect);
    bool LayOutOnce(int slot, WinCanvas* canvas, const xRect& rect);
    void DrawLines(int slot, WinCanvas* canvas, const xRect& rect);
    void SelectFont(WinCanvas* canvas, const TextSlot& s, int16_t size);

    std::vector<TextSlot> m_slots;
    StretchBuffer m_buffers[eNumStretchBuffers];
    WinStretchCanvas* m_stretch = nullptr;
    std::vector<std::string> m_fonts;
    bool m_solidBackground = false;
};
