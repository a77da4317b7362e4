// The game client: the program's application object and the root of the event handler tree. It owns every
// service and client and runs a session from the dispatch file to the end of play: update, logon, the
// room chooser (or a configured room), the logon to the room, the introduction and play; it reacts to
// Exit, New Room, rejected logons, commands from the room's host program and lost connections.
#pragma once
#include "GameClient/Client/ClientProgress.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Client/UpdaterParameters.h"
#include "GameClient/Config/ClientSettings.h"
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/SessionDataProvider.h"
#include "XPlat/X/xApplication.h"
#include <cstdint>
#include <string>

class ClientChildFactory;

// Client states.
enum ClientState : int32_t
{
    eClientCreated = 0,
    eClientStarting = 1,  // dispatch file, updates, resources, logon dialog
    eClientValidated = 2, // account validated; services and screens starting
    eClientChoosing = 3,  // room chooser
    eClientLoggingOn = 4, // logging onto the chosen room
    eClientPlaying = 5,
    eClientQuitting = 6,
};

struct ClientFlags
{
    int16_t accountValidated = 0;
    int16_t uiReady = 0;
    int16_t roomChosen = 0;
    int16_t chooserClosed = 0;
    int16_t loggedOntoRoom = 0;
    int16_t introductionDone = 0;
    int16_t exitRequested = 0;
    int16_t newRoomRequested = 0;
    int16_t logonRejected = 0;
    int16_t updatePending = 0;
    int16_t webPagesSuppressed = 0;
};

