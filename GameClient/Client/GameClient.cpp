// The game client: initialisation, the show's children, the session's events and the idle pass.
#include "GameClient/Client/GameClient.h"
#include "GameClient/Client/ClientChildFactory.h"
#include "GameClient/Client/ConfiguredGameRoom.h"
#include "GameClient/Config/ConfigFile.h"
#include "GameClient/Config/InstallerOrigin.h"
#include "GameClient/Config/JInvokeBrowser.h"
#include "GameClient/Config/SecureTransport.h"
#include "GameClient/Config/SessionClock.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xPlainFileName.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xTrace.h"
#include "XPlat/X/xUnzip.h"
#include <string>

namespace
{
// The one game client. The constructor registers it and asserts that none exists yet; the
// destructor clears it only if it still points at that instance.
GameClient* sGame = nullptr;

constexpr uint16_t cMaxOpenFiles = 100;
constexpr uint16_t cSocketVersion = 0x0101;
// Limits handed to the socket and HTTP-queue start-up calls in Initialize.
constexpr int16_t cMaxSockets = 12;
constexpr int16_t cMaxHttpQueues = 16;
constexpr uint32_t cHttpNotificationTimeoutMs = 60000;
constexpr int16_t cInternalError = 7;
constexpr int16_t cNoShowWindow = 2;
// Seconds the progress dialog shows as remaining while Play builds the show.
constexpr int cProgressSecondsToPlay = 20;
// The show is a fixed 640 by 480 area that BuildShow centres inside the client's bounds.
constexpr int16_t cShowWidth = 640;
constexpr int16_t cShowHeight = 480;
constexpr const char* cDispatchLocalName = "Dispatch.ini";
constexpr const char* cLogonPlatform = "W";
// A rejection whose reason contains this text is not shown at once. It ends the round as a logon
// rejection instead (see RejectedLogon).
constexpr const char* cAlreadyLoggedOn = "is already logged on";

constexpr const char* cPackagedProgramUpdate =
    "A newer version of Quorumatic is needed. Please update it with your package manager.";

// The files the updater would have to replace in the program's own installation.
bool IsProgramFile(const std::string& name)
{
    // Exact, case-sensitive comparison; any other name counts as content.
    return name == "Quorumatic" || name == "Quorumatic(debug)" || name == cUpdaterProgram;
}

// Codes that Idle answers with the new-room offer instead of ending the program.
bool IsConnectionFailure(int16_t code) { return code == 15 || code == 24 || code == 25; }

void NoteMissing(const EventHandler* pChild, const char* childName)
{
    // Only traces. The caller still stores the null pointer, and later deliveries go through
    // PostToChild or SendToChild, which check it.
    if (!pChild)
        xTrace("GameClient: This build has no %s yet.", childName);
}
} // namespace

GameClient* GetGameClient()
{
    // Returns the instance the constructor registered; calling it before construction or after
    // destruction fails the assert.
    GameClient* pGame = sGame;
    xAssert(pGame != NULL);
    return pGame;
}

GameClient* GameClient::Create(ClientChildFactory& factory)
{
    GameClient* pClient = xNew GameClient(factory);
    // Initialize runs under xProtected, so any xThrow during start-up comes back here as a code.
    // The half-built client is then deleted and the same code thrown on to the caller.
    int16_t code = xProtected([pClient] { pClient->Initialize(); });
    if (code != 0)
    {
        delete pClient;
        xThrow(code);
        return nullptr;
    }
    return pClient;
}

GameClient::GameClient(ClientChildFactory& factory)
    : EventHandler(nullptr), m_factory(factory), m_userName(cUndefinedUserName),
      m_password(cUndefinedUserName)
{
    SetName("GameClient");
    // A second client while the first lives fails the assert.
    xAssert(sGame == nullptr);
    sGame = this;
}

void GameClient::Initialize()
{
    xRandSeed(xStartupSeed());

    xFileStartup(cMaxOpenFiles);
    // Each subsystem's flag is set right after its start-up call returns. If a later step throws,
    // the destructor undoes only the steps that completed.
    m_bFileLayerStarted = true;
    // The program folder first, so that a downloaded update there wins over the installed content.
    xFileAddToSearchPath(xFileSpec(xGetProgramFolder()));
    // An empty content folder name means there is none, so only the program folder is searched.
    if (*xGetContentFolder())
        xFileAddToSearchPath(xFileSpec(xGetContentFolder()));
    xSockStartupInfo socketInfo{};
    xSockStartup(nullptr, cSocketVersion, &socketInfo, cMaxSockets);
    m_bSocketsStarted = true;
    xSockQStartup(cMaxHttpQueues, nullptr, cHttpNotificationTimeoutMs, 0);
    m_bHttpStarted = true;
    xUnzipStartup();
    m_bZipStarted = true;

    // Settings are loaded from the program path before anything reads Config or Identity.
    m_settings.Load(xGetArg(0));

    // Without a show window start-up fails with cNoShowWindow, which Create passes on to its
    // caller.
    if (!xOpenShowWindow("Quorumatic"))
        xThrow(cNoShowWindow);
    m_bShowWindowOpen = true;

    // Resource files are registered now but loaded only on ET_FileUpdateContinue, after the file
    // update service has had its turn.
    m_pResources = m_factory.CreateResourceService(this);
    NoteMissing(m_pResources, "resource service");
    if (m_pResources)
        m_factory.RegisterResourceFiles(m_pResources, this);

    m_pAnimate = m_factory.CreateAnimateService(this);
    NoteMissing(m_pAnimate, "animate service");
    // The client takes the animate service's bounds; BuildShow later centres the show within them.
    if (m_pAnimate)
        SetBounds(m_pAnimate->GetBounds());

    const char* userAgent = m_settings.Identity().UserAgent();
    // The client passes itself as the online data provider. The online children read it while they
    // live, so they must be deleted before the client, as the destructor does.
    m_pDispatchClient = m_factory.CreateDispatchClient(this, userAgent, *this);
    NoteMissing(m_pDispatchClient, "dispatch client");
    m_pLogonClient = m_factory.CreateLogonClient(this, userAgent, *this);
    NoteMissing(m_pLogonClient, "logon client");
    m_pFileUpdate = m_factory.CreateFileUpdateService(this, userAgent, *this);
    NoteMissing(m_pFileUpdate, "file update service");
}

