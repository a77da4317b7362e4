// The product's children: each creation below makes the real class once it exists in the program.
#include "GameClient/Client/ProductChildFactory.h"

EventHandler* ProductChildFactory::CreateResourceService(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateAnimateService(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateDispatchClient(EventHandler*, const char*) { return nullptr; }
EventHandler* ProductChildFactory::CreateLogonClient(EventHandler*, const char*) { return nullptr; }
EventHandler* ProductChildFactory::CreateFileUpdateService(EventHandler*, const char*) { return nullptr; }
EventHandler* ProductChildFactory::CreatePlayerDB(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateGameService(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateSoundService(EventHandler*, bool) { return nullptr; }
EventHandler* ProductChildFactory::CreateKeyboardService(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateMouseService(EventHandler*) { return nullptr; }
EventHandler* ProductChildFactory::CreateUIManager(EventHandler*, const HandlerRect&) { return nullptr; }
ClientProgress* ProductChildFactory::CreateProgressDialog(ProgressNotify, void*) { return nullptr; }

void ProductChildFactory::RegisterResourceFiles(EventHandler*, EventHandler*) {}
void ProductChildFactory::LoadResourceFiles(EventHandler*) {}
void ProductChildFactory::UnlockResource(EventHandler*, int32_t, EventHandler*) {}
std::string ProductChildFactory::ResourceFileName(EventHandler*, int32_t) { return std::string(); }
std::string ProductChildFactory::ResourceUpdatePath(EventHandler*, int32_t) { return std::string(); }
void ProductChildFactory::ResetAnimateService(EventHandler*) {}
void ProductChildFactory::EndGameSession(EventHandler*) {}
void ProductChildFactory::UninitializeGameService(EventHandler*) {}
void ProductChildFactory::UninitializePlayerDB(EventHandler*) {}
bool ProductChildFactory::LoadLanguageFilter(EventHandler*, int32_t) { return false; }