class GameClient : public xApplication,
                   public EventHandler,
                   public SessionDataProvider,
                   public OnlineDataProvider
{
public:
    static constexpr uint32_t cDisconnectedBoxMs = 300000;
    static constexpr int32_t cLanguageFilterResource = 1000;

    // Makes the one game client and initialises it inside a protected region; when that fails the object
    // is deleted again and the code raised.
    static GameClient* Create(ClientChildFactory& factory);
    ~GameClient() override;

    void Start() override;
    // One delivery pass over the tree; offers a new room when the game server connection failed.
    void Idle() override;
    void Reset() override;
    void Close() override;
    void Break() override;
    bool HasPendingWork() override;
    bool GetNextDueTime(uint32_t& due) override;

    int16_t Handle(Event& event) override;

    int32_t GetState() const { return m_state; }
    const ClientFlags& Flags() const { return m_flags; }
    const ClientSettings& Settings() const { return m_settings; }
    const DispatchInfo& GetDispatchInfo() const { return m_dispatchInfo; }
    // What the game service reads about the account and the session.
    const char* GetUserName() const override { return m_userName.c_str(); }
    const char* GetPassword() const override { return m_password.c_str(); }
    VersionNumber GetClientVersion() const override { return m_settings.Identity().Version(); }
    uint32_t GetUserSerial() const override { return m_userSerial; }
    uint32_t GetSessionSerial() const override { return m_sessionSerial; }
    int32_t GetSessionSeconds() const override;
    bool GetValidateLogon() const override { return m_settings.Config().m_validateLogon != 0; }
    // The number the "game entered" usage record carries after the game serial: how the room was chosen.
    int32_t GetLogRecord4Number() const override { return m_roomChoiceMethod; }
    // How the room was chosen: 1 for the player, 2 from the list, 3 a friend's room; 0 a configured room.
    void SetRoomChoiceMethod(int32_t method) { m_roomChoiceMethod = method; }
    // What the dispatch, logon and update clients read and set.
    const ClientConfig& GetOnlineConfig() const override { return m_settings.Config(); }
    VersionNumber GetProgramVersion() const override { return m_settings.Identity().Version(); }
    const char* GetProgramFilePath() const override { return m_settings.Identity().ProgramPath().c_str(); }
    const char* GetAdFolderPath() const override { return m_settings.AdFolder().c_str(); }
    void SetAdServerFolder(const char* folder) override { m_adServerFolder = folder ? folder : ""; }
    void SetAdExpirationDays(int32_t days) override { m_adExpirationDays = days; }
    const std::string& GetAdServerFolder() const { return m_adServerFolder; }
    int32_t GetAdExpirationDays() const { return m_adExpirationDays; }
    const std::string& GetRejectionText() const { return m_rejectionText; }
    const GameRoomInfo& GetGameRoom() const { return m_gameRoom; }
    const UpdaterParameters& GetUpdaterParameters() const { return m_updater; }
    const std::string& GetSponsorAdFile() const { return m_sponsorAdFile; }
    const std::string& GetSponsorAdText() const { return m_sponsorAdText; }
    bool WebPagesSuppressed() const { return m_flags.webPagesSuppressed != 0; }

    EventHandler* GetGameService() const { return m_pGameService; }
    EventHandler* GetPlayerDB() const { return m_pPlayerDB; }
    EventHandler* GetUIManager() const { return m_pUIManager; }
    EventHandler* GetBackgroundService() const { return m_pBackground; }
    EventHandler* GetResourceService() const { return m_pResources; }
    EventHandler* GetFileUpdateService() const { return m_pFileUpdate; }

private:
    explicit GameClient(ClientChildFactory& factory);
    void Initialize();

    void BuildShow();
    void TearDownShow();
    void RebuildShow();
    // Starts the shutdown chain unless it already runs.
    void RequestShutdown();
    bool InRoom() const;
    void Play();
    void UpdateAndRestart();
    void RejectedLogon(const Event& event);
    void EndRound();
    void OfferNewRoom();
    void OpenExitPage();
    void PostLogonStartup();
    void HandleStartupDone(const Event& event);
    void HandleShutdownDone(const Event& event);
    void HandleStartPlaying();
    void ChooseGameRoom();
    void LogOntoGameRoom();
    void SponsorAdFileReady(const Event& event);
    // True when the file was added to the updater's command; false when the request was refused.
    bool ResourceUpdateRequest(const Event& event);
    void ReportBadState();

    // Delivery to a child that this build may not have yet: without it, the wait is written to the trace.
    void PostToChild(EventHandler* pChild, Event& event, const char* childName);
    void PostToChild(EventHandler* pChild, uint32_t type, const char* childName);
    void SendToChild(EventHandler* pChild, Event& event, const char* childName);
    void SendToChild(EventHandler* pChild, uint32_t type, const char* childName);

    static void ProgressNotification(ProgressNotice notice, void* context);
    void OnProgressNotice(ProgressNotice notice);
    void CloseProgress();

    ClientChildFactory& m_factory;
    ClientSettings m_settings;
    DispatchInfo m_dispatchInfo;
    bool m_bDispatched = false;

    EventHandler* m_pResources = nullptr;
    EventHandler* m_pAnimate = nullptr;
    EventHandler* m_pDispatchClient = nullptr;
    EventHandler* m_pLogonClient = nullptr;
    EventHandler* m_pFileUpdate = nullptr;
    EventHandler* m_pPlayerDB = nullptr;
    EventHandler* m_pGameService = nullptr;
    EventHandler* m_pSound = nullptr;
    EventHandler* m_pKeyboard = nullptr;
    EventHandler* m_pMouse = nullptr;
    EventHandler* m_pUIManager = nullptr;
    EventHandler* m_pBackground = nullptr;
    ClientProgress* m_pProgress = nullptr;

    bool m_bFileLayerStarted = false;
    bool m_bSocketsStarted = false;
    bool m_bHttpStarted = false;
    bool m_bZipStarted = false;
    bool m_bShowWindowOpen = false;

    // "-undefined-" until the account is validated.
    std::string m_userName;
    std::string m_password;
    uint32_t m_userSerial = 0;
    uint32_t m_sessionSerial = 0;
    std::string m_rejectionText = "There was an unknown server error.";
    GameRoomInfo m_gameRoom;
    UpdaterParameters m_updater;
    std::string m_sponsorAdFile;
    std::string m_sponsorAdText;
    std::string m_adServerFolder;
    int32_t m_adExpirationDays = 90; // until an update script sets it
    int32_t m_state = eClientCreated;
    int32_t m_roomChoiceMethod = 0;
    ClientFlags m_flags;
    // A shutdown chain runs; cleared when the show is built again.
    bool m_bShutdownRequested = false;
};

// The one game client; reported when there is none.
GameClient* GetGameClient();
