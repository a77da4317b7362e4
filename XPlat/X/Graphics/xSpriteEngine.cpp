// The sprite engine's frame: erase, restore, new areas, overlaps, order, draw, present, end of frame.
// The tables are fixed arrays; nothing is allocated per frame.
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xSpriteArt.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <algorithm>

namespace
{
// Merge settings for sprite areas added to the dirty list; AddDirty and InvalidateAll use 9000 and
// 4 instead.
constexpr int32_t cSpriteTolerance = 2000;
constexpr int cSpriteDepth = 6;

// Art and depth are left to UpdateErase, where a change there forces a full redraw.
bool SameLook(const xSpriteRecord& a, const xSpriteRecord& b)
{
    return a.frame == b.frame && a.placement == b.placement && a.flags == b.flags && a.param == b.param;
}
} // namespace

xSpriteEngine::xSpriteEngine() = default;

xSpriteEngine::~xSpriteEngine()
{
    delete m_compose;
    delete m_background;
}

// Both failures are reported when both hold.
bool xSpriteEngine::CheckIndex(int i) const
{
    bool ok = true;
    if (i < 0)
    {
        xReportHere("spriteIndex >= 0 is NOT TRUE");
        ok = false;
    }
    if (i >= m_numSprites)
    {
        xReportHere("spriteIndex < itsNumSprites is NOT TRUE");
        ok = false;
    }
    return ok;
}

bool xSpriteEngine::CheckLive(int i) const
{
    if (!CheckIndex(i))
        return false;
    if (m_sprites[i].age > eAgeUnborn)
        return true;
    xReportHere("itsSprites[spriteIndex].age > eAgeUnborn is NOT TRUE");
    return false;
}

void xSpriteEngine::Init(WinScreenCanvas* screen, const xRect& place)
{
    // Init runs once: a second call or a null screen is refused. An empty place takes the screen's
    // bounds; the world is that size at the origin, and both canvases match it.
    if (!xVerify(!m_screen) || !xVerify(screen))
        return;
    m_screen = screen;
    m_screenPlace = place.IsEmpty() ? screen->GetBounds() : place;
    m_world = {0, 0, static_cast<int16_t>(m_screenPlace.Width()),
               static_cast<int16_t>(m_screenPlace.Height())};
    m_compose = xNew WinStretchCanvas();
    m_compose->Init(screen, m_world.right, m_world.bottom);
    m_background = xNew WinStretchCanvas();
    m_background->Init(screen, m_world.right, m_world.bottom);
    for (int i = 0; i < cMaxNumSprites; ++i)
    {
        m_sprites[i] = xSpriteRecord{};
        m_previous[i] = xSpriteRecord{};
    }
    m_numSprites = m_previousCount = m_numUsedSprites = 0;
    SetSolidBackground(xColor{});
}

void xSpriteEngine::InvalidateAll()
{
    // Replaces the pending areas with the whole world.
    m_dirty.Clear();
    m_dirty.AddRect(m_world, 9000, 4);
}

// The scene player adds wipe frames here.
void xSpriteEngine::AddDirty(const xRectList& rects) { m_dirty.AddAll(rects, 9000, 4); }

void xSpriteEngine::SetSolidBackground(const xColor& color)
{
    // The background canvas is filled too, and solid mode makes UpdateRestore fill dirty areas
    // with the colour instead of copying from it.
    InvalidateAll();
    if (m_background)
    {
        m_background->Open();
        m_background->ResetState();
        m_background->SetColor(color);
        m_background->FillRect(m_world);
        m_background->Close();
    }
    m_solid = true;
    m_solidColor = color;
}

void xSpriteEngine::CaptureBackground()
{
    // The composed picture, sprites included, becomes the background; sprites drawn last frame are
    // marked hidden in m_previous, so UpdateErase does not erase what is now background.
    m_solid = false;
    if (m_background && m_compose)
        m_background->CopyFrom(m_world, m_compose, m_world);
    for (int i = 0; i < m_previousCount; ++i)
        if (m_previous[i].drawState == eDrawDone)
            m_previous[i].drawState = eDrawHidden;
}

void xSpriteEngine::BeginCollecting()
{
    // Pending dirty areas are dropped as well.
    m_collected.Clear();
    m_dirty.Clear();
    m_collecting = true;
}

