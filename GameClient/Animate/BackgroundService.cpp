// Background service: tiles, category artwork, music, and the answers to the screens' requests.
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/MusicSequence.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>

// The single master; slaves pass every request to it.
BackgroundService* BackgroundService::sm_pMaster = nullptr;
// The four owner slots are shared by all instances and hold one pending request of each kind. Each
// slot names the service whose parent gets that request's done event.
BackgroundService* BackgroundService::sm_pOwnerStartupTile = nullptr;
BackgroundService* BackgroundService::sm_pOwnerShutdownTile = nullptr;
BackgroundService* BackgroundService::sm_pOwnerStartupCategory = nullptr;
BackgroundService* BackgroundService::sm_pOwnerShutdownCategory = nullptr;

namespace
{
struct MusicInfo
{
    int32_t baseId;
    int16_t sections;
    int16_t type;
};
// Indexed by music id; each entry gives the sequence's base resource id, its section count and its
// play type.
constexpr MusicInfo cMusics[BackgroundService::cNumMusics] = {
    {3100, 2, 1}, {3000, 4, 1}, {3200, 1, 2}, {3210, 1, 2}, {3220, 1, 2},
    {3230, 1, 2}, {3240, 5, 4}, {3300, 4, 1}, {3400, 1, 3},
};
const char* const cCategoryNames[] = {
    "Sports",    "Show Biz",       "Celebrities",  "Music",   "Politics",           "History",   "Science",
    "Geography", "Current Events", "Food + Drink", "Animals", "General Quorumatic", "Television"};
// Parallel to cCategoryNames: a category id is the index into both tables. cNoCategory (14) lies
// outside them.
constexpr int32_t cCategoryArt[] = {7120, 7080, 7020, 7090, 7100, 7070, 7110,
                                    7060, 7030, 7040, 7010, 7050, 7130};
constexpr int cNumCategories = 13;
} // namespace

BackgroundService::BackgroundService(EventHandler* pParent, int16_t bMaster) : EventHandler(pParent)
{
    if (bMaster)
    {
        SetName("BackgroundServiceMASTER");
        // A second master is reported, then replaces the first in sm_pMaster.
        if (sm_pMaster)
            xReportHere("ERROR: BackgroundService master already instantiated.");
        sm_pMaster = this;
        m_pMaster = this;
        m_bMaster = true;
        return;
    }
    SetName("BackgroundService");
    if (!pParent)
        xReportHere("ERROR: A BackgroundService slave must have a parent.");
    if (!sm_pMaster)
    {
        xReportHere("ERROR: BackgroundService master not instantiated yet.");
        return;
    }
    // A slave registers with its master, so the master's destructor can clear the slave's master
    // pointer.
    m_pMaster = sm_pMaster;
    m_pMaster->m_slaves.push_back(this);
}

BackgroundService::~BackgroundService()
{
    // Clears any owner slot naming this instance, so a later PostToOwner never reaches a destroyed
    // service.
    for (BackgroundService** pp : {&sm_pOwnerStartupTile, &sm_pOwnerShutdownTile, &sm_pOwnerStartupCategory,
                                   &sm_pOwnerShutdownCategory})
        if (*pp == this)
            *pp = nullptr;
    if (!m_bMaster)
    {
        if (m_pMaster)
            std::erase(m_pMaster->m_slaves, this);
        return;
    }
    // Once the master is gone, its slaves' ForwardTo reports and returns null instead of calling
    // into freed memory.
    for (BackgroundService* pSlave : m_slaves)
        pSlave->m_pMaster = nullptr;
    m_slaves.clear();
    for (MusicSequence*& pMusic : m_apMusic)
    {
        delete pMusic;
        pMusic = nullptr;
    }
    delete m_pCategoryArt;
    delete m_pTiles;
    if (sm_pMaster == this)
        sm_pMaster = nullptr;
}

MusicSequence* BackgroundService::GetMusic(int music) const
{
    // Out-of-range ids, including cNoMusic (10), give null.
    return music >= 0 && music < cNumMusics ? m_apMusic[music] : nullptr;
}

