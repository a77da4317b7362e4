// Recording doubles of the game client's children.
#include "ChildDoubles.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "XPlat/X/xExcept.h"
#include <algorithm>

// Names the child and writes itself into the factory's slot so the test can reach the live child.
// The slot holds the newest double made for it.
ChildDouble::ChildDouble(EventHandler* pParent, const char* name, ChildDouble** pSlot,
                         std::vector<std::string>* deletions)
    : EventHandler(pParent), m_pSlot(pSlot), m_pDeletions(deletions)
{
    SetName(name);
    *m_pSlot = this;
}

// The slot is cleared only if it still points here, so a newer double in the same slot is left in
// place.
ChildDouble::~ChildDouble()
{
    if (*m_pSlot == this)
        *m_pSlot = nullptr;
    if (m_pDeletions)
        m_pDeletions->push_back(GetName().substr(0, GetName().find('('))); // without the handler's number
}

int16_t ChildDouble::Handle(Event& event)
{
    // The event is recorded before the throw check, so the event that raises the code is recorded
    // too.
    m_received.push_back(event);
    if (m_throwCode != 0 && event.GetType() == m_throwType)
    {
        // The posted event reaches the parent before the code is raised.
        if (m_postBeforeThrow != 0)
            PostTo(GetParent(), m_postBeforeThrow);
        xThrow(m_throwCode);
    }
    return 0;
}

// Copies the matching events in arrival order. Count builds the same copy just to take its size.
std::vector<Event> ChildDouble::Received(uint32_t type) const
{
    std::vector<Event> out;
    for (const Event& e : m_received)
        if (e.GetType() == type)
            out.push_back(e);
    return out;
}

// Writes into the factory's log by reference, so progress calls and creation calls share one
// order. That log must outlive the dialog.
ProgressDouble::ProgressDouble(ProgressNotify notify, void* context, ProgressDouble** pSlot,
                               std::vector<std::string>& log)
    : m_notify(notify), m_context(context), m_pSlot(pSlot), m_log(log)
{
    *m_pSlot = this;
}

ProgressDouble::~ProgressDouble()
{
    if (*m_pSlot == this)
        *m_pSlot = nullptr;
}

void ProgressDouble::SetTitle(const char* text) { m_log.push_back(std::string("Progress title ") + text); }
void ProgressDouble::SetText(const char* text) { m_log.push_back(std::string("Progress text ") + text); }
void ProgressDouble::ResetBar() { m_log.push_back("Progress reset"); }
void ProgressDouble::EnableCancel(bool enable) { m_log.push_back(enable ? "Cancel on" : "Cancel off"); }
void ProgressDouble::SetSecondsRemaining(int seconds)
{
    m_log.push_back("Progress seconds " + std::to_string(seconds));
}
// Logs first, then tells the client the dialog closed. Cancel reports a cancel without adding a
// log entry.
void ProgressDouble::Close()
{
    m_log.push_back("Progress close");
    m_notify(eProgressClosed, m_context);
}
void ProgressDouble::Cancel() { m_notify(eProgressCanceled, m_context); }

