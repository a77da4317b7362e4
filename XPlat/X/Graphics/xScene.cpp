/*
 * Plays scenes: each in-use record of a fixed table owns one engine sprite and steps it through
 * segments linked by index in a fixed pool, each a run of valid frames of an art strip or a blank
 * pause. AddSegment appends to a scene's queue. MoveOn turns the queue into the current chain and
 * handles repeats and loops, and Advance steps frames through that chain. UpdateSprite passes the
 * result to the sprite engine, and CheckMarkers turns frame markers into stamps and holds. Run
 * turns elapsed ticks into Advance calls, using each segment's period and the scene's hold.
 */
#include "XPlat/X/Graphics/xScene.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/Graphics/xRectList.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

void xScene::Init(xSpriteEngine* sprites, const xRect& place)
{
    xAssert(sprites);
    m_sprites = sprites;
    m_place = place;
    m_lastTime = xTickCount();
}

xScene::~xScene()
{
    for (int i = 0; i < m_sceneHigh; ++i)
        if (m_scenes[i].state != 0)
            DestroyScene(static_cast<int16_t>(i));
}

int16_t xScene::NewScene(int16_t scene)
{
    if (scene == cAnyScene)
    {
        if (m_numScenes >= cMaxNumScenes)
        {
            xReportHere(
                "You are using more than 100 scenes at the same time.  Use less or increase cMaxNumScenes.");
            xThrow(1);
            return -1;
        }
        // cAnyScene takes the lowest free slot below m_sceneHigh, or m_sceneHigh itself when none
        // is free.
        scene = m_sceneHigh;
        for (int i = 0; i < m_sceneHigh; ++i)
            if (m_scenes[i].state == 0)
            {
                scene = static_cast<int16_t>(i);
                break;
            }
        if (scene >= cMaxNumScenes)
        {
            xReportHere("Internal error!");
            xThrow(1);
            return -1;
        }
    }
    if (!xVerify(scene >= 0) || !xVerify(scene < cMaxNumScenes))
        return -1;
    xSceneRecord& sc = m_scenes[scene];
    // A scene already in use is returned unchanged, keeping its segments, hold and sprite.
    if (sc.state != 0)
        return scene;
    ++m_numScenes;
    m_sceneHigh = std::max<int16_t>(m_sceneHigh, static_cast<int16_t>(scene + 1));
    sc = xSceneRecord();
    if (m_sprites)
    {
        // cSpriteFlagDiff lets the engine redraw the sprite through difference rectangles; its art
        // comes later from UpdateSprite.
        sc.sprite = m_sprites->AddSprite(nullptr, 0, {}, 0, 0, 0);
        if (sc.sprite >= 0)
            m_sprites->SetSpriteFlags(sc.sprite, cSpriteFlagDiff);
    }
    sc.state = 1;
    return scene;
}

int16_t xScene::ReserveScene(int16_t scene)
{
    // Reserving a scene in use is reported, yet NewScene returns it as is and it becomes reserved
    // (state 2), which StopScene keeps.
    if (scene != cAnyScene && InUse(scene))
        xReportHere("You cannot reserve a scene that is in use!");
    scene = NewScene(scene);
    if (scene >= 0)
        m_scenes[scene].state = 2;
    return scene;
}

void xScene::FreeScene(int16_t scene)
{
    if (scene == -1)
    {
        for (int i = 0; i < m_sceneHigh; ++i)
            FreeScene(static_cast<int16_t>(i));
        return;
    }
    if (InUse(scene))
        DestroyScene(scene);
}

bool xScene::IsSceneUsed(int16_t scene) const { return InUse(scene); }

void xScene::FreeChains(xSceneRecord& sc)
{
    // Three chains: the played part of an open loop (from loopStart up to current), the chain from
    // the playing segment on, and the queue.
    FreeSegmentChain(sc.loopStart, sc.current);
    FreeSegmentChain(sc.current, -1);
    FreeSegmentChain(sc.queue, -1);
    sc.current = sc.queue = sc.loopStart = sc.loopEnd = -1;
}