void BackgroundService::Startup(const HandlerRect& bounds, int16_t depth)
{
    if (!m_bMaster)
        return;
    SetState({1, 1, bounds});
    const HandlerRect screen = GetScreenBounds();
    m_pTiles = xNew AnimateService(this, 0);
    m_pTiles->Startup(cTileArt, screen, false);
    // Category art is clipped to 1024 x 768 from the screen's top-left. A 1280 x 1024 screen at
    // (0,0) gives (0,0,1024,768).
    HandlerRect limited = screen;
    limited.right = static_cast<int16_t>(std::min<int>(limited.right, limited.left + 1024));
    limited.bottom = static_cast<int16_t>(std::min<int>(limited.bottom, limited.top + 768));
    m_pCategoryArt = xNew AnimateService(this, 0);
    m_pCategoryArt->Startup(-1, limited, false);
    m_category = cNoCategory;
    m_music = cNoMusic;
    sm_pOwnerStartupTile = sm_pOwnerShutdownTile = sm_pOwnerStartupCategory = sm_pOwnerShutdownCategory =
        nullptr;
    m_depth = depth;
    for (int i = 0; i < cNumMusics; ++i)
        m_apMusic[i] = xNew MusicSequence(this, cMusics[i].baseId, cMusics[i].sections, cMusics[i].type);
}

BackgroundService* BackgroundService::ForwardTo() const
{
    if (!m_pMaster)
        xTrace("ERROR: BackgroundService: request refused, the master is gone.");
    return m_pMaster;
}

// The answer goes to the owner's parent, the screen that asked through its slave. The slot is
// cleared in every case, so each request is answered at most once and a null owner only clears.
void BackgroundService::PostToOwner(BackgroundService*& pOwner, uint32_t type)
{
    if (pOwner && pOwner->GetParent())
        PostTo(pOwner->GetParent(), type);
    pOwner = nullptr;
}

void BackgroundService::SolidBlack()
{
    // Uses the engine of the AnimateService master, not the tile animator's own engine.
    AnimateService* pAnimate = AnimateService::GetMasterInstance();
    if (pAnimate && pAnimate->GetEngine())
        pAnimate->GetEngine()->SetSolidBackground(xColor{});
}

void BackgroundService::StartTiles(BackgroundService* pOwner)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->StartTiles(this);
        return;
    }
    if (!m_pTiles)
        return;
    sm_pOwnerStartupTile = pOwner;
    m_tileCount = 0;
    // Frame 1's run gives the tile size. It is empty when no art is loaded or the animator is only
    // simulating.
    const xRect tile =
        m_pTiles->IsArtLoaded() && !m_pTiles->IsSimulating() ? m_pTiles->GetRunBounds(1) : xRect{};
    if (tile.IsEmpty())
    {
        xTrace("ERROR: BackgroundService: no tile frame; the background stays black.");
        PostToOwner(sm_pOwnerStartupTile, ET_BackgroundTileStartupDone);
        return;
    }
    const HandlerRect area = GetScreenBounds();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // Rounds up so the screen is fully covered. A 1024 x 768 area with 100 x 100 tiles needs 11
    // columns and 8 rows, 88 tiles.
    const int columns = (width + tile.Width() - 1) / tile.Width();
    const int rows = (height + tile.Height() - 1) / tile.Height();
    const int cap = TileCapacity(columns * rows);
    // The shortfall is traced only once per service.
    if (columns * rows > cap && !m_tileCapLogged)
    {
        xTrace("BackgroundService: %d tiles needed, only %d drawn.", columns * rows, cap);
        m_tileCapLogged = true;
    }
    if (cap == 0)
    {
        // Nothing to wait for: the show goes on, on black.
        PostToOwner(sm_pOwnerStartupTile, ET_BackgroundTileStartupDone);
        return;
    }
    int k = 0;
    // Column-major order: channel k goes to column i, row j until the cap is reached. The offset
    // places the frame's left and top on the grid cell. With a tile left of 10 and width 100,
    // column 2 gets x offset 190, so the frame starts at 200.
    for (int i = 0; i < columns && k < cap; ++i)
        for (int j = 0; j < rows && k < cap; ++j, ++k)
        {
            AnimatePlayRequest request;
            request.channel = static_cast<int16_t>(k);
            request.first = 1;
            request.flags = 0x8000;
            request.depth = m_depth;
            request.rate = 1500;
            request.offset = {static_cast<int16_t>(i * tile.Width() - tile.left),
                              static_cast<int16_t>(j * tile.Height() - tile.top)};
            m_pTiles->Play(request);
        }
    // Holds the tiles actually started, which can be fewer than needed.
    m_tileCount = k;
}

// Channels the tiles may use: at most 100, and the channels that already hold a sprite from earlier
// tiles plus the sprites the engine has free.
int BackgroundService::TileCapacity(int needed) const
{
    // A channel whose scene is already in use reuses its sprite. Each other channel takes one free
    // sprite, and counting stops at the first channel that finds none left. Needing 10 with
    // channels 0 to 3 in use and 4 free sprites gives 8.
    xSpriteEngine* pEngine = m_pTiles->GetEngine();
    xScene* pScenes = m_pTiles->GetScenePlayer();
    if (!pEngine || !pScenes)
        return 0;
    int freeSprites = xSpriteEngine::cMaxNumSprites - pEngine->GetNumUsedSprites();
    int n = 0;
    for (; n < std::min(needed, cMaxTileChannels); ++n)
    {
        if (pScenes->IsSceneUsed(static_cast<int16_t>(n)))
            continue;
        if (freeSprites == 0)
            break;
        --freeSprites;
    }
    return n;
}