GameClient::~GameClient()
{
    // The progress dialog goes first, then the show's children, then the children made in
    // Initialize. Only after all handlers are gone are the subsystems they use shut down.
    CloseProgress();
    TearDownShow();
    delete m_pFileUpdate;
    delete m_pLogonClient;
    delete m_pDispatchClient;
    delete m_pAnimate;
    delete m_pResources;
    // The filter is unloaded after the resource service is deleted; the factory does nothing when
    // none is loaded.
    m_factory.UnloadLanguageFilter();
    m_pFileUpdate = m_pLogonClient = m_pDispatchClient = m_pAnimate = m_pResources = nullptr;
    if (m_bHttpStarted)
        xSockQCleanup();
    if (m_bSocketsStarted)
        xSockCleanup();
    if (m_bZipStarted)
        xUnzipCleanup();
    if (m_bFileLayerStarted)
    {
        xFileRemoveFromSearchPath(xFileSpec(xGetProgramFolder()));
        if (*xGetContentFolder())
            xFileRemoveFromSearchPath(xFileSpec(xGetContentFolder()));
        // If removing the two folders leaves the search path empty, the path is reset before the
        // file layer shuts down.
        if (xFileSearchPathCount() == 0)
            xFileResetSearchPath();
        xFileCleanup();
    }
    if (m_bShowWindowOpen)
        xCloseShowWindow();
    if (sGame == this)
        sGame = nullptr;
}

void GameClient::Start()
{
    // Any earlier dialog is closed first, so at most one exists. A missing dialog is tolerated;
    // Close then treats closing the window while starting as a quit.
    CloseProgress();
    m_pProgress = m_factory.CreateProgressDialog(&GameClient::ProgressNotification, this);
    if (!m_pProgress)
        xTrace("ERROR: GameClient: The start-up progress window did not open; starting without it.");
    m_state = eClientStarting;

    const ClientConfig& config = m_settings.Config();
    std::string localPath = std::string(xGetProgramFolder()) + cDispatchLocalName;
    Event event(ET_GetDispatchInfo);
    event.SetParam(0, config.m_dispatchServerName);
    event.SetParam(1, static_cast<int32_t>(config.m_dispatchServerPort));
    event.SetParam(2, config.m_dispatchFile);
    event.SetParam(3, localPath);
    event.SetParam(4, cProductCode);
    // The dispatch request carries a fixed version 1.0.0 with cNone as its last part, not the
    // identity version that PostLogonStartup sends.
    event.SetParam(5, VersionNumber(1, 0, 0, VersionNumber::cNone).Format());
    // Handle continues from ET_GetDispatchInfoDone through file update, resources, show, logon,
    // game service, player database and UI manager.
    PostToChild(m_pDispatchClient, event, "dispatch client");
}

void GameClient::Idle()
{
    // Events are handled under xProtected, so a throw in any handler returns here as a code.
    // Connection failures offer a new room and keep the client running. The quit code opens the
    // exit page before passing the quit on, and any other code is rethrown.
    int16_t code = xProtected([this] { HandleEvents(); });
    if (IsConnectionFailure(code))
    {
        OfferNewRoom();
        return;
    }
    if (code == cQuitCode)
    {
        OpenExitPage();
        xThrow(cQuitCode);
    }
    if (code != 0)
        xThrow(code);
}

void GameClient::Reset() {}

void GameClient::Close()
{
    // Once Exit has been accepted, further closes are ignored because the shutdown chain is
    // already running.
    if (m_flags.exitRequested)
        return;
    // Exit is ignored while starting; without a progress dialog to cancel, closing the window is the
    // user's only way out, so it quits.
    if (m_state == eClientStarting && !m_pProgress)
    {
        xTrace("GameClient: Window closed while starting; quitting.");
        xPostQuitMessage(0);
        return;
    }
    // Otherwise the close is handled as the control panel's Exit, which acts only while choosing,
    // logged onto a room or playing.
    PostTo(this, ET_ControlPanelExit);
}