int16_t xSpriteEngine::AddSprite(xSpriteArt* art, int16_t frame, const xRect& placement, int16_t depth,
                                 uint16_t flags, int32_t param)
{
    if (m_numUsedSprites >= cMaxNumSprites)
    {
        xReportHere(
            "You are using more than 100 sprites at the same time.  Use less or increase cMaxNumSprites.");
        xThrow(1);
        return -1;
    }
    // Reuses the first free slot below m_numSprites, else grows the table.
    int index = -1;
    for (int i = 0; i < m_numSprites && index < 0; ++i)
        if (m_sprites[i].age == eAgeUnborn)
            index = i;
    if (index < 0 && m_numSprites < cMaxNumSprites)
        index = m_numSprites++;
    if (index < 0)
    {
        xReportHere("Internal table problem in sprite engine.");
        return -1;
    }
    ++m_numUsedSprites;
    xSpriteRecord& s = m_sprites[index];
    s.artStrip = art;
    s.frame = frame;
    s.placement = placement;
    s.depth = depth;
    s.flags = flags;
    s.param = param;
    s.covered.Clear();
    s.age = eAgeBorn;
    // Newborns start Full, or Done with an empty placement; UpdateNewAreas forces Full anyway for
    // newborns with art.
    s.drawState = placement.IsEmpty() ? eDrawDone : eDrawFull;
    return static_cast<int16_t>(index);
}

void xSpriteEngine::FreeRecord(int i)
{
    if (!xVerify(m_numUsedSprites))
        return;
    --m_numUsedSprites;
    m_sprites[i].age = eAgeUnborn;
    // Trailing free slots are trimmed, so m_numSprites stays one past the last used slot.
    while (m_numSprites > 0 && m_sprites[m_numSprites - 1].age == eAgeUnborn)
        --m_numSprites;
}

void xSpriteEngine::RemoveSprite(int16_t i)
{
    // -1 goes downwards because FreeRecord may shrink m_numSprites. Removal is immediate; the next
    // Update erases the old area because the slot no longer holds a live sprite.
    if (i == -1)
    {
        for (int k = m_numSprites - 1; k >= 0; --k)
            if (m_sprites[k].age != eAgeUnborn)
                FreeRecord(k);
        return;
    }
    if (CheckLive(i))
        FreeRecord(i);
}

void xSpriteEngine::KillSprite(int16_t i)
{
    if (i == -1)
    {
        for (int k = 0; k < m_numSprites; ++k)
            if (m_sprites[k].age != eAgeUnborn)
                KillSprite(static_cast<int16_t>(k));
        return;
    }
    if (!CheckLive(i))
        return;
    // Killing is deferred: the sprite still takes part in this frame, and UpdateEndFrame removes
    // it.
    uint8_t& age = m_sprites[i].age;
    if (age == eAgeBorn)
        age = eAgeBornDying;
    else if (age == eAgeAlive)
        age = eAgeDying;
}

void xSpriteEngine::ShowSprite(int16_t i, int16_t show)
{
    if (!CheckLive(i))
        return;
    uint8_t& state = m_sprites[i].drawState;
    // Show 1 only unhides, and the sprite is then redrawn whole; show 0 hides, so UpdateErase
    // erases its last area; other values do nothing.
    if (show == 1)
    {
        if (state == eDrawHidden)
            state = eDrawFull;
    }
    else if (show == 0)
        state = eDrawHidden;
}

void xSpriteEngine::InvalidateSprite(int16_t i, int16_t on)
{
    if (!CheckLive(i))
        return;
    uint8_t& state = m_sprites[i].drawState;
    // on 1 asks for a full redraw; on 0 cancels a pending one.
    if (on == 1 && state < eDrawFull)
        state = eDrawFull;
    else if (on == 0 && state > eDrawDone)
        state = eDrawDone;
}

void xSpriteEngine::MarkSpriteChanged(int16_t i)
{
    // Only a sprite with nothing pending moves to a difference redraw.
    if (CheckLive(i) && m_sprites[i].drawState == eDrawDone)
        m_sprites[i].drawState = eDrawDiff;
}

int16_t xSpriteEngine::StampSpriteNextFrame(int16_t i)
{
    if (i == -1)
    {
        for (int k = 0; k < m_numSprites; ++k)
            if (m_sprites[k].age != eAgeUnborn)
                StampSpriteNextFrame(static_cast<int16_t>(k));
        return 1;
    }
    if (!CheckLive(i))
        return 0;
    // Hidden sprites are not stamped (0); -1 marks every live one and gives 1.
    if (m_sprites[i].drawState == eDrawHidden)
        return 0;
    m_sprites[i].drawState = eDrawStamp;
    return 1;
}