void BackgroundService::StopTiles(BackgroundService* pOwner)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->StopTiles(this);
        return;
    }
    // Does not stop the tile channels: it paints the engine's background black and answers at
    // once.
    SolidBlack();
    // PostToOwner clears the pointer it is given. Passing a local copy leaves the static owner
    // slots untouched.
    BackgroundService* pAsking = pOwner;
    PostToOwner(pAsking, ET_BackgroundTileShutdownDone);
}

int32_t BackgroundService::CategoryArt(int16_t category)
{
    // Negative or out-of-range ids, cNoCategory among them, give -1.
    return category >= 0 && category < cNumCategories ? cCategoryArt[category] : -1;
}

int16_t BackgroundService::CategoryFromName(const char* name)
{
    // A null or unknown name gives cNoCategory.
    for (int i = 0; name && i < cNumCategories; ++i)
        if (std::strcmp(name, cCategoryNames[i]) == 0)
            return static_cast<int16_t>(i);
    return cNoCategory;
}

void BackgroundService::StartCategory(int16_t category, BackgroundService* pOwner)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->StartCategory(category, this);
        return;
    }
    if (!m_pCategoryArt)
        return;
    // The tiles restart with the same owner, so that owner's parent also gets the tile startup
    // answer.
    StartTiles(pOwner);
    // An earlier category request still pending is answered now, before its slot is taken.
    if (m_category != cNoCategory && sm_pOwnerStartupCategory)
        PostToOwner(sm_pOwnerStartupCategory, ET_BackgroundCategoryStartupDone);
    const HandlerRect area = GetScreenBounds();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The same size thresholds as ArtContract::LayoutFor pick the first frame. 800 x 600 starts at
    // frame 25; anything under 800 x 600 starts at 49.
    const int16_t first = width >= 1024 && height >= 768 ? 1 : (width >= 800 && height >= 600 ? 25 : 49);
    // An unknown category is answered at once and leaves no category current. cNoCategory is
    // accepted silently, as a way to ask for no artwork.
    if (CategoryArt(category) < 0)
    {
        if (category != cNoCategory)
            xTrace("Bad category ID");
        BackgroundService* pAsking = pOwner;
        PostToOwner(pAsking, ET_BackgroundCategoryStartupDone);
        m_category = cNoCategory;
        return;
    }
    xVerify(sm_pOwnerStartupCategory == nullptr);
    sm_pOwnerStartupCategory = pOwner;
    // Any earlier category art is unloaded before the new one loads into the same animator.
    if (m_pCategoryArt->IsArtLoaded())
        m_pCategoryArt->Unload();
    m_pCategoryArt->Load(CategoryArt(category));
    AnimatePlayRequest request;
    request.channel = 0;
    request.first = first;
    request.flags = 0x8000;
    // One level above the tiles.
    request.depth = static_cast<int16_t>(m_depth + 1);
    request.rate = 1500;
    m_pCategoryArt->Play(request);
    m_category = category;
}

void BackgroundService::StopCategory(BackgroundService* pOwner)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->StopCategory(this);
        return;
    }
    // Tiles restart with no owner, so their later done event finds an empty slot and is ignored in
    // OnAnimateDone. The stop itself is answered at once.
    StopTiles(nullptr);
    StartTiles(nullptr);
    BackgroundService* pAsking = pOwner;
    PostToOwner(pAsking, ET_BackgroundCategoryShutdownDone);
    m_category = cNoCategory;
}

void BackgroundService::LoadMusic(int16_t music)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->LoadMusic(music);
        return;
    }
    if (music < 0 || music >= cNumMusics)
    {
        xReportHere("ERROR: Invalid background music ID.");
        return;
    }
    xTrace("BackgroundUI: Load Music: %d", music);
    if (m_apMusic[music])
        m_apMusic[music]->Load();
}

void BackgroundService::UnloadMusic(int16_t music)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->UnloadMusic(music);
        return;
    }
    xTrace("BackgroundUI: Unload Music: %d", music);
    MusicSequence* pMusic = GetMusic(music);
    if (!pMusic)
    {
        xTrace("Attention: No music to unload.");
        return;
    }
    pMusic->Unload();
}

