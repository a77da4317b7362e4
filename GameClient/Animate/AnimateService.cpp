// Animate service: master start-up and repaints, slaves' art, channels, events and the per-pass run.
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/AnimateScreenCanvas.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Text/TextStrip.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

// The one master: slaves attach to it when constructed, GetScreenCanvas and GetMainWindow read it,
// and the master's destructor clears it.
AnimateService* AnimateService::sm_pMaster = nullptr;

namespace
{
const char* const cNoArt = "ERROR: No art loaded.";
// Offsets with x or y at or above this are codes 32760 to 32767, which ResolveOffset maps to the
// eight screen presets.
constexpr int16_t cPresetBase = 32760;
// Scenes step by time and some count passes: while they play the loop keeps its pace of a pass every few
// milliseconds.
constexpr uint32_t cScenePassMs = 5;

// Runs body in a protected region; the program's error code is left as it was.
template <class F> int16_t Guarded(F&& body)
{
    int16_t saved = xGetErrorCode();
    int16_t code = xProtected(std::forward<F>(body));
    xSetErrorCode(saved);
    return code;
}
} // namespace

// A master registers itself as sm_pMaster and as its own m_pMaster. A slave joins the master's
// m_slaves so the master can repaint its engine and later detach it. A slave made before any
// master is reported and keeps a null m_pMaster.
AnimateService::AnimateService(EventHandler* pOwner, int16_t bMaster) : EventHandler(pOwner)
{
    if (bMaster)
    {
        SetName("AnimateServiceMASTER");
        if (sm_pMaster)
            xReportHere("ERROR: AnimateService master already instantiated.");
        sm_pMaster = this;
        m_pMaster = this;
        m_bMaster = true;
        return;
    }
    SetName("AnimateService");
    if (!pOwner)
        xReportHere("ERROR: A AnimateService slave must have a parent.");
    if (!sm_pMaster)
    {
        xReportHere("ERROR: AnimateService master not instantiated yet.");
        return;
    }
    m_pMaster = sm_pMaster;
    m_pMaster->m_slaves.push_back(this);
}

AnimateService::~AnimateService()
{
    // Art is released the way it was loaded: external art through UnloadExt, resource art through
    // Unload, which also unlocks the resource.
    if (m_artLoaded)
    {
        if (m_external)
            UnloadExt();
        else
            Unload();
    }
    delete m_pScene;
    m_pScene = nullptr;
    delete m_pArt;
    m_pArt = nullptr;
    if (m_bMaster)
    {
        // Slaves are detached before the engine is deleted, since slaves sharing it hold its
        // pointer in their scenes.
        DetachSlaves();
        if (sm_pMaster == this)
            sm_pMaster = nullptr;
        if (m_pText)
            m_pText->Release();
        delete m_pText;
        delete m_pEngine;
        delete m_pScreen;
        m_pText = nullptr;
        m_pEngine = nullptr;
        m_pScreen = nullptr;
        return;
    }
    // A slave that shares the master's engine leaves that engine to the master.
    if (m_ownEngine)
        delete m_pEngine;
    m_pEngine = nullptr;
    // Only a slave that is still attached removes itself; detached slaves have a null m_pMaster.
    if (m_pMaster && m_pMaster != this)
        std::erase(m_pMaster->m_slaves, this);
}

void AnimateService::DetachSlaves()
{
    // Slaves that outlive their master lose its engine and may only be deleted.
    for (AnimateService* pSlave : m_slaves)
    {
        pSlave->m_pMaster = nullptr;
        // Each slave's scene was set up on an engine that may be about to go, so the scene is
        // deleted. The cleared channel flags make the slave's IsActive return 0.
        delete pSlave->m_pScene;
        pSlave->m_pScene = nullptr;
        if (pSlave->m_ownEngine)
            delete pSlave->m_pEngine;
        pSlave->m_pEngine = nullptr;
        pSlave->m_ownEngine = false;
        std::fill(std::begin(pSlave->m_abSceneChannelActive), std::end(pSlave->m_abSceneChannelActive),
                  false);
    }
    m_slaves.clear();
}

