// The product's children: each creation below makes the real class once it exists in the program.
#include "GameClient/Client/ProductChildFactory.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Dispatch/DispatchClient.h"
#include "GameClient/Filter/LanguageFilter.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Logon/LogonClient.h"
#include "GameClient/Progress/DialogProgress.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/UI/ProductScreenFactory.h"
#include "GameClient/UI/UIManager.h"
#include "GameClient/Update/FileUpdateService.h"
#include "XPlat/X/xExcept.h"

namespace
{
ResourceService* Resources(EventHandler* pResources) { return static_cast<ResourceService*>(pResources); }
} // namespace

EventHandler* ProductChildFactory::CreateResourceService(EventHandler* pParent)
{
    return xNew ResourceService(pParent);
}
EventHandler* ProductChildFactory::CreateAnimateService(EventHandler* pParent)
{
    AnimateService* pAnimate = xNew AnimateService(pParent, 1);
    pAnimate->Startup(-1, cScreenRect, false);
    return pAnimate;
}
EventHandler* ProductChildFactory::CreateDispatchClient(EventHandler* pParent, const char* userAgent,
                                                        OnlineDataProvider& data)
{
    DispatchClient* pClient = xNew DispatchClient(pParent, data);
    pClient->Init(userAgent);
    return pClient;
}
EventHandler* ProductChildFactory::CreateLogonClient(EventHandler* pParent, const char* userAgent,
                                                     OnlineDataProvider& data)
{
    LogonClient* pClient = xNew LogonClient(pParent, data);
    pClient->Init(userAgent);
    return pClient;
}
EventHandler* ProductChildFactory::CreateFileUpdateService(EventHandler* pParent, const char* userAgent,
                                                           OnlineDataProvider& data)
{
    FileUpdateService* pService = xNew FileUpdateService(pParent, data);
    pService->Init(userAgent);
    return pService;
}
// The game service keeps its own player database and starts and stops it with itself.
EventHandler* ProductChildFactory::CreatePlayerDB(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateGameService(EventHandler* pParent, SessionDataProvider& data)
{
    QuorGameService::SetSessionDataProvider(&data);
    QuorGameService* pGame = xNew QuorGameService(pParent, true);
    pGame->Initialize();
    return pGame;
}
// Every build of the show chooses the engine again (the master's end resets the choice) and reopens the
// mixer; the no-sound report is made once per run.
EventHandler* ProductChildFactory::CreateSoundService(EventHandler* pParent, bool silent)
{
    SoundService::SetNoSoundSetting(silent ? 1 : 0);
    SoundService* pSound = ::CreateSoundService(pParent, 1);
    if (pSound)
        pSound->Init();
    return pSound;
}
EventHandler* ProductChildFactory::CreateKeyboardService(EventHandler* pParent)
{
    return xNew KeyboardService(pParent, true);
}
EventHandler* ProductChildFactory::CreateMouseService(EventHandler* pParent)
{
    return xNew MouseService(pParent, true);
}
// Made on every build of the show: its music sequences hold slaves of that build's sound master. Missing
// tile or category art leaves the show on black.
EventHandler* ProductChildFactory::CreateBackgroundService(EventHandler* pParent, const HandlerRect& bounds)
{
    BackgroundService* pBackground = xNew BackgroundService(pParent, 1);
    pBackground->Startup(bounds, -100);
    return pBackground;
}
// The show's screens come from the product's screen factory; the room chooser fills the game client's record.
EventHandler* ProductChildFactory::CreateUIManager(EventHandler* pParent, const HandlerRect& bounds)
{
    UIManager* pManager = xNew UIManager(pParent, ProductScreenFactory::Instance());
    if (auto* pClient = dynamic_cast<GameClient*>(pParent))
        pManager->SetSharedGameRoom(&pClient->GetGameRoom());
    // A start-up that fails (fonts missing, say) must not leave the manager and its children behind.
    int16_t code = xProtected([&] { pManager->Initialize(bounds); });
    if (code != 0)
    {
        delete pManager;
        xThrow(code);
    }
    return pManager;
}
ClientProgress* ProductChildFactory::CreateProgressDialog(ProgressNotify notify, void* context)
{
    DialogProgress* pProgress = xNew DialogProgress(notify, context);
    if (!pProgress->IsUp())
    {
        delete pProgress;
        return nullptr;
    }
    return pProgress;
}

void ProductChildFactory::RegisterResourceFiles(EventHandler* pResources, EventHandler* pController)
{
    Resources(pResources)->AddControllerResources(pController);
}

// Downloaded replacements are put in place now; those of the program itself come back to the controller.
void ProductChildFactory::LoadResourceFiles(EventHandler* pResources)
{
    Resources(pResources)->ApplyPendingUpdates();
}

void ProductChildFactory::UnlockResource(EventHandler* pResources, int32_t handle, EventHandler* pUser)
{
    Resources(pResources)->Unlock(handle, pUser);
}

std::string ProductChildFactory::ResourceFileName(EventHandler* pResources, int32_t handle)
{
    return Resources(pResources)->GetName(handle);
}

std::string ProductChildFactory::ResourceUpdatePath(EventHandler* pResources, int32_t handle)
{
    return Resources(pResources)->GetUpdatePath(handle);
}
void ProductChildFactory::ResetAnimateService(EventHandler* pAnimate)
{
    if (pAnimate)
        static_cast<AnimateService*>(pAnimate)->Reset();
}
void ProductChildFactory::EndGameSession(EventHandler*) { QuorGameService::LogSessionEnd(); }
void ProductChildFactory::UninitializeGameService(EventHandler*)
{
    QuorGameService::SetSessionDataProvider(nullptr);
}
void ProductChildFactory::UninitializePlayerDB(EventHandler*) {}
// A logon after a rejected one finds the list loaded already and keeps it.
bool ProductChildFactory::LoadLanguageFilter(EventHandler*, int32_t resourceId)
{
    if (!LanguageFilter::IsLoaded())
        LanguageFilter::Load(resourceId);
    QuorGameService::SetPhraseCheck(LanguageFilter::Check());
    return true;
}
void ProductChildFactory::UnloadLanguageFilter()
{
    QuorGameService::SetPhraseCheck(nullptr);
    LanguageFilter::Unload();
}
