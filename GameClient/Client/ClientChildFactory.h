// Creates the game client's children and runs the few calls the game client makes on them besides
// events. The product's factory makes the real children; tests put test doubles in their place and may
// leave children out (a creation that returns nullptr): the game client then writes that the child is
// missing instead of delivering to it.
#pragma once
#include "GameClient/Client/ClientProgress.h"
#include "GameClient/Event/HandlerGeometry.h"
#include <cstdint>
#include <string>

class EventHandler;
class OnlineDataProvider;
class SessionDataProvider;

class ClientChildFactory
{
public:
    virtual ~ClientChildFactory() = default;

    // Children made once, at initialisation; each becomes a child of pParent.
    virtual EventHandler* CreateResourceService(EventHandler* pParent) = 0;
    // Creates and initialises the animate service master; its bounds become the game client's.
    virtual EventHandler* CreateAnimateService(EventHandler* pParent) = 0;
    // The online clients read the configuration, version, paths and ad settings from data (the game
    // client) while they live.
    virtual EventHandler* CreateDispatchClient(EventHandler* pParent, const char* userAgent,
                                               OnlineDataProvider& data) = 0;
    virtual EventHandler* CreateLogonClient(EventHandler* pParent, const char* userAgent,
                                            OnlineDataProvider& data) = 0;
    virtual EventHandler* CreateFileUpdateService(EventHandler* pParent, const char* userAgent,
                                                  OnlineDataProvider& data) = 0;

    // The show's children, made on every build of the show; the services come back initialised. The
    // player database is nullptr when the game service keeps its own: the game client then starts and
    // stops the game service alone.
    virtual EventHandler* CreatePlayerDB(EventHandler* pParent) = 0;
    // The game service reads the account, version and serials from data (the game client) while it lives.
    virtual EventHandler* CreateGameService(EventHandler* pParent, SessionDataProvider& data) = 0;
    virtual EventHandler* CreateSoundService(EventHandler* pParent, bool silent) = 0;
    virtual EventHandler* CreateKeyboardService(EventHandler* pParent) = 0;
    virtual EventHandler* CreateMouseService(EventHandler* pParent) = 0;
    // The background master over bounds (the game client's); its tiles lie at depth -100.
    virtual EventHandler* CreateBackgroundService(EventHandler* pParent, const HandlerRect& bounds) = 0;
    virtual EventHandler* CreateUIManager(EventHandler* pParent, const HandlerRect& bounds) = 0;

    // The start-up progress dialog over the show window; notify is called with context.
    virtual ClientProgress* CreateProgressDialog(ProgressNotify notify, void* context) = 0;

    // Resource service: register the program's resource files, load them (may send
    // ET_ResourceUpdateRequest to the game client), unlock one for a user, and a file's name and the second
    // path of its update.
    virtual void RegisterResourceFiles(EventHandler* pResources, EventHandler* pController) = 0;
    virtual void LoadResourceFiles(EventHandler* pResources) = 0;
    virtual void UnlockResource(EventHandler* pResources, int32_t handle, EventHandler* pUser) = 0;
    virtual std::string ResourceFileName(EventHandler* pResources, int32_t handle) = 0;
    virtual std::string ResourceUpdatePath(EventHandler* pResources, int32_t handle) = 0;

    virtual void ResetAnimateService(EventHandler* pAnimate) = 0;
    // The game service writes its end-of-session log line to the server.
    virtual void EndGameSession(EventHandler* pGameService) = 0;
    virtual void UninitializeGameService(EventHandler* pGameService) = 0;
    virtual void UninitializePlayerDB(EventHandler* pPlayerDB) = 0;
    // Loads the language filter from its resource; false when this build has none.
    virtual bool LoadLanguageFilter(EventHandler* pResources, int32_t resourceId) = 0;
    // Frees the language filter (the game client's end); nothing happens when none is loaded.
    virtual void UnloadLanguageFilter() = 0;
};