// What the master's engine has just presented may cover areas drawn by slaves' own engines. Each
// such slave engine that has sprites redraws those parts.
void AnimateService::RepaintOwnEngines()
{
    const xRectList& painted = m_pEngine->GetPresented();
    if (painted.Count() == 0)
        return;
    const xRect& from = m_pEngine->GetScreenPlace();
    for (AnimateService* pSlave : m_slaves)
    {
        xSpriteEngine* pOwn = pSlave->m_ownEngine ? pSlave->m_pEngine : nullptr;
        if (!pOwn || pOwn->GetNumUsedSprites() == 0)
            continue;
        const xRect& place = pOwn->GetScreenPlace();
        xRectList under;
        for (int k = 0; k < painted.Count(); ++k)
        {
            const xRect& r = painted[k];
            // A presented rectangle is moved to window coordinates, cut to the slave's place, and
            // moved into the slave's coordinates. With the master placed at left 80, a rectangle
            // at left 10 lies at 90 on screen, and with the slave placed at 60 it lies at 30 in
            // its own coordinates.
            const xRect onScreen{static_cast<int16_t>(r.left + from.left), static_cast<int16_t>(r.top + from.top),
                                 static_cast<int16_t>(r.right + from.left),
                                 static_cast<int16_t>(r.bottom + from.top)};
            const xRect both = xRectList::Intersection(onScreen, place);
            if (both.IsEmpty())
                continue;
            under.AddRect({static_cast<int16_t>(both.left - place.left), static_cast<int16_t>(both.top - place.top),
                           static_cast<int16_t>(both.right - place.left),
                           static_cast<int16_t>(both.bottom - place.top)},
                          9000, 4);
        }
        if (under.Count() == 0)
            continue;
        pOwn->AddDirty(under);
        pOwn->Update();
    }
}

// Null until a master exists.
WinScreenCanvas* AnimateService::GetScreenCanvas() { return sm_pMaster ? sm_pMaster->m_pScreen : nullptr; }

// Presets are 70% of the margin a 640x480 show leaves in the client area. For 1024x768 the margins
// are 192 and 144, so mx is 134 and my is 100; 800x600 gives 56 and 42; a smaller area gives all
// zeros.
void AnimateService::ComputePresets(int width, int height, xPoint presets[cNumPresets])
{
    int marginX = 0, marginY = 0;
    if (width >= 1024 && height >= 768)
    {
        marginX = (1024 - 640) / 2;
        marginY = (768 - 480) / 2;
    }
    else if (width >= 800 && height >= 600)
    {
        marginX = (800 - 640) / 2;
        marginY = (600 - 480) / 2;
    }
    const int16_t mx = static_cast<int16_t>(marginX * 7 / 10);
    const int16_t my = static_cast<int16_t>(marginY * 7 / 10);
    // Entry 0 is (0,-my), 2 is (mx,0), 4 is (0,my) and 6 is (-mx,0); the odd entries are the
    // corners between them.
    const xPoint table[cNumPresets] = {{0, static_cast<int16_t>(-my)},
                                       {mx, static_cast<int16_t>(-my)},
                                       {mx, 0},
                                       {mx, my},
                                       {0, my},
                                       {static_cast<int16_t>(-mx), my},
                                       {static_cast<int16_t>(-mx), 0},
                                       {static_cast<int16_t>(-mx), static_cast<int16_t>(-my)}};
    std::copy(std::begin(table), std::end(table), presets);
}

void AnimateService::Startup(int32_t artId, const HandlerRect& bounds, bool ownEngine)
{
    // The master ignores artId and may not own an engine. Its state covers the window's client
    // area when the window exists, and the given bounds otherwise.
    if (m_bMaster)
    {
        xVerify(!ownEngine);
        StartupMaster(bounds);
        // The master covers the whole client area.
        if (m_pScreen && m_pScreen->HasWindow())
        {
            const xRect area = m_pScreen->GetTarget().bounds;
            SetState({1, 1, {area.left, area.top, area.right, area.bottom}});
            return;
        }
    }
    else
        StartupSlave(artId, bounds, ownEngine);
    SetState({1, 1, bounds});
}

