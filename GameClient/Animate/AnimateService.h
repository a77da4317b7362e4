// The show's animation: the master owns the screen canvas, the sprite engine and the text strips and runs
// one engine frame per main-loop pass; each slave (a child of its owner) plays numbered scenes of one
// Offset4 strip on up to 100 channels and tells its owner when a channel is done or waits.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include "XPlat/X/Graphics/xScene.h"
#include <cstdint>
#include <vector>

class AnimateScreenCanvas;
class TextStrip;
class WinScreenCanvas;
class xOf4Strp;
class xSpriteEngine;
class xSrf;

// What Play starts on a channel: a run of frames from first, with segment flags, depth, rate (hundredths
// of a frame per second) and offset (x or y at 32760 or more names a preset).
struct AnimatePlayRequest
{
    int16_t channel = 0;
    int16_t first = 1;
    uint16_t flags = 1;
    int16_t depth = 0;
    uint16_t rate = 1500;
    xPoint offset;
};

class AnimateService : public EventHandler
{
public:
    static constexpr int cNumPresets = 8;

    AnimateService(EventHandler* pOwner, int16_t bMaster);
    ~AnimateService() override;
    int16_t Handle(Event& event) override;
    void HandleEvents() override;
    // While its scenes play, the next pass is due at the loop's usual pace.
    bool GetOwnDueTime(uint32_t& due) const override;
    int16_t IsActive() const override;
    void Changed() override;

    // art id -1: no art yet. ownEngine: a slave plays on its own engine over bounds.
    virtual void Startup(int32_t artId, const HandlerRect& bounds, bool ownEngine);
    virtual void Load(int32_t id);
    virtual void Unload();
    virtual void LoadExt(xSrf* srf, int32_t id);
    virtual void UnloadExt();
    virtual void Play(const AnimatePlayRequest& request);
    virtual void Wait(int16_t channel, int16_t frames);
    virtual void SetHold(int16_t channel, int16_t n);
    virtual void Resume(int16_t channel);
    virtual void StopScene(int16_t channel);
    virtual void JumpToEnd(int16_t channel);
    virtual void Advance(int16_t channel, int16_t n);
    virtual void CancelLoop(int16_t channel);
    virtual int16_t GetFrame(int16_t channel);
    virtual void SetText(int slot, const char* text);
    virtual void RedrawChannel(int16_t channel);
    virtual int RunLength(int16_t frame);
    virtual xRect GetFrameBounds(int16_t frame);
    virtual xRect GetRunBounds(int16_t frame);
    virtual void Reset();
    uint32_t GetMainWindow() const;

    bool IsMasterInstance() const { return m_bMaster; }
    bool IsArtLoaded() const { return m_artLoaded != 0; }
    bool IsSimulating() const { return m_simulate != 0; }
    int32_t GetArtId() const { return m_artId; }
    bool IsChannelActive(int channel) const
    {
        return ValidChannel(channel) && m_abSceneChannelActive[channel];
    }
    xSpriteEngine* GetEngine() const { return m_pEngine; }
    xScene* GetScenePlayer() const { return m_pScene; }
    AnimateService* GetMaster() const { return m_pMaster; }
    const xPoint& GetPreset(int i) const { return m_presets[i]; }

    static AnimateService* GetMasterInstance() { return sm_pMaster; }
    static TextStrip* GetTextStrips() { return sm_pMaster ? sm_pMaster->m_pText : nullptr; }
    static WinScreenCanvas* GetScreenCanvas();
    // The eight preset offsets for a client area of width x height.
    static void ComputePresets(int width, int height, xPoint presets[cNumPresets]);

private:
    static bool ValidChannel(int channel) { return channel >= 0 && channel < cMaxNumScenes; }
    bool CheckChannel(int channel);
    bool CheckArt();
    void StartupMaster(const HandlerRect& bounds);
    void StartupSlave(int32_t artId, const HandlerRect& bounds, bool ownEngine);
    // Loads the strip from an open reader; code 6 (missing or damaged) turns on simulate.
    void LoadFrom(xSrf* srf, int32_t id);
    void ReleaseArt();
    void Simulate(const AnimatePlayRequest& request);
    xPoint ResolveOffset(const xPoint& offset) const;
    void ShowChannel(int16_t channel);
    void RunSlave();
    void Repaint(const Event& event);
    void DetachSlaves();
    // Master: what its engine just painted under a slave's own engine that shows something is painted
    // again by that engine at once, so the show never covers an ad that plays over it.
    void RepaintOwnEngines();

    static AnimateService* sm_pMaster;

    AnimateService* m_pMaster = nullptr;
    bool m_bMaster = false;
    std::vector<AnimateService*> m_slaves;
    AnimateScreenCanvas* m_pScreen = nullptr; // master
    TextStrip* m_pText = nullptr;             // master
    xSpriteEngine* m_pEngine = nullptr;       // the master's, or a slave's own
    bool m_ownEngine = false;
    xScene* m_pScene = nullptr;
    xOf4Strp* m_pArt = nullptr;
    bool m_abSceneChannelActive[cMaxNumScenes] = {};
    bool m_abWaitingReported[cMaxNumScenes] = {};
    int16_t m_artLoaded = 0;
    int16_t m_simulate = 0;
    int16_t m_external = 0;
    int32_t m_artId = -1;
    int32_t m_lockHandle = -1;
    HandlerRect m_lastScreenBounds = {0, 0, 0, 0};
    xPoint m_presets[cNumPresets];
};