void BackgroundService::StartupMusic(int16_t music)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->StartupMusic(music);
        return;
    }
    xTrace("BackgroundUI: Startup Music: %d", music);
    MusicSequence* pMusic = GetMusic(music);
    if (!pMusic)
    {
        xReportHere("ERROR: Music not initialized.");
        return;
    }
    // The playing sequence stops before the new one starts. When m_music is cNoMusic, GetMusic
    // gives null and nothing stops.
    if (MusicSequence* pCurrent = GetMusic(m_music))
        pCurrent->Stop();
    m_music = music;
    pMusic->Startup();
}

void BackgroundService::StartMusicForRound(int16_t kind)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->StartMusicForRound(kind);
        return;
    }
    // Kinds 1, 2 and 3 play musics 3, 4 and 5, and any other kind plays music 0. Music 0 stays
    // loaded. A different earlier music is unloaded after the new one has started.
    const int16_t music = kind == 1 ? 3 : kind == 2 ? 4 : kind == 3 ? 5 : 0;
    const int16_t previous = m_music;
    LoadMusic(music);
    StartupMusic(music);
    if (previous != 0 && previous != music)
        UnloadMusic(previous);
}

void BackgroundService::ShutdownMusic(bool back)
{
    if (!m_bMaster)
    {
        if (BackgroundService* pMaster = ForwardTo())
            pMaster->ShutdownMusic(back);
        return;
    }
    xTrace("BackgroundUI: Shutdown Music: %d", m_music);
    // Going back switches to music 0 unless nothing plays. When music 0 is already current, it
    // falls through and stops everything.
    if (back && m_music != 0)
    {
        if (m_music != cNoMusic)
            StartupMusic(0);
        return;
    }
    if (MusicSequence* pCurrent = GetMusic(m_music))
        pCurrent->Stop();
    // Music 0 is stopped as well, even when another music was current.
    if (m_apMusic[0])
        m_apMusic[0]->Stop();
    m_music = cNoMusic;
}

void BackgroundService::OnAnimateDone(const Event& event)
{
    // Parameter 0 carries the channel that finished.
    const intptr_t channel = event.GetParam(0);
    if (event.GetSource() == m_pTiles && channel == 0)
    {
        // Tiles restarted after a category (StopCategory) have no owner waiting for them: nothing to
        // answer, and no assertion box in the middle of the show.
        if (sm_pOwnerStartupTile)
            PostToOwner(sm_pOwnerStartupTile, ET_BackgroundTileStartupDone);
    }
    else if (event.GetSource() == m_pCategoryArt && channel == 0)
    {
        // A category start must have an owner waiting when its channel 0 completes.
        xVerify(sm_pOwnerStartupCategory);
        PostToOwner(sm_pOwnerStartupCategory, ET_BackgroundCategoryStartupDone);
    }
    else if (event.GetSource() == m_pCategoryArt && channel == 1)
        PostToOwner(sm_pOwnerShutdownCategory, ET_BackgroundCategoryShutdownDone);
}

int16_t BackgroundService::Handle(Event& event)
{
    // A slave answers its owner's start and stop itself, as every service slave does.
    if (!m_bMaster)
    {
        // A slave answers at once and still passes the event to the base handler.
        if (m_pParent && event.GetType() == ET_Startup)
            PostTo(m_pParent, ET_StartupDone);
        else if (m_pParent && event.GetType() == ET_Shutdown)
            PostTo(m_pParent, ET_ShutdownDone);
        return EventHandler::Handle(event);
    }
    switch (event.GetType())
    {
    case ET_Startup:
        // A fresh start forgets every pending owner.
        sm_pOwnerStartupTile = sm_pOwnerShutdownTile = sm_pOwnerStartupCategory = sm_pOwnerShutdownCategory =
            nullptr;
        SolidBlack();
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        xTrace("BackgroundUI: Startup");
        return 1;
    case ET_Shutdown:
        xVerify(!sm_pOwnerShutdownTile);
        xVerify(!sm_pOwnerShutdownCategory);
        SolidBlack();
        if (m_pParent)
        {
            // Tile and category shutdown answers are posted ahead of ShutdownDone; no animation is
            // awaited.
            PostTo(m_pParent, ET_BackgroundTileShutdownDone);
            PostTo(m_pParent, ET_BackgroundCategoryShutdownDone);
            PostTo(m_pParent, ET_ShutdownDone);
        }
        xTrace("BackgroundUI: Shutdown.");
        return 1;
    case ET_AnimateDone:
        OnAnimateDone(event);
        return 1;
    // Sound events from the music sequences are relayed to the parent synchronously as background
    // music events.
    case ET_SoundStart:
        if (m_pParent)
            SendTo(m_pParent, ET_BackgroundMusicStart);
        return 1;
    case ET_SoundDone:
        if (m_pParent)
            SendTo(m_pParent, ET_BackgroundMusicDone);
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}