// Sent synchronously, so the main menu opens at once when the state lies between validated and
// playing.
void GameClient::Break() { SendTo(this, ET_MainMenu); }

bool GameClient::HasPendingWork() { return HasPendingWorkInTree(xTickCount()); }

bool GameClient::GetNextDueTime(uint32_t& due) { return GetNextDueTimeInTree(due); }

int32_t GameClient::GetSessionSeconds() const { return GetSessionDuration(); }

void GameClient::OfferNewRoom()
{
    int answer =
        xMessageBox("There is a problem communicating with the game server.\nSelect OK to choose another "
                    "game room or Cancel to quit.",
                    "Disconnected", xMB_OKCANCEL | xMB_ICONINFORMATION | xMB_TASKMODAL, cDisconnectedBoxMs);
    // Only OK continues; Cancel or any other answer throws the quit code out of Idle.
    if (answer != xIDOK)
        xThrow(cQuitCode);
    // The rebuild runs protected, so a failure ends the program with an error box instead of
    // leaving a half-built show. newRoomRequested lets ChooseGameRoom open the chooser again
    // without another account validation.
    int16_t code = xProtected([this] {
        RebuildShow();
        m_flags.newRoomRequested = 1;
        PostTo(this, ET_Startup);
    });
    if (code != 0)
    {
        xErrorBox("Failed to Restart", "%s", "Unable to restart game. Exiting.");
        xThrow(cQuitCode);
    }
    xSetErrorCode(0);
}

// The dispatch record names no exit page; its web server's page is the one the service shows at the end.
void GameClient::OpenExitPage()
{
    // Nothing opens before a dispatch record has arrived or when the record names no web server.
    if (!m_bDispatched || m_dispatchInfo.m_webServerName.empty())
        return;
    OpenWebPage(m_settings.Config().m_invokeBrowser != 0, WebPagesSuppressed(),
                m_dispatchInfo.m_webServerName.c_str(), m_dispatchInfo.m_webServerPort,
                m_dispatchInfo.m_successPage.c_str());
}

void GameClient::BuildShow()
{
    // The player database comes first and is not reported when missing, because nullptr is a valid
    // answer meaning the game service keeps its own.
    m_pPlayerDB = m_factory.CreatePlayerDB(this);
    // The client is the session data provider, so the game service must be deleted before the
    // client; TearDownShow, which the destructor calls, does that.
    m_pGameService = m_factory.CreateGameService(this, *this);
    NoteMissing(m_pGameService, "game service");
    // One pending window message is handled between creations while the show is built.
    PumpOneMessage();
    m_pSound = m_factory.CreateSoundService(this, m_settings.Config().m_noSoundSupport != 0);
    NoteMissing(m_pSound, "sound service");
    PumpOneMessage();
    m_pKeyboard = m_factory.CreateKeyboardService(this);
    NoteMissing(m_pKeyboard, "keyboard service");
    m_pMouse = m_factory.CreateMouseService(this);
    NoteMissing(m_pMouse, "mouse service");
    PumpOneMessage();
    HandlerRect bounds = GetBounds();
    m_pBackground = m_factory.CreateBackgroundService(this, bounds);
    NoteMissing(m_pBackground, "background service");
    // The show is centred in the client's bounds. With bounds 0,0,800,600, left is (800-640)/2 =
    // 80 and top is (600-480)/2 = 60, which gives 80,60,720,540. Bounds narrower than 640 give a
    // negative left.
    int16_t left = static_cast<int16_t>(bounds.left + (bounds.right - bounds.left - cShowWidth) / 2);
    int16_t top = static_cast<int16_t>(bounds.top + (bounds.bottom - bounds.top - cShowHeight) / 2);
    HandlerRect show = {left, top, static_cast<int16_t>(left + cShowWidth),
                        static_cast<int16_t>(top + cShowHeight)};
    m_pUIManager = m_factory.CreateUIManager(this, show);
    NoteMissing(m_pUIManager, "UI manager");
    PumpOneMessage();
}

void GameClient::TearDownShow()
{
    // Children are deleted in reverse order of creation. Each pointer is nulled, so a second call,
    // as from the destructor after RebuildShow, deletes nothing twice.
    delete m_pUIManager;
    m_pUIManager = nullptr;
    delete m_pBackground;
    m_pBackground = nullptr;
    delete m_pMouse;
    m_pMouse = nullptr;
    delete m_pKeyboard;
    m_pKeyboard = nullptr;
    delete m_pSound;
    m_pSound = nullptr;
    // The game service and player database are both uninitialised through the factory before
    // either is deleted.
    if (m_pGameService)
        m_factory.UninitializeGameService(m_pGameService);
    if (m_pPlayerDB)
        m_factory.UninitializePlayerDB(m_pPlayerDB);
    delete m_pGameService;
    m_pGameService = nullptr;
    delete m_pPlayerDB;
    m_pPlayerDB = nullptr;
}

