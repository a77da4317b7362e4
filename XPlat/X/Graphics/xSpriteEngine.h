// The sprite engine: owns the show's drawing area and redraws only what changed. Each frame works out the
// dirty rectangles, restores the background under them in the compose canvas, redraws the affected
// sprites in depth order and copies only the dirty rectangles to the screen canvas.
#pragma once
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/xMemory.h"

class xCanvas;
class xSpriteArt;
class WinScreenCanvas;
class WinStretchCanvas;

enum : uint8_t
{
    eAgeUnborn = 0,
    eAgeBorn = 1,
    eAgeAlive = 2,
    eAgeDying = 3,
    eAgeBornDying = 4,
};

enum : uint8_t
{
    eDrawHidden = 0,
    eDrawDone = 1,
    eDrawDiff = 2,
    eDrawFull = 3,
    eDrawStamp = 4,
};

struct xSpriteRecord
{
    uint8_t age = eAgeUnborn;
    uint8_t drawState = eDrawHidden;
    int16_t frame = 0;
    int16_t depth = 0;
    uint16_t flags = 0;
    int32_t param = 0;
    xSpriteArt* artStrip = nullptr;
    xRect placement;
    xRectList covered{12};
};

class xSpriteEngine : public xObject
{
public:
    static constexpr int cMaxNumSprites = 100;

    xSpriteEngine();
    virtual ~xSpriteEngine();
    xSpriteEngine(const xSpriteEngine&) = delete;
    xSpriteEngine& operator=(const xSpriteEngine&) = delete;

    // An empty place means the whole screen canvas.
    void Init(WinScreenCanvas* screen, const xRect& place);

    virtual void SetSolidBackground(const xColor& color);
    virtual void CaptureBackground();
    virtual void Update();
    // The steps of Update, in order.
    virtual void UpdateCollect();
    virtual void UpdateErase();
    virtual void UpdateRestore();
    virtual void UpdateNewAreas();
    virtual void UpdateOverlaps();
    virtual void UpdateOrder();
    virtual void UpdateDraw();
    virtual void UpdateCollectClip();
    virtual void UpdatePresent();
    virtual void UpdateClearDirty();
    virtual void UpdateEndFrame();

    // Returns the new index, or -1 after raising code 1 when 100 sprites live.
    int16_t AddSprite(xSpriteArt* art, int16_t frame, const xRect& placement, int16_t depth, uint16_t flags,
                      int32_t param);
    // Index -1 applies to every sprite that is not unborn.
    void RemoveSprite(int16_t i);
    void KillSprite(int16_t i);
    void ShowSprite(int16_t i, int16_t show);
    void InvalidateSprite(int16_t i, int16_t on);
    void MarkSpriteChanged(int16_t i);
    int16_t StampSpriteNextFrame(int16_t i);
    void StampSprite(int16_t i);
    void SetSpriteArt(int16_t i, xSpriteArt* art);
    void SetSpriteFrame(int16_t i, int16_t frame);
    void SetSpriteRect(int16_t i, const xRect& placement);
    void SetSpriteFrameAndRect(int16_t i, int16_t frame, const xRect& placement);
    void SetSpriteDepth(int16_t i, int16_t depth);
    void SetSpriteFlags(int16_t i, uint16_t flags);
    void SetSpriteParam(int16_t i, int32_t param);

    bool IsArtInUse(const xSpriteArt* art) const;
    bool IsUsingSolidBackground() const { return m_solid; }
    void InvalidateAll();
    // Adds areas to redraw at the next frame (a wipe's frames).
    void AddDirty(const xRectList& rects);
    void BeginCollecting();
    void EndCollecting() { m_collecting = false; }

    WinStretchCanvas* GetComposeCanvas() const { return m_compose; }
    WinStretchCanvas* GetBackgroundCanvas() const { return m_background; }
    const xRect& GetWorld() const { return m_world; }
    const xRect& GetScreenPlace() const { return m_screenPlace; }
    int GetNumSprites() const { return m_numSprites; }
    int GetNumUsedSprites() const { return m_numUsedSprites; }
    const xSpriteRecord& GetSprite(int i) const { return m_sprites[i]; }
    // The records as the last frame left them (what is on screen).
    int GetPreviousCount() const { return m_previousCount; }
    const xSpriteRecord& GetPreviousSprite(int i) const { return m_previous[i]; }
    const xRectList& GetDirtyList() const { return m_dirty; }
    // The areas (engine coordinates) the last Update copied to the screen.
    const xRectList& GetPresented() const { return m_presented; }

private:
    // Reports a bad index (and, with live, a free record) and says whether the operation may go on.
    bool CheckIndex(int i) const;
    bool CheckLive(int i) const;
    void FreeRecord(int i);
    void CoverWith(xSpriteRecord& s, bool diff, const xSpriteRecord* other);

    WinScreenCanvas* m_screen = nullptr;
    WinStretchCanvas* m_compose = nullptr;
    WinStretchCanvas* m_background = nullptr;
    xSpriteRecord m_sprites[cMaxNumSprites];
    xSpriteRecord m_previous[cMaxNumSprites];
    int16_t m_numSprites = 0;
    int16_t m_previousCount = 0;
    int16_t m_numUsedSprites = 0;
    int16_t m_order[cMaxNumSprites] = {};
    int64_t m_keys[cMaxNumSprites] = {};
    xRectList m_dirty;
    xRectList m_presented;
    xRectList m_collected;
    xRectList m_scratch;
    xRect m_world;
    xRect m_screenPlace;
    bool m_collecting = false;
    bool m_solid = false;
    xColor m_solidColor;
};