void xSpriteEngine::StampSprite(int16_t i)
{
    if (i == -1)
    {
        // -1 stamps in UpdateOrder's order: sprites waiting to be drawn first, each group by
        // ascending depth.
        UpdateOrder();
        for (int k = 0; k < m_numSprites; ++k)
            if (m_sprites[m_order[k]].age != eAgeUnborn)
                StampSprite(m_order[k]);
        return;
    }
    if (!CheckIndex(i))
        return;
    xSpriteRecord& s = m_sprites[i];
    // A record with age 0 is reported and skipped.
    if (!s.age)
    {
        xReportHere("sprite->age is NOT TRUE");
        return;
    }
    if (s.drawState == eDrawHidden || !s.artStrip || !m_background)
        return;
    // The background now holds the stamp, so restores copy from it; the recomputed covered area is
    // made dirty so the next Update repaints it from there.
    m_solid = false;
    m_background->Open();
    s.artStrip->Draw(m_background, s.placement, s.frame, s.flags, s.param);
    m_background->Close();
    CoverWith(s, false, nullptr);
    m_dirty.AddAll(s.covered, cSpriteTolerance, cSpriteDepth);
}

// Setters only write the record; the next Update finds the change by comparing with m_previous.
#define SPRITE_SETTER(body)                                                                                  \
    if (!CheckLive(i))                                                                                       \
        return;                                                                                              \
    xSpriteRecord& s = m_sprites[i];                                                                         \
    body;

void xSpriteEngine::SetSpriteArt(int16_t i, xSpriteArt* art) { SPRITE_SETTER(s.artStrip = art) }
void xSpriteEngine::SetSpriteFrame(int16_t i, int16_t frame) { SPRITE_SETTER(s.frame = frame) }
void xSpriteEngine::SetSpriteRect(int16_t i, const xRect& placement)
{
    SPRITE_SETTER(s.placement = placement)
}
void xSpriteEngine::SetSpriteFrameAndRect(int16_t i, int16_t frame, const xRect& placement)
{
    SPRITE_SETTER(s.frame = frame; s.placement = placement)
}
void xSpriteEngine::SetSpriteDepth(int16_t i, int16_t depth) { SPRITE_SETTER(s.depth = depth) }
void xSpriteEngine::SetSpriteFlags(int16_t i, uint16_t flags) { SPRITE_SETTER(s.flags = flags) }
void xSpriteEngine::SetSpriteParam(int16_t i, int32_t param) { SPRITE_SETTER(s.param = param) }
#undef SPRITE_SETTER

bool xSpriteEngine::IsArtInUse(const xSpriteArt* art) const
{
    for (int i = 0; i < m_numSprites; ++i)
        if (m_sprites[i].age != eAgeUnborn && m_sprites[i].artStrip == art)
            return true;
    // Last frame's copies count too, because UpdateErase still asks their art for difference
    // rectangles.
    for (int i = 0; i < m_previousCount; ++i)
        if (m_previous[i].age != eAgeUnborn && m_previous[i].artStrip == art)
            return true;
    return false;
}

// covered := the art's rectangles (or its difference rectangles against other), clipped and reduced.
void xSpriteEngine::CoverWith(xSpriteRecord& s, bool diff, const xSpriteRecord* other)
{
    s.covered.Clear();
    if (!s.artStrip)
        return;
    if (diff && other)
        s.artStrip->GetDiffRects(s.covered, s.placement, s.frame, s.flags, s.param, other->placement,
                                 other->frame, other->flags, other->param);
    else
        s.artStrip->GetRects(s.covered, s.placement, s.frame, s.flags, s.param);
    // Clipped to the world, then trimmed so the rectangles overlap less.
    s.covered.ClipTo(m_world);
    s.covered.ReduceOverlaps();
}

void xSpriteEngine::Update()
{
    if (!m_compose || !m_background)
        return;
    // Order matters: erase before restore, which repaints only dirty areas; new areas and overlaps
    // complete the dirty list before ordering and drawing; the collect clip trims it before
    // present; records are copied to m_previous last.
    UpdateCollect();
    UpdateErase();
    UpdateRestore();
    UpdateNewAreas();
    UpdateOverlaps();
    UpdateOrder();
    UpdateDraw();
    UpdateCollectClip();
    UpdatePresent();
    UpdateClearDirty();
    UpdateEndFrame();
}

void xSpriteEngine::UpdateCollect()
{
    // While collecting, this frame's dirty areas, including those from AddDirty, join the
    // collected ones with tolerance 0.
    if (m_collecting)
        m_collected.AddAll(m_dirty, 0, 10);
}