void xScene::DestroyScene(int16_t scene)
{
    if (!InUse(scene))
        return;
    xSceneRecord& sc = m_scenes[scene];
    FreeChains(sc);
    // With the chains gone this step leaves nothing playing, so the sprite loses its art.
    Advance(scene, 1);
    sc.state = 0;
    --m_numScenes;
    while (m_sceneHigh > 0 && m_scenes[m_sceneHigh - 1].state == 0)
        --m_sceneHigh;
    if (m_sprites && sc.sprite >= 0)
        m_sprites->RemoveSprite(sc.sprite);
    sc.sprite = -1;
}

void xScene::StopScene(int16_t scene)
{
    if (scene == -1)
    {
        for (int i = 0; i < m_sceneHigh; ++i)
            StopScene(static_cast<int16_t>(i));
        return;
    }
    if (!InUse(scene))
        return;
    xSceneRecord& sc = m_scenes[scene];
    sc.hold = 0;
    // Only a reserved scene survives a stop: it loses its segments, and Advance with 0 steps takes
    // the art off without checking markers.
    if (sc.state != 2)
    {
        DestroyScene(scene);
        return;
    }
    FreeChains(sc);
    Advance(scene, 0);
}

int16_t xScene::AllocSegment()
{
    if (m_numSegments >= cMaxNumSegments)
    {
        xReportHere("You are using more than 200 scene segments at the same time.  Use less or increase "
                    "cMaxNumSegments.");
        xThrow(1);
        return -1;
    }
    for (int i = 0; i < cMaxNumSegments; ++i)
        if (m_segments[i].flags == 0)
        {
            m_segments[i] = xSceneSegment();
            m_segments[i].flags = 1;
            ++m_numSegments;
            m_segmentHigh = std::max<int16_t>(m_segmentHigh, static_cast<int16_t>(i + 1));
            return static_cast<int16_t>(i);
        }
    xReportHere("Internal error!");
    xThrow(1);
    return -1;
}

void xScene::FreeSegment(int16_t seg)
{
    if (seg < 0 || seg >= cMaxNumSegments || m_segments[seg].flags == 0)
        return;
    m_segments[seg].flags = 0;
    m_segments[seg].next = -1;
    --m_numSegments;
    while (m_segmentHigh > 0 && m_segments[m_segmentHigh - 1].flags == 0)
        --m_segmentHigh;
}

void xScene::FreeSegmentChain(int16_t from, int16_t until)
{
    // Stops at until, at -1, at a free slot, or after cMaxNumSegments steps.
    int guard = 0;
    while (from >= 0 && from < cMaxNumSegments && from != until && m_segments[from].flags != 0 &&
           guard++ < cMaxNumSegments)
    {
        const int16_t next = m_segments[from].next;
        FreeSegment(from);
        from = next;
    }
}