void GameClient::RequestShutdown()
{
    // One shutdown chain at a time: a second request (Exit during New Room, a rejection after Exit) only
    // adds its flag, which the end of the chain reads.
    if (m_bShutdownRequested)
        return;
    m_bShutdownRequested = true;
    // Posted, so the current handler finishes first. ET_Shutdown then stops the player database,
    // the game service and finally the client in turn.
    PostTo(this, ET_Shutdown);
}

bool GameClient::InRoom() const
{
    // Logged onto the room while the introduction still runs: the player may leave as while playing.
    return m_state == eClientLoggingOn && m_flags.loggedOntoRoom;
}

void GameClient::RebuildShow()
{
    // Clears the shutdown latch so that the new show's session can be ended again.
    m_bShutdownRequested = false;
    TearDownShow();
    if (m_pAnimate)
        m_factory.ResetAnimateService(m_pAnimate);
    BuildShow();
}

void GameClient::ProgressNotification(ProgressNotice notice, void* context)
{
    // context is the client pointer given to CreateProgressDialog in Start.
    static_cast<GameClient*>(context)->OnProgressNotice(notice);
}

void GameClient::OnProgressNotice(ProgressNotice notice)
{
    if (notice == eProgressClosed)
    {
        xTrace("GameClient: Progress Dialog shutdown done.");
        return;
    }
    xTrace("GameClient: Progress Dialog canceled.");
    // The range check relies on the enum order running from eClientCreated to eClientQuitting.
    if (m_state > eClientQuitting || m_state < eClientCreated)
    {
        xReportHere("GameClient: Bad state.");
        xThrow(cInternalError);
        return;
    }
    // Cancel during choosing or playing ends the session through the shutdown chain. During
    // start-up the program closes the dialog and quits through ET_ProgressShutdown.
    if (m_state == eClientChoosing || m_state == eClientPlaying)
        RequestShutdown();
    else
        PostTo(this, ET_ProgressShutdown);
}

void GameClient::CloseProgress()
{
    ClientProgress* pProgress = m_pProgress;
    // The member is cleared before Close, so a notification or re-entrant call during Close finds
    // no dialog and does not close or delete it again.
    m_pProgress = nullptr;
    if (!pProgress)
        return;
    pProgress->Close();
    delete pProgress;
}

void GameClient::PostToChild(EventHandler* pChild, Event& event, const char* childName)
{
    // Delivery to a child the factory did not create is traced and dropped, never treated as an
    // error.
    if (pChild)
    {
        PostTo(pChild, event);
        return;
    }
    xTrace("GameClient: There is no %s: %s not delivered.", childName, event.GetTypeName());
}

void GameClient::PostToChild(EventHandler* pChild, uint32_t type, const char* childName)
{
    Event event(type);
    PostToChild(pChild, event, childName);
}

void GameClient::SendToChild(EventHandler* pChild, Event& event, const char* childName)
{
    if (pChild)
    {
        SendTo(pChild, event);
        return;
    }
    // Nothing to stop when the child does not exist.
    if (event.GetType() != ET_Shutdown)
        xTrace("GameClient: There is no %s: %s not delivered.", childName, event.GetTypeName());
}

void GameClient::SendToChild(EventHandler* pChild, uint32_t type, const char* childName)
{
    Event event(type);
    SendToChild(pChild, event, childName);
}

void GameClient::ReportBadState()
{
    // Only states outside the enum's range are reported; a valid state that does not fit the
    // request is ignored silently.
    if (m_state > eClientQuitting || m_state < eClientCreated)
        xReportHere("GameClient: Bad state.");
}

