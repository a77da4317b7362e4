// The product's children of the game client: all of them, but for the player database (the game service
// keeps its own) and a progress window that could not open.
#pragma once
#include "GameClient/Client/ClientChildFactory.h"

class ProductChildFactory : public ClientChildFactory
{
public:
    // Each creation here returns the service already started, so the game client can deliver to it
    // at once.
    EventHandler* CreateResourceService(EventHandler* pParent) override;
    EventHandler* CreateAnimateService(EventHandler* pParent) override;
    // The dispatch, logon and file update clients are built with the data provider and initialised
    // with the user agent before they are returned.
    EventHandler* CreateDispatchClient(EventHandler* pParent, const char* userAgent,
                                       OnlineDataProvider& data) override;
    EventHandler* CreateLogonClient(EventHandler* pParent, const char* userAgent,
                                    OnlineDataProvider& data) override;
    EventHandler* CreateFileUpdateService(EventHandler* pParent, const char* userAgent,
                                          OnlineDataProvider& data) override;
    // Always returns null: the game service keeps its own player database.
    EventHandler* CreatePlayerDB(EventHandler* pParent) override;
    // Registers the provider with the game service class before the service is made;
    // UninitializeGameService clears it again.
    EventHandler* CreateGameService(EventHandler* pParent, SessionDataProvider& data) override;
    // May return null when no sound service could be made; Init runs only on one that was.
    EventHandler* CreateSoundService(EventHandler* pParent, bool silent) override;
    EventHandler* CreateKeyboardService(EventHandler* pParent) override;
    EventHandler* CreateMouseService(EventHandler* pParent) override;
    EventHandler* CreateBackgroundService(EventHandler* pParent, const HandlerRect& bounds) override;
    // When start-up fails, the manager is deleted and the code raised again.
    EventHandler* CreateUIManager(EventHandler* pParent, const HandlerRect& bounds) override;
    // Null when the dialog did not come up.
    ClientProgress* CreateProgressDialog(ProgressNotify notify, void* context) override;

    void RegisterResourceFiles(EventHandler* pResources, EventHandler* pController) override;
    void LoadResourceFiles(EventHandler* pResources) override;
    void UnlockResource(EventHandler* pResources, int32_t handle, EventHandler* pUser) override;
    std::string ResourceFileName(EventHandler* pResources, int32_t handle) override;
    std::string ResourceUpdatePath(EventHandler* pResources, int32_t handle) override;
    void ResetAnimateService(EventHandler* pAnimate) override;
    void EndGameSession(EventHandler* pGameService) override;
    void UninitializeGameService(EventHandler* pGameService) override;
    void UninitializePlayerDB(EventHandler* pPlayerDB) override;
    // Loads the list only when it is not loaded yet, and always returns true.
    bool LoadLanguageFilter(EventHandler* pResources, int32_t resourceId) override;
    // The game service's phrase check is cleared before the list is unloaded.
    void UnloadLanguageFilter() override;
};