int16_t xScene::AddSegment(int16_t scene, xOf4Strp* art, int16_t first, uint16_t flags, int16_t depth,
                           uint16_t rate, int32_t param, const xPoint& offset)
{
    scene = NewScene(scene);
    if (scene < 0)
        return scene;
    // Adding releases any hold, even when the segment is then rejected below.
    SetHold(scene, 0);
    // Nothing is queued without art and a positive first, or when first is not a valid frame of
    // art; the scene is still returned.
    if (!(art || first > 0) || (art && !art->IsFrameValid(first)))
        return scene;
    const int16_t seg = AllocSegment();
    if (seg < 0)
        return scene;
    xSceneSegment& s = m_segments[seg];
    s.art = art;
    s.param = param;
    s.offset = offset;
    s.depth = depth;
    if (art)
    {
        // With frames 3, 4 and 5 valid and 6 not, first 3 gives the run 3..5.
        int16_t last = first;
        while (last < art->GetLastFrame() && art->IsFrameValid(static_cast<int16_t>(last + 1)))
            ++last;
        s.first = first;
        s.last = last;
    }
    else
    {
        // Without art, first counts frames: 5 gives a blank pause over frames 0..4.
        s.first = 0;
        s.last = static_cast<int16_t>(first - 1);
    }
    // A repeat count of 0 becomes 1, so a queued segment's flags never read as a free slot.
    s.flags = (flags & eSegRepeatMask) == 0 ? static_cast<uint16_t>(flags | 1) : flags;
    // Period in ticks per frame: rate 1200 gives 100000 / 1200 = 83; rate 0 gives period 0, which
    // Run steps once per call.
    const uint32_t period = rate == 0 ? 0 : 100000u / rate;
    if (period >= 63356)
        xReportHere("frame rate too slow!");
    s.period = static_cast<uint16_t>(std::min<uint32_t>(period, 0xFFFF));
    // Append to the end of the queue.
    xSceneRecord& sc = m_scenes[scene];
    if (sc.queue == -1)
        sc.queue = seg;
    else
    {
        int16_t t = sc.queue;
        while (m_segments[t].next != -1)
            t = m_segments[t].next;
        m_segments[t].next = seg;
    }
    return scene;
}

void xScene::SetHold(int16_t scene, int16_t n)
{
    // -1 sets every in-use scene. 0 plays, -1 holds until released, and n > 0 holds for n periods
    // (n Runs when the period is 0).
    if (scene == -1)
    {
        for (int i = 0; i < m_sceneHigh; ++i)
            if (m_scenes[i].state != 0)
                m_scenes[i].hold = n;
        return;
    }
    if (InUse(scene))
        m_scenes[scene].hold = n;
}

int16_t xScene::GetHold(int16_t scene) const { return InUse(scene) ? m_scenes[scene].hold : 0; }

void xScene::SetSceneDepth(int16_t scene, int16_t depth)
{
    if (!InUse(scene))
        return;
    // Only the current chain changes; Advance with 0 steps then passes it to the sprite without
    // stepping or checking markers.
    for (int16_t s = m_scenes[scene].current; s != -1; s = m_segments[s].next)
        m_segments[s].depth = depth;
    Advance(scene, 0);
}

void xScene::MoveScene(int16_t scene, int16_t dx, int16_t dy)
{
    if (!InUse(scene))
        return;
    for (int16_t s = m_scenes[scene].current; s != -1; s = m_segments[s].next)
    {
        m_segments[s].offset.x = static_cast<int16_t>(m_segments[s].offset.x + dx);
        m_segments[s].offset.y = static_cast<int16_t>(m_segments[s].offset.y + dy);
    }
    Advance(scene, 0);
}

int xScene::FramesLeft(int16_t scene) const
{
    if (!InUse(scene) || m_scenes[scene].current == -1)
        return 0;
    const xSceneRecord& sc = m_scenes[scene];
    const xSceneSegment& s = m_segments[sc.current];
    // Counted in play direction: backwards at frame 7 with first 3 leaves 4.
    return (s.flags & eSegBackwards) ? sc.frame - s.first : s.last - sc.frame;
}

bool xScene::IsSceneDone(int16_t scene) const
{
    if (scene == -1)
    {
        for (int i = 0; i < m_sceneHigh; ++i)
            if (m_scenes[i].state != 0 && !IsSceneDone(static_cast<int16_t>(i)))
                return false;
        return true;
    }
    if (!InUse(scene))
        return true;
    const xSceneRecord& sc = m_scenes[scene];
    if (sc.current != -1)
    {
        const xSceneSegment& s = m_segments[sc.current];
        // Any hold, a following segment, or frames or repeats left keep the scene from being done.
        if (s.next != -1 || FramesLeft(scene) > 0 || Repeats(s) > 1 || sc.hold != 0)
            return false;
    }
    return sc.queue == -1;
}