void xSpriteEngine::UpdateErase()
{
    // Each previous record that was drawn is compared with the record now in its slot.
    m_dirty.ClipTo(m_world);
    for (int i = 0; i < m_previousCount; ++i)
    {
        xSpriteRecord& r = m_previous[i];
        xSpriteRecord& p = m_sprites[i];
        if (r.age == eAgeUnborn || r.drawState != eDrawDone)
            continue;
        // Slot freed, or taken by a new sprite: the old area is erased.
        if (p.age != eAgeAlive && p.age != eAgeDying)
        {
            m_dirty.AddAll(r.covered, cSpriteTolerance, cSpriteDepth);
            continue;
        }
        // A sprite marked changed can also have taken new art or depth in the same frame (a scene's first
        // frame arriving with a text change): the old art's differences would not cover it, so it is
        // redrawn whole.
        if (p.drawState == eDrawDiff && (!p.artStrip || p.artStrip != r.artStrip || p.depth != r.depth))
            p.drawState = eDrawFull;
        else if (p.drawState == eDrawDone)
        {
            // Art or depth changed: full redraw. Another look only: difference redraw when the
            // sprite has art and cSpriteFlagDiff, else full.
            if (p.depth != r.depth || p.artStrip != r.artStrip)
                p.drawState = eDrawFull;
            else if (!SameLook(p, r))
                p.drawState = (p.artStrip && (p.flags & cSpriteFlagDiff)) ? eDrawDiff : eDrawFull;
        }
        if (p.drawState == eDrawDiff)
        {
            if (!xVerify(r.artStrip != nullptr))
                p.drawState = eDrawFull;
            else
            {
                // The previous record's covered area becomes the difference from the new state, so
                // only the changed parts are erased.
                r.covered.Clear();
                r.artStrip->GetDiffRects(r.covered, r.placement, r.frame, r.flags, r.param, p.placement,
                                         p.frame, p.flags, p.param);
                r.covered.ClipTo(m_world);
                r.covered.ReduceOverlaps();
            }
        }
        // Any pending redraw or a hide erases the old area; an unchanged sprite adds nothing.
        if (p.drawState != eDrawDone)
            m_dirty.AddAll(r.covered, cSpriteTolerance, cSpriteDepth);
    }
    m_dirty.ReduceOverlaps();
}

void xSpriteEngine::UpdateRestore()
{
    // A captured or stamped background is copied into the dirty areas; a solid one is filled with
    // its colour.
    if (m_background && !m_solid)
    {
        for (int k = 0; k < m_dirty.Count(); ++k)
            m_compose->CopyFrom(m_dirty[k], m_background, m_dirty[k]);
        return;
    }
    m_compose->Open();
    m_compose->ResetState();
    m_compose->SetColor(m_solidColor);
    for (int k = 0; k < m_dirty.Count(); ++k)
        m_compose->FillRect(m_dirty[k]);
    m_compose->Close();
}

void xSpriteEngine::UpdateNewAreas()
{
    for (int i = 0; i < m_numSprites; ++i)
    {
        xSpriteRecord& p = m_sprites[i];
        if (p.age == eAgeUnborn || p.drawState == eDrawHidden || !p.artStrip)
            continue;
        // A newborn always draws whole.
        if ((p.age == eAgeBorn || p.age == eAgeBornDying) && p.drawState < eDrawFull)
            p.drawState = eDrawFull;
        if (p.drawState <= eDrawDone)
            continue;
        // Its new area becomes dirty: for a difference redraw only the changed parts, and covered
        // is then reset to the full area for later frames; a stamp keeps no covered area, as it
        // becomes background.
        CoverWith(p, p.drawState == eDrawDiff, &m_previous[i]);
        m_dirty.AddAll(p.covered, cSpriteTolerance, cSpriteDepth);
        if (p.drawState == eDrawDiff)
            CoverWith(p, false, nullptr);
        else if (p.drawState == eDrawStamp)
            p.covered.Clear();
    }
    m_dirty.ReduceOverlaps();
}

// A sprite on screen that meets the dirty area is redrawn whole, so its whole area becomes dirty too:
// otherwise sprites above it outside the dirty area would be painted over in the compose canvas.
void xSpriteEngine::UpdateOverlaps()
{
    // Each pass promotes only done sprites, so the loop ends within m_numSprites + 1 passes.
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (int i = 0; i < m_numSprites; ++i)
        {
            xSpriteRecord& p = m_sprites[i];
            if (p.age == eAgeUnborn || p.drawState != eDrawDone || !p.covered.Intersects(m_dirty))
                continue;
            p.drawState = eDrawFull;
            m_dirty.AddAll(p.covered, cSpriteTolerance, cSpriteDepth);
            changed = true;
        }
    }
    m_dirty.ReduceOverlaps();
}

