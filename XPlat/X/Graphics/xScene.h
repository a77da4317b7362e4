// The scene player: up to 100 scenes, each a sprite that plays a queue of segments (runs of frames of
// an Offset4 strip, or blank pauses) at a frame rate, repeated, looped, paused by markers, stamped into
// the background, or played as wipes. Run is called once per main-loop pass.
#pragma once
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include "XPlat/X/xMemory.h"
#include <cstdint>

class xOf4Strp;
class xSpriteEngine;

constexpr int cMaxNumScenes = 100;
constexpr int cMaxNumSegments = 200;
constexpr int16_t cAnyScene = -2;

enum : uint16_t
{
    eSegRepeatMask = 0x07FF,
    eSegWipe = 0x0800,
    eSegBackwards = 0x1000,
    eSegLoopStart = 0x2000,
    eSegPauseAtEnd = 0x4000,
    eSegStampAtEnd = 0x8000,
};

struct xSceneSegment
{
    xOf4Strp* art = nullptr;
    int32_t param = 0;
    xPoint offset;
    int16_t next = -1;
    int16_t first = 0;
    int16_t last = 0;
    int16_t depth = 0;
    uint16_t period = 0;
    uint16_t flags = 0;
};

struct xSceneRecord
{
    uint32_t elapsed = 0;
    int16_t frame = 0;
    int16_t current = -1;
    int16_t queue = -1;
    int16_t loopStart = -1;
    int16_t loopEnd = -1;
    int16_t sprite = -1;
    int16_t hold = 0;
    int16_t state = 0; // 0 free, 1 in use, 2 reserved
};

class xScene : public xObject
{
public:
    xScene() = default;
    xScene(const xScene&) = delete;
    xScene& operator=(const xScene&) = delete;

    virtual void Init(xSpriteEngine* sprites, const xRect& place);
    virtual ~xScene();
    virtual int16_t ReserveScene(int16_t scene);
    virtual void FreeScene(int16_t scene);
    virtual bool IsSceneUsed(int16_t scene) const;
    virtual void SetSceneDepth(int16_t scene, int16_t depth);
    virtual void MoveScene(int16_t scene, int16_t dx, int16_t dy);
    // flags: repetitions (bits 0-10) and the eSeg bits; rate in hundredths of a frame per second.
    virtual int16_t AddSegment(int16_t scene, xOf4Strp* art, int16_t first, uint16_t flags, int16_t depth,
                               uint16_t rate, int32_t param, const xPoint& offset);
    virtual void SetHold(int16_t scene, int16_t n);
    virtual void Resume(int16_t scene) { SetHold(scene, 0); }
    virtual int16_t GetHold(int16_t scene) const;
    virtual bool IsSceneWaiting(int16_t scene) const;
    virtual void PauseAll() { m_paused = true; }
    virtual void ResumeAll() { m_paused = false; }
    virtual void StopScene(int16_t scene);
    virtual void JumpToEnd(int16_t scene);
    virtual int Advance(int16_t scene, int n);
    virtual void CancelLoop(int16_t scene);
    virtual int16_t GetSceneSprite(int16_t scene) const;
    virtual bool IsSceneDone(int16_t scene) const;
    virtual int16_t GetFrame(int16_t scene) const;
    virtual int FramesLeft(int16_t scene) const;
    virtual void Run();
    // True while a scene would change in a later Run (it steps, counts a hold down or ends); false when
    // every scene is free, held for good, or paused.
    bool ChangesWithTime() const;
    virtual bool IsArtUsed(const xOf4Strp* art) const;
    virtual int CheckMarkers(int16_t scene);
    virtual int16_t NewScene(int16_t scene);
    virtual void DestroyScene(int16_t scene);
    virtual int16_t AllocSegment();
    virtual void FreeSegment(int16_t seg);
    virtual void FreeSegmentChain(int16_t from, int16_t until);

    int GetNumScenes() const { return m_numScenes; }
    int GetNumSegments() const { return m_numSegments; }
    const xSceneRecord& GetSceneRecord(int scene) const { return m_scenes[scene]; }

private:
    static bool ValidScene(int scene) { return scene >= 0 && scene < cMaxNumScenes; }
    bool InUse(int scene) const { return ValidScene(scene) && m_scenes[scene].state != 0; }
    static int Repeats(const xSceneSegment& s) { return s.flags & eSegRepeatMask; }
    void MoveOn(xSceneRecord& sc);
    void UpdateSprite(xSceneRecord& sc);
    void FreeChains(xSceneRecord& sc);

    xSceneRecord m_scenes[cMaxNumScenes];
    int16_t m_numScenes = 0;
    int16_t m_sceneHigh = 0;
    xSceneSegment m_segments[cMaxNumSegments];
    int16_t m_numSegments = 0;
    int16_t m_segmentHigh = 0;
    xSpriteEngine* m_sprites = nullptr;
    xRect m_place;
    uint32_t m_lastTime = 0;
    bool m_paused = false;
};