bool xScene::IsSceneWaiting(int16_t scene) const
{
    // cAnyScene: true when any scene waits. -1: true when every in-use scene waits or is done.
    if (scene == -1 || scene == cAnyScene)
    {
        for (int i = 0; i < m_sceneHigh; ++i)
        {
            if (m_scenes[i].state == 0)
                continue;
            const bool waiting = IsSceneWaiting(static_cast<int16_t>(i));
            if (scene == cAnyScene && waiting)
                return true;
            if (scene == -1 && !waiting && !IsSceneDone(static_cast<int16_t>(i)))
                return false;
        }
        return scene == -1;
    }
    if (!InUse(scene) || IsSceneDone(scene))
        return false;
    return m_scenes[scene].hold == -1;
}

void xScene::CancelLoop(int16_t scene)
{
    if (!InUse(scene))
        return;
    xSceneRecord& sc = m_scenes[scene];
    // Frees the loop's played segments up to what plays (or the queue), and sets loopEnd's repeats
    // to 1 so it will not jump back.
    if (sc.loopStart != -1)
        FreeSegmentChain(sc.loopStart, sc.current != -1 ? sc.current : sc.queue);
    sc.loopStart = -1;
    if (sc.loopEnd != -1 && m_segments[sc.loopEnd].flags != 0)
        m_segments[sc.loopEnd].flags =
            static_cast<uint16_t>((m_segments[sc.loopEnd].flags & ~eSegRepeatMask) | 1);
    sc.loopEnd = -1;
}

void xScene::JumpToEnd(int16_t scene)
{
    if (!InUse(scene))
        return;
    int guard = 0;
    // Each pass closes the loop and steps past the current segment's last frame into the next one.
    while (m_scenes[scene].queue != -1 && guard++ < 4 * cMaxNumSegments)
    {
        CancelLoop(scene);
        Advance(scene, FramesLeft(scene) + 1);
    }
    // Then the hold is released and the scene stops on the playing segment's last frame.
    Resume(scene);
    CancelLoop(scene);
    Advance(scene, FramesLeft(scene));
}

// Leaves the finished current segment for the next one (see Advance).
void xScene::MoveOn(xSceneRecord& sc)
{
    // Nothing playing: the whole queue becomes the current chain, and a head marked as loop start
    // opens a loop.
    if (sc.current == -1)
    {
        if (sc.loopStart != -1)
        {
            xTrace("xScene: As far as I know, it should never get in here");
            FreeSegmentChain(sc.loopStart, -1);
            sc.loopStart = -1;
        }
        sc.current = sc.queue;
        sc.queue = -1;
        if (sc.current != -1 && (m_segments[sc.current].flags & eSegLoopStart))
        {
            m_segments[sc.current].flags &= static_cast<uint16_t>(~eSegLoopStart);
            sc.loopStart = sc.current;
        }
        return;
    }
    xSceneSegment& cur = m_segments[sc.current];
    // A repeat left: count it down and replay, from loopStart when a loop is open, else this
    // segment alone. Repeats 3: play, 2, play, 1, play, move on.
    if (Repeats(cur) > 1)
    {
        cur.flags = static_cast<uint16_t>(cur.flags - 1);
        sc.loopEnd = sc.current;
        if (sc.loopStart != -1)
        {
            sc.current = sc.loopStart;
            // Last pass: the loop closes, so the replayed segments are freed one by one as they
            // finish.
            if (Repeats(cur) == 1)
                sc.loopStart = sc.loopEnd = -1;
        }
        return;
    }
    const int16_t finished = sc.current;
    int16_t next = cur.next;
    if (sc.loopEnd == finished)
        sc.loopEnd = -1;
    if (next == -1)
    {
        next = sc.queue;
        sc.queue = -1;
        // In an open loop the queue is linked behind the finished segment, so a later jump back
        // from loopStart still reaches it.
        if (sc.loopStart != -1)
            cur.next = next; // the loop's chain stays linked
    }
    // An open loop keeps its played segments for replay.
    if (sc.loopStart == -1)
        FreeSegment(finished);
    sc.current = next;
    if (next == -1)
        return;
    xSceneSegment& n = m_segments[next];
    // A loop-start mark or repeats above 1 opens a loop here if none is open; a loop-start with
    // one repeat instead closes the old loop, freeing its kept segments.
    if ((n.flags & eSegLoopStart) || Repeats(n) > 1)
    {
        const bool newStart = (n.flags & eSegLoopStart) != 0;
        n.flags &= static_cast<uint16_t>(~eSegLoopStart);
        if (sc.loopStart == -1)
            sc.loopStart = next;
        if (Repeats(n) > 1)
            sc.loopEnd = next;
        else if (newStart)
        {
            FreeSegmentChain(sc.loopStart, next);
            sc.loopStart = next;
        }
    }
}

