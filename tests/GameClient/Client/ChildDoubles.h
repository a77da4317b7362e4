// Test doubles for the game client's children: handlers that record what reaches them, a progress dialog
// that records its calls, and a factory that makes them and records the calls the game client makes.
#pragma once
#include "GameClient/Client/ClientChildFactory.h"
#include "GameClient/Event/EventHandler.h"
#include <map>
#include <string>
#include <vector>

class ChildFactoryDouble;

// Records every event it handles; with a throw code set it raises that code when it handles throwType.
class ChildDouble : public EventHandler
{
public:
    // With deletions, the child's name is added to it when the child is deleted.
    ChildDouble(EventHandler* pParent, const char* name, ChildDouble** pSlot,
                std::vector<std::string>* deletions = nullptr);
    ~ChildDouble() override;
    int16_t Handle(Event& event) override;

    // Events of one type that reached this child, oldest first.
    std::vector<Event> Received(uint32_t type) const;
    int Count(uint32_t type) const { return static_cast<int>(Received(type).size()); }
    void Forget() { m_received.clear(); }

    uint32_t m_throwType = 0;
    int16_t m_throwCode = 0;
    // An event type the child posts to its parent just before it raises its code (0: none).
    uint32_t m_postBeforeThrow = 0;

private:
    std::vector<Event> m_received;
    ChildDouble** m_pSlot;
    std::vector<std::string>* m_pDeletions;
};

class ProgressDouble : public ClientProgress
{
public:
    ProgressDouble(ProgressNotify notify, void* context, ProgressDouble** pSlot,
                   std::vector<std::string>& log);
    ~ProgressDouble() override;
    void SetTitle(const char* text) override;
    void SetText(const char* text) override;
    void ResetBar() override;
    void EnableCancel(bool enable) override;
    void SetSecondsRemaining(int seconds) override;
    void Close() override;
    // The user presses Cancel.
    void Cancel();

private:
    ProgressNotify m_notify;
    void* m_context;
    ProgressDouble** m_pSlot;
    std::vector<std::string>& m_log;
};

class ChildFactoryDouble : public ClientChildFactory
{
public:
    EventHandler* CreateResourceService(EventHandler* pParent) override;
    EventHandler* CreateAnimateService(EventHandler* pParent) override;
    EventHandler* CreateDispatchClient(EventHandler* pParent, const char* userAgent,
                                       OnlineDataProvider& data) override;
    EventHandler* CreateLogonClient(EventHandler* pParent, const char* userAgent,
                                    OnlineDataProvider& data) override;
    EventHandler* CreateFileUpdateService(EventHandler* pParent, const char* userAgent,
                                          OnlineDataProvider& data) override;
    EventHandler* CreatePlayerDB(EventHandler* pParent) override;
    EventHandler* CreateGameService(EventHandler* pParent, SessionDataProvider& data) override;
    EventHandler* CreateSoundService(EventHandler* pParent, bool silent) override;
    EventHandler* CreateKeyboardService(EventHandler* pParent) override;
    EventHandler* CreateMouseService(EventHandler* pParent) override;
    EventHandler* CreateBackgroundService(EventHandler* pParent, const HandlerRect& bounds) override;
    EventHandler* CreateUIManager(EventHandler* pParent, const HandlerRect& bounds) override;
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
    bool LoadLanguageFilter(EventHandler* pResources, int32_t resourceId) override;
    void UnloadLanguageFilter() override;

    // How many calls of one kind the game client made ("Create game", "EndGameSession", ...).
    int Calls(const std::string& name) const;

    // The live children (null once the game client deleted them).
    ChildDouble* resources = nullptr;
    ChildDouble* animate = nullptr;
    ChildDouble* dispatch = nullptr;
    ChildDouble* logon = nullptr;
    ChildDouble* fileUpdate = nullptr;
    ChildDouble* playerDB = nullptr;
    ChildDouble* game = nullptr;
    ChildDouble* sound = nullptr;
    ChildDouble* keyboard = nullptr;
    ChildDouble* background = nullptr;
    ChildDouble* mouse = nullptr;
    ChildDouble* ui = nullptr;
    ProgressDouble* progress = nullptr;

    // A code the next creation of the game service raises (0: none).
    int16_t gameServiceFailure = 0;
    // The product's sound master instead of the double.
    bool realSound = false;
    // The product's animate and background masters (and sound master) in place of doubles.
    bool realShow = false;
    EventHandler* realSoundMaster = nullptr;
    // Resource files that ask for an update while the resource files load, and the game client's answers.
    // A negative handle names no file; a handle of 100 or more has no downloaded replacement.
    std::vector<int32_t> updateHandles;
    std::vector<int16_t> updateAnswers;
    HandlerRect uiBounds = {};
    HandlerRect backgroundBounds = {};
    std::vector<std::string> log;
    // The show's children in the order the game client deleted them.
    std::vector<std::string> deletions;

private:
    EventHandler* m_pController = nullptr;
};