// Sprites to draw come first, each group by ascending depth; equal depths by ascending index.
void xSpriteEngine::UpdateOrder()
{
    if (m_numSprites < 2)
    {
        // With fewer than two sprites the only order is slot 0.
        m_order[0] = 0;
        return;
    }
    for (int j = 0; j < m_numSprites; ++j)
    {
        const xSpriteRecord& s = m_sprites[j];
        // Key is depth * 128 + index, lowered by 65536 for sprites to draw, which puts them before
        // all others for int16_t depths. The index comes back from the low 7 bits, so it must stay
        // below 128; C++ keeps the sign of %, hence the double mod: depth -1, index 5 gives -123,
        // -123 % 128 = -123, + 128 = 5.
        int64_t key = s.depth;
        if (s.age != eAgeUnborn && s.drawState > eDrawDone)
            key -= 65536;
        m_keys[j] = key * 128 + j;
    }
    std::sort(m_keys, m_keys + m_numSprites);
    for (int j = 0; j < m_numSprites; ++j)
        m_order[j] = static_cast<int16_t>(((m_keys[j] % 128) + 128) % 128);
}

void xSpriteEngine::UpdateDraw()
{
    m_compose->Open();
    // Sprites to draw lead the order, so the loop stops at the first one that is not;
    // m_numUsedSprites bounds it.
    for (int k = 0; k < m_numUsedSprites; ++k)
    {
        int j = m_order[k];
        if (!xVerify(j >= 0) || !xVerify(j < m_numSprites))
            break;
        xSpriteRecord& s = m_sprites[j];
        if (s.age == eAgeUnborn || s.drawState < eDrawDiff)
            break;
        if (s.artStrip)
        {
            // A difference redraw may draw only within the dirty list; the others draw whole.
            if (s.drawState == eDrawDiff)
                s.artStrip->DrawClipped(m_compose, s.placement, s.frame, s.flags, s.param, m_dirty);
            else
                s.artStrip->Draw(m_compose, s.placement, s.frame, s.flags, s.param);
            if (s.drawState == eDrawStamp && m_background)
            {
                m_background->Open();
                // Leaving solid mode fills the background with the colour before the stamp goes on
                // it.
                if (m_solid)
                {
                    m_solid = false;
                    m_background->ResetState();
                    m_background->SetColor(m_solidColor);
                    m_background->FillRect(m_world);
                }
                s.artStrip->Draw(m_background, s.placement, s.frame, s.flags, s.param);
                m_background->Close();
            }
        }
        // Every drawn entry, even one without art, ends as done.
        s.drawState = eDrawDone;
    }
    m_compose->Close();
}

void xSpriteEngine::UpdateCollectClip()
{
    if (!m_collecting)
        return;
    // While collecting, dirty areas are cut to the collected ones, so only those reach the screen;
    // the rest is drawn in the compose canvas but not presented.
    m_scratch = m_dirty;
    m_dirty.Intersect(m_scratch, m_collected, 0, 10);
}

void xSpriteEngine::UpdatePresent()
{
    // What this frame presents is kept in m_presented.
    m_presented = m_dirty;
    if (!m_screen)
        return;
    for (int k = 0; k < m_dirty.Count(); ++k)
    {
        const xRect& r = m_dirty[k];
        // Moved from world to screen coordinates by the place's top left.
        xRect onScreen = {static_cast<int16_t>(r.left + m_screenPlace.left),
                          static_cast<int16_t>(r.top + m_screenPlace.top),
                          static_cast<int16_t>(r.right + m_screenPlace.left),
                          static_cast<int16_t>(r.bottom + m_screenPlace.top)};
        m_screen->CopyFrom(onScreen, m_compose, r);
    }
}

void xSpriteEngine::UpdateClearDirty() { m_dirty.Clear(); }

void xSpriteEngine::UpdateEndFrame()
{
    // The copies include covered, which UpdateErase erases from next frame.
    for (int i = 0; i < m_numSprites; ++i)
        m_previous[i] = m_sprites[i];
    m_previousCount = m_numSprites;
    for (int i = 0; i < m_numSprites; ++i)
    {
        uint8_t age = m_sprites[i].age;
        // Killed sprites go now, after their last draw; newborns become alive.
        if (age == eAgeDying || age == eAgeBornDying)
            RemoveSprite(static_cast<int16_t>(i));
        else if (age == eAgeBorn)
            m_sprites[i].age = eAgeAlive;
    }
}