int16_t GameClient::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_GetDispatchInfoDone: {
        const DispatchInfo* pInfo = GetDispatchInfoParam(event, 0);
        // pInfo is nullptr, already reported, when parameter 0 holds no dispatch record; the event
        // is then dropped.
        if (!pInfo)
            return 0;
        // The record may already be the client's own copy. Copying only from another record avoids
        // assigning the copy to itself.
        if (pInfo != &m_dispatchInfo)
            m_dispatchInfo = *pInfo;
        SecureTransport::Use(m_dispatchInfo);
        m_bDispatched = true;
        Event startup(ET_Startup);
        // Children get the address of the client's own copy, which lives as long as the client.
        SetDispatchInfoParam(startup, 0, &m_dispatchInfo);
        PostToChild(m_pFileUpdate, startup, "file update service");
        return 0;
    }
    case ET_FileUpdateContinue:
        if (m_pProgress)
        {
            m_pProgress->SetTitle("Starting Game");
            m_pProgress->SetText("Loading resources...");
        }
        // The updater starts a new argument list from the program path. ET_ResourceUpdateRequest
        // events raised while resources load add file pairs to it and set updatePending.
        m_updater.Begin(m_settings.Identity().ProgramPath());
        if (m_pResources)
            m_factory.LoadResourceFiles(m_pResources);
        else
            xTrace("GameClient: There is no resource service: no resource files loaded.");
        // If any file needs replacing, the program quits for the updater instead of building the
        // show.
        if (m_flags.updatePending)
            UpdateAndRestart();
        else
            Play();
        return 0;
    case ET_FileUpdateWait:
        xTrace("**** GameClient: FileUpdateService is currently downloading mandatory files.  Please wait. "
               "****");
        return 0;
    case ET_ResourceUpdateRequest:
        // 0 tells the resource service that the update was not taken care of and stays pending.
        return ResourceUpdateRequest(event) ? 1 : 0;
    case ET_ResourceUnlockRequest:
        // Resources are unlocked only while starting or quitting; in other valid states the
        // request is ignored.
        if (m_state == eClientStarting || m_state == eClientQuitting)
        {
            if (m_pResources)
                m_factory.UnlockResource(m_pResources, static_cast<int32_t>(event.GetParam(0)), this);
        }
        else if (m_state < eClientCreated || m_state > eClientQuitting)
            xReportHere("ERROR: GameClient in a bad state.");
        return 0;
    case ET_LogonSuccess:
        xTrace("GameClient: LogonClient succeeded.");
        // The logon client is stopped synchronously before its results are read from the event.
        SendToChild(m_pLogonClient, ET_Shutdown, "logon client");
        event.GetParam(0, m_userName);
        event.GetParam(1, m_password);
        m_userSerial = static_cast<uint32_t>(event.GetParam(2));
        m_sessionSerial = static_cast<uint32_t>(event.GetParam(3));
        SetConfigUserName(m_userName.c_str());
        StartSession();
        m_flags.accountValidated = 1;
        m_state = eClientValidated;
        if (!m_factory.LoadLanguageFilter(m_pResources, cLanguageFilterResource))
            xTrace("GameClient: There is no language filter: phrases and chat go unchecked.");
        // Posted, so the startup chain (game service, then player database, then UI manager)
        // begins after this handler returns.
        PostTo(this, ET_Startup);
        return 0;
    case ET_LogonCanceled:
        xTrace("GameClient: LogonClient canceled.");
        SendToChild(m_pLogonClient, ET_Shutdown, "logon client");
        // Cancel and failure both end the program through the quit code, which Idle passes on.
        xThrow(cQuitCode);
        return 0;
    case ET_LogonFailed:
        xTrace("GameClient: LogonClient failed.");
        SendToChild(m_pLogonClient, ET_Shutdown, "logon client");
        xThrow(cQuitCode);
        return 0;
    case ET_Startup:
        SendToChild(m_pGameService, ET_Startup, "game service");
        return 0;
    case ET_StartupDone:
        HandleStartupDone(event);
        return 0;
    case ET_Shutdown:
        // A round ended for a new room or after a rejection writes no end-of-session line; only a
        // final shutdown writes it.
        if (!m_flags.newRoomRequested && !m_flags.logonRejected && m_pGameService)
            m_factory.EndGameSession(m_pGameService);
        // A child this build lacks has nothing to stop: the chain goes on past it.
        if (m_pPlayerDB)
            PostTo(m_pPlayerDB, ET_Shutdown);
        else if (m_pGameService)
            PostTo(m_pGameService, ET_Shutdown);
        else
            PostTo(this, ET_ShutdownDone);
        return 0;
    case ET_ShutdownDone:
        HandleShutdownDone(event);
        return 0;
    case ET_ProgressShutdown:
        CloseProgress();
        xThrow(cQuitCode);
        return 0;
    case ET_ControlPanelExit:
        // Exit is accepted while choosing, logged onto a room or playing.
        if (m_state == eClientChoosing || m_state == eClientPlaying || InRoom())
        {
            xTrace("**** GameClient: Got Exit from control panel. ****");
            m_flags.exitRequested = 1;
            RequestShutdown();
        }
        else
            ReportBadState();
        return 0;
    case ET_ControlPanelNewRoom:
        // Unlike Exit, New Room is not accepted while the chooser is open.
        if (m_state == eClientPlaying || InRoom())
        {
            xTrace("**** GameClient: Got Choose New Room from control panel. ****");
            m_flags.newRoomRequested = 1;
            RequestShutdown();
        }
        else
            ReportBadState();
        return 0;
    case ET_ChooseGameRoom:
        ChooseGameRoom();
        return 0;
    case ET_GameRoomChoosen:
        // The record must be exactly GameRoomInfo::cSize bytes of data; anything else is dropped
        // and the current room stays unchanged.
        if (event.GetParamType(0) != ePTData || event.GetParamLength(0) != GameRoomInfo::cSize)
        {
            xTrace("ERROR: GameClient: %s without a game room record.", event.GetDebugName());
            return 0;
        }
        event.GetParam(0, m_gameRoom.Bytes(), static_cast<int>(GameRoomInfo::cSize));
        m_flags.roomChosen = 1;
        // The logon waits for both the choice and the chooser's close, in either order; whichever
        // comes second starts it.
        SendTo(this, ET_LogOntoGameRoom);
        return 0;
    case ET_ChooseGameRoomDone:
        m_flags.chooserClosed = 1;
        SendTo(this, ET_LogOntoGameRoom);
        // The first time through, the instructions start now and the room logon runs alongside
        // them.
        if (!m_flags.introductionDone && !m_flags.exitRequested)
            PostToChild(m_pUIManager, ET_PlayInstructions, "UI manager");
        return 0;
    case ET_LogOntoGameRoom:
        LogOntoGameRoom();
        return 0;
    case ET_LogOntoGameRoomDone:
        // While choosing, a completed room logon is ignored. In any state other than logging on or
        // choosing, it is an internal error.
        if (m_state == eClientLoggingOn)
        {
            m_flags.loggedOntoRoom = 1;
            SendTo(this, ET_StartPlaying);
        }
        else if (m_state != eClientChoosing)
        {
            xTrace("GameClient: Bad state.");
            xThrow(cInternalError);
        }
        return 0;
    case ET_QuorLogonRejected:
        xTrace("GameClient: Got LogonRejected");
        RejectedLogon(event);
        return 0;
    case ET_InstructionsDone: {
        // The file and text come from the last ET_SponsorAdFileReady and are empty if none arrived
        // or the name was refused.
        Event ad(ET_PlaySponsorAd);
        ad.SetParam(0, m_sponsorAdFile);
        ad.SetParam(1, m_sponsorAdText);
        PostToChild(m_pUIManager, ad, "UI manager");
        return 0;
    }
    case ET_PlaySponsorAdDone:
        // The introduction runs in this order: instructions, sponsor ad, Jovium, then the
        // introduction itself.
        PostToChild(m_pUIManager, ET_PlayJovium, "UI manager");
        return 0;
    case ET_BackgroundMusicStart:
    case ET_BackgroundMusicDone:
        // The background master is this client's child, so its music events arrive here; they are the show's,
        // and the UI manager passes them on to the introduction, which waits for them.
        if (m_pUIManager)
            PostTo(m_pUIManager, event.GetType());
        return 0;
    case ET_PlayJoviumDone:
        PostToChild(m_pUIManager, ET_PlayIntroduction, "UI manager");
        return 0;
    case ET_IntroductionDone:
        m_flags.introductionDone = 1;
        SendTo(this, ET_StartPlaying);
        return 0;
    case ET_StartPlaying:
        HandleStartPlaying();
        return 0;
    case ET_MainMenu:
        if (m_state >= eClientValidated && m_state <= eClientPlaying)
            SendToChild(m_pUIManager, ET_ControlPanelStartup, "UI manager");
        else if (m_state < eClientCreated || m_state > eClientQuitting)
            xTrace("GameClient: Unknown state.");
        return 0;
    case ET_QuorCommand: {
        xTrace("GameClient: Got QuorCommand");
        // A command of 0 or 1 ends the session, and 2 asks for a new room as the control panel
        // would. Other values are traced and ignored.
        intptr_t command = event.GetParam(0);
        if (command == 0)
            RequestShutdown();
        else if (command == 1)
        {
            xTrace("Attention: Client was just asked to Join Another Game Room,\n           but it doesn't "
                   "know how to do that yet!");
            RequestShutdown();
        }
        else if (command == 2)
            PostTo(this, ET_ControlPanelNewRoom);
        else
            xTrace("Attention: GameClient: Unknown QuorCommand %ld ignored.", static_cast<long>(command));
        return 0;
    }
    case ET_QuorSponsorAd:
    case ET_QuorListStart:
    case ET_QuorListItem:
    case ET_QuorListEnd:
        PostToChild(m_pFileUpdate, event, "file update service");
        return 0;
    case ET_SponsorAdFileReady:
        SponsorAdFileReady(event);
        return 0;
    case ET_ChatMessageIn:
    case ET_ChatMessageOut:
    case ET_ChatCommand:
        // Chat events are sent synchronously to the UI manager.
        SendToChild(m_pUIManager, event, "UI manager");
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}