void AnimateService::StartupMaster(const HandlerRect&)
{
    // The order matters: the engine draws on the canvas, the text strip loads onto the engine's
    // compose canvas, and the presets come from the canvas size. The bounds argument is not used.
    m_pScreen = xNew AnimateScreenCanvas(this);
    m_pScreen->Init("Quorumatic Vidcast");
    m_pEngine = xNew xSpriteEngine();
    m_pEngine->Init(m_pScreen, xRect{});
    m_pText = xNew TextStrip();
    m_pText->Load(m_pEngine->GetComposeCanvas());
    m_pEngine->SetSolidBackground(xColor{});
    const xRect area = m_pScreen->GetTarget().bounds;
    ComputePresets(area.Width(), area.Height(), m_presets);
}

void AnimateService::StartupSlave(int32_t artId, const HandlerRect& bounds, bool ownEngine)
{
    // Without a master engine the slave is left with no scene and no art, so a later Load returns
    // early and Play reports that no art is loaded.
    if (!m_pMaster || !m_pMaster->m_pEngine)
    {
        xReportHere("ERROR: AnimateService master not instantiated yet.");
        return;
    }
    if (ownEngine)
    {
        // The bounds are in the owner's coordinates: the engine draws where the owner lies in the window
        // (the show is centred in a larger client area).
        const HandlerRect origin = m_pParent ? m_pParent->GetScreenBounds() : HandlerRect{};
        m_pEngine = xNew xSpriteEngine();
        // Example: bounds starting at left 0, with the owner at left 80 in the window, put the
        // engine's place at left 80.
        m_pEngine->Init(m_pMaster->m_pScreen, xRect{static_cast<int16_t>(bounds.left + origin.left),
                                                    static_cast<int16_t>(bounds.top + origin.top),
                                                    static_cast<int16_t>(bounds.right + origin.left),
                                                    static_cast<int16_t>(bounds.bottom + origin.top)});
        m_ownEngine = true;
    }
    else
        m_pEngine = m_pMaster->m_pEngine;
    m_pScene = xNew xScene();
    m_pScene->Init(m_pEngine, m_pEngine->GetWorld());
    m_pArt = new xOf4Strp();
    // Art -1 loads nothing now; such a slave gets its art later through Load or LoadExt.
    if (artId != -1)
        Load(artId);
}

void AnimateService::LoadFrom(xSrf* srf, int32_t id)
{
    // A null reader is given code 6, the same code a failed art load may return, and both switch
    // to simulated scenes. Any other nonzero code is thrown again.
    const int16_t code = srf ? Guarded([&] { m_pArt->Load(srf, id, GetTextStrips()); }) : 6;
    if (code == 6)
        m_simulate = 1;
    else if (code != 0)
        xThrow(code);
    // Simulated art also counts as loaded, so the matching Unload or UnloadExt is still required.
    m_artLoaded = 1;
    m_artId = id;
}

void AnimateService::Load(int32_t id)
{
    if (m_artLoaded)
    {
        xTrace("AnimateService::Load() - ERROR: Art already loaded.");
        return;
    }
    if (!m_pArt)
        return;
    // The resource lock handle is kept in m_lockHandle for Unload to release.
    ResourceService* pResources = ResourceService::Get();
    // Art the resource files do not hold is simulated, as damaged art is: the show goes on without it.
    m_lockHandle = -1;
    // Guarded returns nonzero if FindResource fails. The handle is then reset to -1, no reader is
    // locked, and LoadFrom simulates.
    if (pResources && Guarded([&] {
            m_lockHandle = pResources->FindResource(ResourceService::IdToName(id).c_str(), "off4");
        }))
    {
        xTrace("Attention: AnimateService: art %d is not in the resource files; its scenes are simulated.",
               static_cast<int>(id));
        m_lockHandle = -1;
    }
    xSrf* srf = m_lockHandle >= 0 ? pResources->LockSrf(m_lockHandle, this) : nullptr;
    m_external = 0;
    LoadFrom(srf, id);
}

