// The background behind every screen: a tiled wallpaper stamped into the sprite engine's background, the
// artwork of the current category, and the background music. One master (made per build of the show);
// screens hold slaves and ask through them.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class AnimateService;
class MusicSequence;

class BackgroundService : public EventHandler
{
public:
    static constexpr int16_t cNoCategory = 14;
    static constexpr int16_t cNoMusic = 10;
    static constexpr int cNumMusics = 9;
    static constexpr int32_t cTileArt = 7140;
    // Tiles take at most this many channels (and never more sprites than the engine has free).
    static constexpr int cMaxTileChannels = 100;

    BackgroundService(EventHandler* pParent, int16_t bMaster);
    ~BackgroundService() override;
    int16_t Handle(Event& event) override;

    // Master: the animators over bounds, the music sequences; tiles at depth, category art at depth + 1.
    virtual void Startup(const HandlerRect& bounds, int16_t depth);
    // Requests. A slave passes them to the master as their owner, and its parent gets the answers; on the
    // master the owner is given (nullptr: no answer).
    void StartTiles(BackgroundService* pOwner = nullptr);
    void StopTiles(BackgroundService* pOwner = nullptr);
    void StartCategory(int16_t category, BackgroundService* pOwner = nullptr);
    void StopCategory(BackgroundService* pOwner = nullptr);
    void LoadMusic(int16_t music);
    void UnloadMusic(int16_t music);
    void StartupMusic(int16_t music);
    void StartMusicForRound(int16_t kind);
    void ShutdownMusic(bool back);

    static int16_t CategoryFromName(const char* name);
    static int32_t CategoryArt(int16_t category);

    BackgroundService* GetMaster() const { return m_pMaster; }
    static BackgroundService* GetMasterInstance() { return sm_pMaster; }
    int16_t GetCurrentCategory() const { return m_pMaster ? m_pMaster->m_category : m_category; }
    int16_t GetCurrentMusic() const { return m_pMaster ? m_pMaster->m_music : m_music; }
    AnimateService* GetTileAnimator() const { return m_pTiles; }
    AnimateService* GetCategoryAnimator() const { return m_pCategoryArt; }
    MusicSequence* GetMusic(int music) const;
    // Tiles started by the last StartTiles.
    int GetTileCount() const { return m_tileCount; }

private:
    // The master a slave's request goes to (nullptr, with a report, once the master is gone).
    BackgroundService* ForwardTo() const;
    int TileCapacity(int needed) const;
    void PostToOwner(BackgroundService*& pOwner, uint32_t type);
    void SolidBlack();
    void OnAnimateDone(const Event& event);

    static BackgroundService* sm_pMaster;
    static BackgroundService* sm_pOwnerStartupTile;
    static BackgroundService* sm_pOwnerShutdownTile;
    static BackgroundService* sm_pOwnerStartupCategory;
    static BackgroundService* sm_pOwnerShutdownCategory;

    bool m_bMaster = false;
    BackgroundService* m_pMaster = nullptr;
    std::vector<BackgroundService*> m_slaves;
    AnimateService* m_pTiles = nullptr;
    AnimateService* m_pCategoryArt = nullptr;
    int16_t m_depth = 0;
    int16_t m_category = cNoCategory;
    int16_t m_music = cNoMusic;
    int m_tileCount = 0;
    bool m_tileCapLogged = false;
    MusicSequence* m_apMusic[cNumMusics] = {};
};