void GameClient::HandleStartupDone(const Event& event)
{
    EventHandler* pSource = event.GetSource();
    // Each child reports ET_StartupDone in turn and moves the chain on. The client's own
    // ET_StartupDone, posted once the UI manager reports, marks the UI ready. Reports from any
    // other source are ignored.
    if (pSource == this)
    {
        m_flags.uiReady = 1;
        // A configured room skips the chooser and the introduction and logs on directly.
        if (!m_settings.Config().m_gotoGameRoom)
        {
            SendTo(this, ET_ChooseGameRoom);
            return;
        }
        m_gameRoom = ConfiguredGameRoom(m_settings.Config());
        m_flags.roomChosen = 1;
        m_flags.chooserClosed = 1;
        m_flags.introductionDone = 1;
        PostTo(this, ET_LogOntoGameRoom);
    }
    else if (pSource && pSource == m_pGameService)
    {
        // Without a player database of its own (the game service may keep it) the UI manager is next.
        if (m_pPlayerDB)
            PostTo(m_pPlayerDB, ET_Startup);
        else
            PostToChild(m_pUIManager, ET_Startup, "UI manager");
    }
    else if (pSource && pSource == m_pPlayerDB)
        PostToChild(m_pUIManager, ET_Startup, "UI manager");
    else if (pSource && pSource == m_pUIManager)
        PostTo(this, ET_StartupDone);
}