// Each Create call logs its entry before it makes anything. The resource, animate, dispatch, logon
// and file update doubles get no deletions list, so they never appear in deletions.
EventHandler* ChildFactoryDouble::CreateResourceService(EventHandler* p)
{
    log.push_back("Create resources");
    return new ChildDouble(p, "ResourceDouble", &resources);
}
EventHandler* ChildFactoryDouble::CreateAnimateService(EventHandler* p)
{
    log.push_back("Create animate");
    // With realShow the product's animate master is returned, and the animate slot stays null.
    if (realShow)
        return ProductChildFactory().CreateAnimateService(p);
    return new ChildDouble(p, "AnimateDouble", &animate);
}
EventHandler* ChildFactoryDouble::CreateDispatchClient(EventHandler* p, const char* userAgent,
                                                       OnlineDataProvider&)
{
    // The user agent is part of the entry, so Calls must be given the full text to count it.
    log.push_back(std::string("Create dispatch ") + userAgent);
    return new ChildDouble(p, "DispatchDouble", &dispatch);
}
EventHandler* ChildFactoryDouble::CreateLogonClient(EventHandler* p, const char* userAgent,
                                                    OnlineDataProvider&)
{
    log.push_back(std::string("Create logon ") + userAgent);
    return new ChildDouble(p, "LogonDouble", &logon);
}
EventHandler* ChildFactoryDouble::CreateFileUpdateService(EventHandler* p, const char* userAgent,
                                                          OnlineDataProvider&)
{
    log.push_back(std::string("Create fileUpdate ") + userAgent);
    return new ChildDouble(p, "FileUpdateDouble", &fileUpdate);
}
EventHandler* ChildFactoryDouble::CreatePlayerDB(EventHandler* p)
{
    log.push_back("Create playerDB");
    return new ChildDouble(p, "PlayerDBDouble", &playerDB, &deletions);
}
EventHandler* ChildFactoryDouble::CreateGameService(EventHandler* p, SessionDataProvider&)
{
    log.push_back("Create game");
    // The entry is logged before the throw, so a failed creation still counts.
    if (gameServiceFailure != 0)
        xThrow(gameServiceFailure);
    return new ChildDouble(p, "GameDouble", &game, &deletions);
}
EventHandler* ChildFactoryDouble::CreateSoundService(EventHandler* p, bool silent)
{
    log.push_back(silent ? "Create sound silent" : "Create sound");
    // Either flag gives the product's sound master, kept in realSoundMaster; the sound slot then
    // stays null.
    if (realSound || realShow)
        return realSoundMaster = ProductChildFactory().CreateSoundService(p, silent);
    return new ChildDouble(p, "SoundDouble", &sound, &deletions);
}
EventHandler* ChildFactoryDouble::CreateKeyboardService(EventHandler* p)
{
    log.push_back("Create keyboard");
    return new ChildDouble(p, "KeyboardDouble", &keyboard, &deletions);
}
EventHandler* ChildFactoryDouble::CreateMouseService(EventHandler* p)
{
    log.push_back("Create mouse");
    return new ChildDouble(p, "MouseDouble", &mouse, &deletions);
}
EventHandler* ChildFactoryDouble::CreateBackgroundService(EventHandler* p, const HandlerRect& bounds)
{
    log.push_back("Create background");
    // The bounds are kept even when the product's background is made.
    backgroundBounds = bounds;
    if (realShow)
        return ProductChildFactory().CreateBackgroundService(p, bounds);
    return new ChildDouble(p, "BackgroundDouble", &background, &deletions);
}
EventHandler* ChildFactoryDouble::CreateUIManager(EventHandler* p, const HandlerRect& bounds)
{
    log.push_back("Create ui");
    uiBounds = bounds;
    return new ChildDouble(p, "UIDouble", &ui, &deletions);
}
ClientProgress* ChildFactoryDouble::CreateProgressDialog(ProgressNotify notify, void* context)
{
    log.push_back("Create progress");
    return new ProgressDouble(notify, context, &progress, log);
}

void ChildFactoryDouble::RegisterResourceFiles(EventHandler*, EventHandler* pController)
{
    log.push_back("RegisterResourceFiles");
    // LoadResourceFiles sends to this controller, so registration must come first.
    m_pController = pController;
}

void ChildFactoryDouble::LoadResourceFiles(EventHandler* pResources)
{
    log.push_back("LoadResourceFiles");
    // For each handle, the resources send an update request to the controller, and the answers are
    // kept in handle order.
    for (int32_t handle : updateHandles)
    {
        Event request(ET_ResourceUpdateRequest);
        request.SetParam(0, handle);
        updateAnswers.push_back(pResources->SendTo(m_pController, request));
    }
}

void ChildFactoryDouble::UnlockResource(EventHandler*, int32_t handle, EventHandler*)
{
    log.push_back("UnlockResource " + std::to_string(handle));
}
std::string ChildFactoryDouble::ResourceFileName(EventHandler*, int32_t handle)
{
    // A negative handle gives no name; 7 gives File7.srf.
    return handle < 0 ? std::string() : "File" + std::to_string(handle) + ".srf";
}
std::string ChildFactoryDouble::ResourceUpdatePath(EventHandler*, int32_t handle)
{
    // A handle of 100 or more gives no path; a smaller one, e.g. 7, names File7.srf in the updates
    // folder.
    return handle >= 100 ? std::string() : "/var/tmp/quor updates/File" + std::to_string(handle) + ".srf";
}
void ChildFactoryDouble::ResetAnimateService(EventHandler* pAnimate)
{
    log.push_back("ResetAnimateService");
    // The call is logged in either case, and only realShow passes it on to the product.
    if (realShow)
        ProductChildFactory().ResetAnimateService(pAnimate);
}
void ChildFactoryDouble::EndGameSession(EventHandler*) { log.push_back("EndGameSession"); }
void ChildFactoryDouble::UninitializeGameService(EventHandler*) { log.push_back("UninitializeGameService"); }
void ChildFactoryDouble::UninitializePlayerDB(EventHandler*) { log.push_back("UninitializePlayerDB"); }
bool ChildFactoryDouble::LoadLanguageFilter(EventHandler*, int32_t resourceId)
{
    log.push_back("LoadLanguageFilter " + std::to_string(resourceId));
    // The filter always reports that it loaded.
    return true;
}
void ChildFactoryDouble::UnloadLanguageFilter() { log.push_back("UnloadLanguageFilter"); }

int ChildFactoryDouble::Calls(const std::string& name) const
{
    // Counts only entries equal to the whole name, not entries that merely start with it.
    return static_cast<int>(std::count(log.begin(), log.end(), name));
}