void AnimateService::ReleaseArt()
{
    // Scenes still using this art are stopped before it is released. Simulated art was never read,
    // so there is nothing to release.
    if (!m_simulate && m_pArt)
    {
        if (m_pScene && m_pScene->IsArtUsed(m_pArt))
            for (int16_t c = 0; c < cMaxNumScenes; ++c)
                if (m_pScene->IsSceneUsed(c))
                    m_pScene->StopScene(c);
        m_pArt->Release();
    }
    m_artLoaded = 0;
    m_simulate = 0;
}

void AnimateService::Unload()
{
    if (!m_artLoaded)
    {
        xTrace("AnimateService::Unload() - ERROR: No art loaded.");
        return;
    }
    ReleaseArt();
    ResourceService* pResources = ResourceService::Get();
    // The lock is undone only after the art is released.
    if (m_lockHandle >= 0 && pResources)
        pResources->UnlockSrf(m_lockHandle, this);
    m_lockHandle = -1;
}

void AnimateService::LoadExt(xSrf* srf, int32_t id)
{
    if (m_artLoaded)
    {
        xTrace("AnimateService::LoadExt() - ERROR: Art already loaded.");
        return;
    }
    if (!m_pArt)
        return;
    // m_external marks art that did not come from the resource service: the destructor then uses
    // UnloadExt, and lock requests leave the art alone.
    m_external = 1;
    LoadFrom(srf, id);
}

void AnimateService::UnloadExt()
{
    if (!m_artLoaded)
    {
        xTrace("AnimateService::UnloadExt() - ERROR: No art loaded.");
        return;
    }
    ReleaseArt();
    m_external = 0;
}

bool AnimateService::CheckChannel(int channel)
{
    if (ValidChannel(channel))
        return true;
    xReportHere("(sSceneChannel >= 0) && (sSceneChannel < cMaxNumScenes) is NOT TRUE");
    return false;
}

bool AnimateService::CheckArt()
{
    if (m_artLoaded)
        return true;
    xReportHere("%s", cNoArt);
    return false;
}

xPoint AnimateService::ResolveOffset(const xPoint& offset) const
{
    // Example: {32765, 0} gives code 32765 and preset index 2, which is (mx,0). When both
    // coordinates are codes, the larger one picks the preset. Slaves read the master's presets.
    if (offset.x < cPresetBase && offset.y < cPresetBase)
        return offset;
    const int16_t code = std::max(offset.x, offset.y);
    const AnimateService* pMaster = m_pMaster ? m_pMaster : this;
    return pMaster->m_presets[32767 - code];
}

void AnimateService::Simulate(const AnimatePlayRequest& request)
{
    // The event the scene would post at its end is posted at once, with only the channel as a
    // parameter, so the owner's flow goes on without the art.
    Event event((request.flags & eSegPauseAtEnd) ? ET_AnimateWaiting : ET_AnimateDone);
    event.SetParam(0, static_cast<int32_t>(request.channel));
    xTrace("AnimateService(%p): SIMUTALE Post - %s, param0 = %d --> to %p", static_cast<void*>(this),
           (request.flags & eSegPauseAtEnd) ? "ET_AnimateWaiting" : "ET_AnimateDone", request.channel,
           static_cast<void*>(m_pParent));
    if (m_pParent)
        PostTo(m_pParent, event);
}