void GameClient::HandleShutdownDone(const Event& event)
{
    EventHandler* pSource = event.GetSource();
    // The client's own ET_ShutdownDone ends the round. The reports from the player database and
    // game service only pass the chain on.
    if (pSource == this)
        EndRound();
    else if (pSource && pSource == m_pPlayerDB)
    {
        if (m_pGameService)
            PostTo(m_pGameService, ET_Shutdown);
        else
            PostTo(this, ET_ShutdownDone);
    }
    else if (pSource && pSource == m_pGameService)
        PostTo(this, ET_ShutdownDone);
}

// Playing starts once both the room's logon and the introduction are done, in either order; the state
// becomes "playing" only then, so that a logon completing after the introduction is still expected.
void GameClient::HandleStartPlaying()
{
    if (!m_flags.loggedOntoRoom || !m_flags.introductionDone)
        return;
    // The player left (or was sent away) while the introduction still ran.
    if (m_bShutdownRequested)
    {
        xTrace("GameClient: The session is ending; play does not start.");
        return;
    }
    // newRoomRequested stays set until play really starts in the new room.
    m_state = eClientPlaying;
    if (!m_flags.newRoomRequested)
        xTrace("**** GameClient: Start Playing. ****");
    else
    {
        xTrace("**** GameClient: Start Playing in another room. ****");
        m_flags.newRoomRequested = 0;
    }
    PostToChild(m_pGameService, ET_StartPlaying, "game service");
}

void GameClient::ChooseGameRoom()
{
    // The state becomes choosing on every call. The chooser opens only for a new-room request, or
    // the first time once both the account is validated and the UI is ready; uiReady is consumed
    // so a repeat opens no second chooser.
    m_state = eClientChoosing;
    m_flags.roomChosen = 0;
    m_flags.chooserClosed = 0;
    bool open = false;
    if (m_flags.newRoomRequested)
        open = true;
    else if (m_flags.accountValidated && m_flags.uiReady)
    {
        m_flags.uiReady = 0;
        open = true;
    }
    if (!open)
        return;
    Event choose(ET_ChooseGameRoom);
    SetDispatchInfoParam(choose, 0, &m_dispatchInfo);
    PostToChild(m_pUIManager, choose, "UI manager");
}

void GameClient::LogOntoGameRoom()
{
    // The logon starts only when a room has been chosen and the chooser has closed.
    if (!m_flags.roomChosen || !m_flags.chooserClosed)
        return;
    // The game service is going down: a room chosen after Exit would log on to it.
    if (m_flags.exitRequested)
    {
        xTrace("GameClient: Room chosen after Exit is dropped.");
        return;
    }
    xTrace("**** GameClient: Logging Onto Game room. ****");
    m_state = eClientLoggingOn;
    // A logon to an earlier room does not count for this one.
    m_flags.loggedOntoRoom = 0;
    Event logon(ET_LogOntoGameRoom);
    // The record's bytes are copied into the event.
    logon.SetParam(0, static_cast<const void*>(m_gameRoom.Bytes()),
                   static_cast<uint16_t>(GameRoomInfo::cSize));
    PostToChild(m_pGameService, logon, "game service");
}

void GameClient::RejectedLogon(const Event& event)
{
    std::string reason;
    // A reason that is not a string stays empty.
    if (event.GetParamType(0) == ePTString)
        event.GetParam(0, reason);
    // The room's session reads a rejection until play has really started, which may be after the state
    // has become "playing"; it is handled as during the room logon.
    bool roomLogon = m_state == eClientLoggingOn || m_state == eClientPlaying;
    if (roomLogon && m_bShutdownRequested)
    {
        xTrace("GameClient: Rejection while the session is already ending: \"%s\".", reason.c_str());
        return;
    }
    // During a room logon, a reason without "already logged on" is shown at once and treated as a
    // request for another room. "Already logged on", or any rejection while choosing, ends the
    // round as a logon rejection that EndRound shows after the rebuild.
    if (roomLogon && reason.find(cAlreadyLoggedOn) == std::string::npos)
    {
        // The server's text is shown as it stands, never read as a format.
        xErrorBox("Game Room", "%s", reason.c_str());
        m_flags.newRoomRequested = 1;
        RequestShutdown();
        return;
    }
    if (roomLogon || m_state == eClientChoosing)
    {
        m_flags.logonRejected = 1;
        // An empty reason keeps the previous rejection text.
        if (!reason.empty())
            m_rejectionText = reason;
        RequestShutdown();
        return;
    }
    xTrace("GameClient: Bad state.");
    xThrow(cInternalError);
}

void GameClient::EndRound()
{
    // A rejection is handled first: the show is rebuilt, the reason shown and the logon client
    // started again. A new-room request rebuilds the show and restarts the session. Exit overrides
    // both and quits.
    if (m_flags.logonRejected && !m_flags.exitRequested)
    {
        m_flags.logonRejected = 0;
        RebuildShow();
        xErrorBox("Can Not Logon", "%s", m_rejectionText.c_str());
        PostLogonStartup();
        return;
    }
    if (m_flags.newRoomRequested && !m_flags.exitRequested)
    {
        RebuildShow();
        PostTo(this, ET_Startup);
        return;
    }
    m_state = eClientQuitting;
    xTrace("**** GameClient: Quit. ****");
    xThrow(cQuitCode);
}