// Entering a segment costs one step and lands on its first frame (last when backwards). At frame
// 12 of 10..14 with n 4: two steps reach 14, one enters the next segment, one moves on within it.
int xScene::Advance(int16_t scene, int n)
{
    if (!InUse(scene))
        return 0;
    xSceneRecord& sc = m_scenes[scene];
    const int entry = n;
    int guard = 0;
    while (n > 0 && guard++ < 4 * cMaxNumSegments + 64)
    {
        const int k = std::min(n, FramesLeft(scene));
        if (sc.current != -1)
            sc.frame = static_cast<int16_t>((m_segments[sc.current].flags & eSegBackwards) ? sc.frame - k
                                                                                           : sc.frame + k);
        n -= k;
        if (n <= 0)
            break;
        MoveOn(sc);
        if (sc.current == -1)
            break;
        --n;
        const xSceneSegment& s = m_segments[sc.current];
        sc.frame = (s.flags & eSegBackwards) ? s.last : s.first;
    }
    // With n 0 this only refreshes the sprite; otherwise the result is nonzero when the landing
    // frame has a marker or end flag.
    UpdateSprite(sc);
    return entry > 0 ? CheckMarkers(scene) : 0;
}

void xScene::UpdateSprite(xSceneRecord& sc)
{
    if (!m_sprites || sc.sprite < 0)
        return;
    if (sc.current == -1 || !m_segments[sc.current].art)
    {
        m_sprites->SetSpriteArt(sc.sprite, nullptr);
        return;
    }
    const xSceneSegment& s = m_segments[sc.current];
    const int left = (s.flags & eSegBackwards) ? sc.frame - s.first : s.last - sc.frame;
    // A wipe shows no sprite: its frames' rectangles go to the engine's dirty list, and its first
    // and last frames begin and end collecting, during which the engine presents only inside the
    // collected areas.
    if (s.flags & eSegWipe)
    {
        if (left == s.last - s.first)
            m_sprites->BeginCollecting();
        xRectList rects;
        s.art->AddFrameRects(rects, sc.frame, s.offset);
        m_sprites->AddDirty(rects);
        if (left == 0)
            m_sprites->EndCollecting();
        m_sprites->SetSpriteArt(sc.sprite, nullptr);
        return;
    }
    // Otherwise the frame's rectangle moved by the offset is the placement; the engine compares it
    // with the last frame to find what to redraw.
    xRect r = s.art->GetFrameRect(sc.frame);
    r = {static_cast<int16_t>(r.left + s.offset.x), static_cast<int16_t>(r.top + s.offset.y),
         static_cast<int16_t>(r.right + s.offset.x), static_cast<int16_t>(r.bottom + s.offset.y)};
    m_sprites->SetSpriteArt(sc.sprite, s.art);
    m_sprites->SetSpriteDepth(sc.sprite, s.depth);
    m_sprites->SetSpriteParam(sc.sprite, s.param);
    m_sprites->SetSpriteFrameAndRect(sc.sprite, sc.frame, r);
}