void AnimateService::Play(const AnimatePlayRequest& request)
{
    if (!CheckArt() || !CheckChannel(request.channel))
        return;
    if (m_simulate)
    {
        Simulate(request);
        return;
    }
    if (!m_pScene)
        return;
    // A new scene needs a sprite of its own; with none free the engine would end the run.
    if (!m_pScene->IsSceneUsed(request.channel) && m_pEngine &&
        m_pEngine->GetNumUsedSprites() >= xSpriteEngine::cMaxNumSprites)
    {
        xTrace("ERROR: AnimateService: no free sprite for channel %d; the scene is answered at once.",
               request.channel);
        Simulate(request);
        return;
    }
    // The channel flag lets RunSlave and IsActive follow the scene until it is done.
    m_abSceneChannelActive[request.channel] = true;
    // A scene replayed on a channel whose last scene already waited reports its own waiting point.
    m_abWaitingReported[request.channel] = false;
    xPoint offset = {0, 0};
    // A slave's own engine is already placed where its owner lies, so its scenes take no offset.
    // On the shared engine, the resolved offset is moved by the owner's screen position.
    if (!m_ownEngine)
    {
        offset = ResolveOffset(request.offset);
        const HandlerRect screen = GetScreenBounds();
        offset.x = static_cast<int16_t>(offset.x + screen.left);
        offset.y = static_cast<int16_t>(offset.y + screen.top);
    }
    m_pScene->AddSegment(request.channel, m_pArt, request.first, request.flags, request.depth, request.rate,
                         0, offset);
    // The new scene's sprite is shown only if this handler is visible in the tree.
    ShowChannel(request.channel);
}

void AnimateService::ShowChannel(int16_t channel)
{
    const int16_t sprite = m_pScene ? m_pScene->GetSceneSprite(channel) : -1;
    if (sprite >= 0 && m_pEngine)
        m_pEngine->ShowSprite(sprite, IsVisibleInTree() ? 1 : 0);
}

void AnimateService::Wait(int16_t channel, int16_t frames)
{
    if (!CheckChannel(channel) || !m_pScene)
        return;
    m_abSceneChannelActive[channel] = true;
    // A segment with no art on the channel, flagged active so its end is posted the way a scene's
    // end is.
    m_pScene->AddSegment(channel, nullptr, frames, 1, 0, 1500, 0, xPoint{});
}

void AnimateService::SetHold(int16_t channel, int16_t n)
{
    if (CheckChannel(channel) && m_pScene)
        m_pScene->SetHold(channel, n);
}

void AnimateService::Resume(int16_t channel)
{
    // Channel -1 resumes every channel.
    if (channel == -1)
    {
        for (int16_t c = 0; c < cMaxNumScenes; ++c)
            Resume(c);
        return;
    }
    if (!ValidChannel(channel))
    {
        xReportHere("ERROR: Bad scene channel.");
        return;
    }
    // Cleared so the channel's next waiting point is posted again.
    m_abWaitingReported[channel] = false;
    if (m_pScene && m_pScene->IsSceneUsed(channel))
        m_pScene->Resume(channel);
}

void AnimateService::StopScene(int16_t channel)
{
    if (CheckChannel(channel) && m_pScene)
        m_pScene->StopScene(channel);
}

void AnimateService::JumpToEnd(int16_t channel)
{
    if (CheckChannel(channel) && m_pScene)
        m_pScene->JumpToEnd(channel);
}

void AnimateService::Advance(int16_t channel, int16_t n)
{
    if (CheckChannel(channel) && m_pScene)
        m_pScene->Advance(channel, n);
}

void AnimateService::CancelLoop(int16_t channel)
{
    if (CheckChannel(channel) && m_pScene)
        m_pScene->CancelLoop(channel);
}

int16_t AnimateService::GetFrame(int16_t channel)
{
    return CheckChannel(channel) && m_pScene ? m_pScene->GetFrame(channel) : 0;
}

void AnimateService::SetText(int slot, const char* text)
{
    if (TextStrip* pText = GetTextStrips())
        pText->SetText(slot, text);
}

void AnimateService::RedrawChannel(int16_t channel)
{
    if (!CheckChannel(channel) || !m_pScene || !m_pEngine)
        return;
    const int16_t sprite = m_pScene->GetSceneSprite(channel);
    if (sprite >= 0)
        m_pEngine->MarkSpriteChanged(sprite);
}