void GameClient::Play()
{
    xTrace("**** GameClient: Play game. ****");
    if (m_pProgress)
    {
        m_pProgress->SetText("Initializing...");
        m_pProgress->ResetBar();
        m_pProgress->EnableCancel(false);
        m_pProgress->SetSecondsRemaining(cProgressSecondsToPlay);
    }
    BuildShow();
    // The show is built while the dialog still shows progress, and the dialog closes once the
    // build is done.
    CloseProgress();
    const ClientConfig& config = m_settings.Config();
    if (!config.m_gotoGameRoom)
    {
        PostLogonStartup();
        return;
    }
    // A configured room skips the logon client: the client posts itself a logon success with the
    // configured user and password and zero serials.
    Event success(ET_LogonSuccess);
    success.SetParam(0, config.m_gameRoomUserName);
    success.SetParam(1, config.m_gameRoomUserPassword);
    success.SetParam(2, static_cast<uint32_t>(0));
    success.SetParam(3, static_cast<uint32_t>(0));
    PostTo(this, success);
}

void GameClient::PostLogonStartup()
{
    Event startup(ET_Startup);
    SetDispatchInfoParam(startup, 0, &m_dispatchInfo);
    startup.SetParam(1, cProductCode);
    startup.SetParam(2, GetInstallerOriginID());
    startup.SetParam(3, m_settings.Identity().Version().Format());
    startup.SetParam(4, cLogonPlatform);
    PostToChild(m_pLogonClient, startup, "logon client");
}

void GameClient::UpdateAndRestart()
{
    xTrace("**** GameClient: Update resources and restart. ****");
    // The flag is set before the program quits for the update below.
    m_flags.webPagesSuppressed = 1;
    xTrace("PARMS for updater %s", m_updater.Text().c_str());
    // A launch failure is an internal error. After a successful launch the program quits and
    // leaves the files to the updater.
    if (!m_updater.Launch(xGetProgramFolder()))
    {
        xReportHere("GameClient: An error occurred trying to invoke QuorUpd.exe.");
        xThrow(cInternalError);
        return;
    }
    xThrow(cQuitCode);
}

bool GameClient::ResourceUpdateRequest(const Event& event)
{
    // Returns true only when a replacement has been queued for the updater.
    int32_t handle = static_cast<int32_t>(event.GetParam(0));
    std::string name = m_pResources ? m_factory.ResourceFileName(m_pResources, handle) : std::string();
    // Names that are not plain file names are refused, so that updates touch only files named
    // directly in the program folder.
    if (!xIsPlainFileName(name))
    {
        xTrace("ERROR: GameClient: No updatable resource file for handle %d.", handle);
        return false;
    }
    // A non-empty content folder means an installed program.
    if (*xGetContentFolder())
    {
        // An installed program belongs to the package manager: neither it nor its updater is replaced
        // here, and the session ends as a declined mandatory update ends it.
        if (IsProgramFile(name))
        {
            xTrace("Attention: GameClient: The program update %s cannot be applied to an installed program.",
                   name.c_str());
            xMessageBox(cPackagedProgramUpdate, "Quorumatic", xMB_OK | xMB_ICONINFORMATION | xMB_TASKMODAL);
            CloseProgress();
            xThrow(cQuitCode);
            return false;
        }
        // Content in the user's folder that is in use: its download stays beside it and is put in place
        // at the next start, before anything opens it.
        xTrace("GameClient: %s is in use; its update waits for the next start.", name.c_str());
        return false;
    }
    std::string update = m_factory.ResourceUpdatePath(m_pResources, handle);
    if (update.empty())
    {
        xTrace("ERROR: GameClient: No downloaded replacement for resource file %s.", name.c_str());
        return false;
    }
    // Pairs go in as target, then download: the file's path in the program folder, followed by its
    // downloaded replacement.
    m_updater.Add(std::string(xGetProgramFolder()) + name);
    m_updater.Add(update);
    m_flags.updatePending = 1;
    return true;
}

void GameClient::SponsorAdFileReady(const Event& event)
{
    std::string name;
    if (event.GetParamType(0) == ePTString)
        event.GetParam(0, name);
    if (xIsPlainFileName(name))
    {
        const std::string& folder = m_settings.AdFolder();
        // With folder "Ads" and name "a.jpg" the file is "Ads/a.jpg"; "Ads/" also gives
        // "Ads/a.jpg"; an empty folder gives "/a.jpg".
        bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
        m_sponsorAdFile = folder + (separated ? "" : "/") + name;
    }
    else
    {
        xTrace("ERROR: GameClient: Sponsor ad file name refused: \"%s\".", name.c_str());
        m_sponsorAdFile.clear();
    }
    // Cleared first, so that an earlier ad's text does not carry over when the event has none.
    m_sponsorAdText.clear();
    if (event.GetParamType(1) == ePTString)
        event.GetParam(1, m_sponsorAdText);
    // Once the ad file is known, the instructions may be skipped.
    PostToChild(m_pUIManager, ET_InstructionsAllowSkip, "UI manager");
}