int xScene::CheckMarkers(int16_t scene)
{
    if (!InUse(scene))
        return 0;
    xSceneRecord& sc = m_scenes[scene];
    if (sc.current == -1 || !m_segments[sc.current].art)
        return 0;
    xSceneSegment& s = m_segments[sc.current];
    // Kind 2 is only reported, 3 stamps the sprite into the background on the next frame, and 4
    // holds the scene until released.
    const bool kind2 = s.art->FindMarker(sc.frame, 2) != 0;
    bool kind3 = s.art->FindMarker(sc.frame, 3) != 0;
    bool kind4 = s.art->FindMarker(sc.frame, 4) != 0;
    // On the last frame the end flags act as markers 3 and 4 and are cleared, so repeats do not
    // fire them again.
    if (FramesLeft(scene) == 0)
    {
        kind3 = kind3 || (s.flags & eSegStampAtEnd);
        kind4 = kind4 || (s.flags & eSegPauseAtEnd);
        s.flags &= static_cast<uint16_t>(~(eSegStampAtEnd | eSegPauseAtEnd));
    }
    if (kind3 && m_sprites && sc.sprite >= 0)
        m_sprites->StampSpriteNextFrame(sc.sprite);
    if (kind4)
        SetHold(scene, -1);
    return kind2 || kind3 || kind4;
}

void xScene::Run()
{
    // The clock moves on even while paused, so paused time is dropped rather than played later.
    const uint32_t now = xTickCount();
    const uint32_t delta = now - m_lastTime;
    m_lastTime = now;
    if (m_paused)
        return;
    for (int i = 0; i < m_sceneHigh; ++i)
    {
        xSceneRecord& sc = m_scenes[i];
        if (sc.state == 0)
            continue;
        const int16_t scene = static_cast<int16_t>(i);
        sc.elapsed += delta;
        const bool had = sc.current != -1;
        bool stepped = false;
        // Steps while elapsed time covers whole periods; a step that lands on a marker ends this
        // Run's steps.
        while (sc.current != -1)
        {
            const uint32_t p = m_segments[sc.current].period;
            // Period 0: one step per Run, or a Run spent holding, which counts a positive hold
            // down.
            if (p == 0)
            {
                if (stepped)
                    break;
                sc.elapsed = 0;
                if (sc.hold != 0)
                {
                    if (sc.hold != -1)
                        --sc.hold;
                    break;
                }
            }
            else
            {
                // A hold eats whole periods: elapsed 200, period 83, hold 1 eats one (hold 0,
                // elapsed 117), then one step leaves 34.
                if (sc.hold != 0)
                {
                    uint32_t k = sc.elapsed / p;
                    if (sc.hold != -1)
                    {
                        k = std::min<uint32_t>(k, static_cast<uint32_t>(sc.hold));
                        sc.hold = static_cast<int16_t>(sc.hold - k);
                    }
                    sc.elapsed -= k * p;
                }
                if (sc.elapsed < p)
                    break;
                sc.elapsed -= p;
            }
            if (Advance(scene, 1))
                break;
            stepped = true;
        }
        // The chain ran out or was empty: one step pulls in the queue, and timing restarts.
        if (sc.current == -1)
        {
            Advance(scene, 1);
            sc.elapsed = 0;
        }
        // A scene that started with nothing playing and got nothing from its queue is stopped,
        // which destroys it unless reserved.
        if (!had && sc.current == -1)
            StopScene(scene);
    }
}

bool xScene::ChangesWithTime() const
{
    if (m_paused)
        return false;
    for (int i = 0; i < m_sceneHigh; ++i)
    {
        const xSceneRecord& sc = m_scenes[i];
        // A hold of -1 keeps the scene on its frame for good.
        if (sc.state != 0 && (sc.current == -1 || sc.hold != -1))
            return true;
    }
    return false;
}

bool xScene::IsArtUsed(const xOf4Strp* art) const
{
    for (int i = 0; i < m_segmentHigh; ++i)
        if (m_segments[i].flags != 0 && m_segments[i].art == art)
            return true;
    return false;
}

int16_t xScene::GetSceneSprite(int16_t scene) const { return InUse(scene) ? m_scenes[scene].sprite : -1; }

int16_t xScene::GetFrame(int16_t scene) const { return InUse(scene) ? m_scenes[scene].frame : 0; }