int AnimateService::RunLength(int16_t frame)
{
    // Example: with frames 10, 11 and 12 valid and 13 not, the run from frame 10 is 3. An invalid
    // start frame, missing art or simulated art gives 0.
    if (!CheckArt() || m_simulate || !m_pArt->IsFrameValid(frame))
        return 0;
    int16_t last = frame;
    while (last < m_pArt->GetLastFrame() && m_pArt->IsFrameValid(static_cast<int16_t>(last + 1)))
        ++last;
    return last - frame + 1;
}

xRect AnimateService::GetFrameBounds(int16_t frame)
{
    if (!CheckArt() || m_simulate)
        return {};
    return m_pArt->GetFrameBounds(frame);
}

xRect AnimateService::GetRunBounds(int16_t frame)
{
    xRect best;
    const int n = RunLength(frame);
    // The frame with the largest area wins; on a tie the earlier frame keeps its place, and an
    // empty run gives an empty rectangle.
    for (int i = 0; i < n; ++i)
    {
        const xRect r = m_pArt->GetFrameBounds(static_cast<int16_t>(frame + i));
        if (r.Width() * r.Height() > best.Width() * best.Height())
            best = r;
    }
    return best;
}

void AnimateService::Reset()
{
    if (!m_bMaster)
    {
        xReportHere("ERROR: An AnimateService slave can't be reset.");
        return;
    }
    // The text strip is reloaded onto the engine's compose canvas.
    if (!m_pText || !m_pEngine)
        return;
    m_pText->Release();
    m_pText->Load(m_pEngine->GetComposeCanvas());
}

uint32_t AnimateService::GetMainWindow() const
{
    const AnimateService* pMaster = sm_pMaster;
    // Returns 0 until the master's canvas has a window.
    return pMaster && pMaster->m_pScreen && pMaster->m_pScreen->HasWindow() ? xGetShowWindow() : 0;
}

int16_t AnimateService::IsActive() const
{
    // A scene that was stopped is over even before this slave next runs (an owner that stopped its scenes
    // and went inactive never runs it again): only a scene still in the player counts.
    for (int16_t c = 0; c < cMaxNumScenes; ++c)
        if (m_abSceneChannelActive[c] && !(m_pScene && m_pScene->IsSceneDone(c)))
            return 1;
    return 0;
}

// The rectangle arrives in window coordinates and goes to world coordinates. With the world at
// left 0 and the engine placed at 80, window left 100 becomes 20.
void AnimateService::Repaint(const Event& event)
{
    if (!m_pEngine || event.GetParamLength(0) != sizeof(xRect))
        return;
    xRect r;
    event.GetParam(0, &r, static_cast<int>(sizeof(xRect)));
    const xRect& world = m_pEngine->GetWorld();
    const xRect& place = m_pEngine->GetScreenPlace();
    const int16_t dx = static_cast<int16_t>(world.left - place.left);
    const int16_t dy = static_cast<int16_t>(world.top - place.top);
    r = {static_cast<int16_t>(r.left + dx), static_cast<int16_t>(r.top + dy),
         static_cast<int16_t>(r.right + dx), static_cast<int16_t>(r.bottom + dy)};
    xRectList list;
    list.AddRect(r, 9000, 4);
    m_pEngine->AddDirty(list);
    m_pEngine->Update();
}

int16_t AnimateService::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Repaint:
        // Only the master repaints; slaves pass ET_Repaint on to the base handler.
        if (m_bMaster)
        {
            Repaint(event);
            return 1;
        }
        break;
    case ET_ResourceUnlockRequest:
        if (m_bMaster)
            break;
        // Art in a playing scene is not unloaded, and the request is answered either way.
        if (!m_artLoaded)
            xTrace("Trying to reload an art resource which is not currently loaded");
        else if (IsActive())
            xTrace("AnimateService: Ignoring Reload request for art resource which is currently playing.");
        else
            Unload();
        return 1;
    case ET_ResourceLockRequest:
        if (m_bMaster)
            break;
        // Lock requests reload only resource art that is not loaded; external art is left to its
        // loader.
        if (!m_artLoaded && !m_external)
        {
            // The resource service names the resource by its handle: only a name given as text is read.
            std::string name;
            if (event.GetParamType(0) == ePTString)
                event.GetParam(0, name);
            // An empty name reloads the art this slave last loaded.
            Load(name.empty() ? m_artId : ResourceService::NameToId(name.c_str()));
        }
        return 1;
    default:
        break;
    }
    return EventHandler::Handle(event);
}

bool AnimateService::GetOwnDueTime(uint32_t& due) const
{
    // Only a slave with real art whose scene changes with time asks to run again, every 5 ms;
    // masters and simulated art never do.
    if (m_bMaster || !m_artLoaded || m_simulate || !m_pScene || !m_pScene->ChangesWithTime())
        return false;
    due = xTickCount() + cScenePassMs;
    return true;
}

void AnimateService::RunSlave()
{
    // An own engine is drawn each pass, even without art.
    if (m_ownEngine && m_pEngine)
        m_pEngine->Update();
    if (!m_artLoaded || m_simulate || !m_pScene)
        return;
    m_pScene->Run();
    for (int16_t c = 0; c < cMaxNumScenes; ++c)
    {
        if (!m_abSceneChannelActive[c])
            continue;
        // A finished scene posts ET_AnimateDone once and frees its channel. A scene paused at a
        // waiting point posts ET_AnimateWaiting once, with its hold count.
        if (m_pScene->IsSceneDone(c))
        {
            m_abSceneChannelActive[c] = false;
            m_abWaitingReported[c] = false;
            if (m_pParent)
            {
                Event event(ET_AnimateDone);
                event.SetParam(0, static_cast<int32_t>(c));
                PostTo(m_pParent, event);
            }
        }
        else if (!m_abWaitingReported[c] && m_pScene->IsSceneWaiting(c))
        {
            m_abWaitingReported[c] = true;
            if (m_pParent)
            {
                Event event(ET_AnimateWaiting);
                event.SetParam(0, static_cast<int32_t>(c));
                event.SetParam(1, static_cast<int32_t>(m_pScene->GetHold(c)));
                PostTo(m_pParent, event);
            }
        }
    }
}

void AnimateService::HandleEvents()
{
    // The master draws the shared engine, then redraws own-engine slaves under what it drew.
    // Slaves handle their events before running their scenes.
    if (m_bMaster)
    {
        if (m_pEngine)
        {
            m_pEngine->Update();
            RepaintOwnEngines();
        }
        return;
    }
    EventHandler::HandleEvents();
    RunSlave();
}

void AnimateService::Changed()
{
    EventHandler::Changed();
    if (m_bMaster || !m_pScene)
        return;
    // The owner's move since the last call shifts every running scene on the shared engine; for
    // example, a move from left 80 to 100 gives dx 20.
    const HandlerRect screen = GetScreenBounds();
    const int16_t dx = static_cast<int16_t>(screen.left - m_lastScreenBounds.left);
    const int16_t dy = static_cast<int16_t>(screen.top - m_lastScreenBounds.top);
    for (int16_t c = 0; c < cMaxNumScenes; ++c)
    {
        if (!m_abSceneChannelActive[c])
            continue;
        if (m_pScene->IsSceneDone(c))
        {
            xTrace("**** AnimateService::Refresh() m_abSceneChannelActive[%d] == true but IsSceneDone(%d) == "
                   "true.",
                   c, c);
            continue;
        }
        ShowChannel(c);
        if ((dx || dy) && !m_ownEngine)
            m_pScene->MoveScene(c, dx, dy);
    }
    // Kept so the next call moves the scenes only by the new difference.
    m_lastScreenBounds = screen;
}
