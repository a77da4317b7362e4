// The game room session: lifecycle, logon handshake, log-off, commands to the ZireZir and time-outs.
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/AnswerCheck.h"
#include "GameClient/Game/LogonResponse.h"
#include "GameClient/Game/PhraseCheck.h"
#include "GameClient/Game/QuorCommandFormatter.h"
#include "GameClient/Game/QuorWords.h"
#include "GameClient/Game/SessionDataProvider.h"
#include "GameClient/Game/UsageLogRecord.h"
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xTrace.h"
#include <cstring>

namespace
{
// The service class record is built once, on the first call, and shared by master and slaves.
// Master() reads pMaster from it, and the three messages are its texts for a missing master, a
// second start-up and a shut-down before start-up.
ServiceClass& Class()
{
    static ServiceClass sClass = [] {
        ServiceClass c("QuorGameService", "Quor Game Service", eServiceTable);
        c.noMasterYet = "ERROR: QuorGameService master not instantiated.";
        c.startedTwice = "***** Attention ******: Quor Game Service slave started up more than once.";
        c.shutdownBeforeStart = "***** Attention ******: Quor Game Service slave shutdown before startup.";
        return c;
    }();
    return sClass;
}

// One session state for the whole program. The static accessors read it directly, and the
// converter receives it by reference in the constructor.
QuorSessionState sState;
// Set through SetSessionDataProvider and never deleted here. While it is null, usage records are
// dropped and OnLogonNow fails.
SessionDataProvider* sProvider = nullptr;
// Set through SetPhraseCheck and not owned. While it is null, CheckLanguage reports no
// objectionable word.
PhraseCheck* sPhraseCheck = nullptr;

// States of the session (11 to 24 are the show's phases, set by the ZireZir's messages).
enum : int32_t
{
    // These values are stored in sState.state and tested by every handler; OnTimer chooses its
    // failure message from them.
    eShuttingDown = 0,
    eShutDown = 1,
    eStartingUp = 2,
    eStarted = 3,
    eJoining = 4,
    eWaitingForLogonNow = 5,
    eLogonSent = 6,
    eLoggedOn = 7,
    eLoggingOff = 8,
    eLeaving = 9,
    eStartPlaySent = 10,
};

// Passwords never reach the trace log.
const char* const cMaskedPassword = "********";

// Returns the source text, not the buffer, so callers may pass no buffer and still get the value.
// At most size - 1 characters are copied: size 4 and "abcdef" give "abc". The text itself must not
// be null.
const char* CopyOut(const char* text, char* buffer, size_t size)
{
    if (buffer && size > 0)
    {
        size_t n = strnlen(text, size - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return text;
}

// A part not set up yet (null) is nobody: an event without a source must not pass for it.
bool ComesFrom(const Event& event, const EventHandler* pPart)
{
    return pPart && event.GetSource() == pPart;
}
} // namespace

// The converter shares the session state and calls back into this object through its hooks.
QuorGameService::QuorGameService(EventHandler* pParent, bool bMaster)
    : EventService(pParent, bMaster, Class()), m_converter(sState, *this)
{
}

QuorGameService::~QuorGameService()
{
    // Only the master creates the IRC client, timer and player database in InitializeMaster, so a
    // slave has nothing to delete.
    if (!IsMaster())
        return;
    delete m_pPlayerDB;
    delete m_pTimer;
    delete m_pIRC;
    m_pPlayerDB = nullptr;
    m_pTimer = nullptr;
    m_pIRC = nullptr;
}

// Null until a master has been recorded in the class record; callers below check for that.
QuorGameService* QuorGameService::Master()
{
    return static_cast<QuorGameService*>(Class().pMaster);
}

void QuorGameService::SetSessionDataProvider(SessionDataProvider* pProvider)
{
    sProvider = pProvider;
}

void QuorGameService::SetPhraseCheck(PhraseCheck* pCheck)
{
    sPhraseCheck = pCheck;
}

void QuorGameService::InitializeMaster()
{
    // A second call does nothing, so the parts are never created twice.
    if (m_pIRC)
        return;
    IRCSettings settings; // "UnknownServer", port 0, a generated nickname, "UnknownUser", ...
    m_pIRC = xNew IRCClient(this);
    m_pIRC->Init(settings);
    m_pTimer = xNew TimerEventHandler(this);
    m_pPlayerDB = xNew PlayerDBService(this, true);
    m_pPlayerDB->Initialize();
    // The shared state is reset only after the parts exist.
    sState.Reset();
}

// Accessors

const char* QuorGameService::GetBotNickname(char* buffer, size_t size)
{
    return CopyOut(sState.room.GetText(GameRoomInfo::cBotNickname), buffer, size);
}

const char* QuorGameService::GetNickname(char* buffer, size_t size)
{
    QuorGameService* pMaster = Master();
    // The nickname lives in the master's IRC client, so a slave reads it through the master; with
    // no master the result is empty.
    return CopyOut(pMaster ? pMaster->OwnNickname() : "", buffer, size);
}

const char* QuorGameService::GetOwnPlayerName(char* buffer, size_t size)
{
    // GetNickname is called without a buffer here, and only its returned pointer is used for the
    // lookup.
    const char* name = PlayerDBService::GetPlayerName(GetNickname(), nullptr, 0);
    return CopyOut(name, buffer, size);
}

const char* QuorGameService::GetGameRoomName(char* buffer, size_t size)
{
    return CopyOut(sState.room.GetText(GameRoomInfo::cRoomName), buffer, size);
}

const char* QuorGameService::GetCategory(char* buffer, size_t size)
{
    return CopyOut(sState.category, buffer, size);
}

const char* QuorGameService::GetAcronym(char* buffer, size_t size)
{
    return CopyOut(sState.acronym, buffer, size);
}

const char* QuorGameService::GetFaceoffPlayerName(int index)
{
    // Only indices 0 and 1 exist; any other index yields an empty text.
    return index == 0 || index == 1 ? sState.faceoffNames[index] : "";
}

int32_t QuorGameService::GetRoundNumber()
{
    return sState.roundNumber;
}

int32_t QuorGameService::GetGameSerial()
{
    return sState.gameSerial;
}

int16_t QuorGameService::IsFaceoffPlayer()
{
    return sState.faceoffPlayer;
}

uint16_t QuorGameService::GetFaceoffNumber()
{
    return sState.faceoffNumber;
}

int16_t QuorGameService::IsCleanRoom()
{
    // The room's 16-bit clean-language field; nonzero marks a clean room.
    return static_cast<int16_t>(sState.room.GetUShort(GameRoomInfo::cCleanLanguage));
}

uint32_t QuorGameService::RoundTimeLeft(bool extra)
{
    // The current tick count is passed in so the state computes time left from its own stored
    // start times.
    return sState.RoundTimeLeft(extra, xTickCount());
}

uint32_t QuorGameService::AnswerTime(bool longAllowance)
{
    return sState.AnswerTime(longAllowance, xTickCount());
}

bool QuorGameService::IsValidAnswer(const char* text)
{
    return AnswerCheck::IsValidAnswer(sState.acronym, text);
}

int QuorGameService::CheckLanguage(const char* text, char* out, size_t size)
{
    // The result is 1 on every path. Callers learn of a bad word only from out, which is left
    // empty when there is none.
    if (!out || size == 0)
        return 1;
    out[0] = '\0';
    // Outside clean rooms, or with no filter installed, out stays empty and every phrase passes.
    if (IsCleanRoom() && sPhraseCheck)
    {
        sPhraseCheck->FindObjectionableWord(text ? text : "", out, size);
        // Forces a terminator even if the filter filled all size bytes.
        out[size - 1] = '\0';
    }
    return 1;
}

const QuorSessionState& QuorGameService::GetSessionState()
{
    return sState;
}

int32_t QuorGameService::GetState()
{
    return sState.state;
}

// Usage log records

void QuorGameService::LogAdPlayed(const char* adName, int32_t playMilliseconds)
{
    if (QuorGameService* pMaster = Master())
    {
        // Rounds to the nearest second: 2500 ms gives 3, 1499 ms gives 1, and a negative time
        // gives 0.
        long seconds = playMilliseconds < 0 ? 0 : static_cast<long>(playMilliseconds / 1000.0 + 0.5);
        // Gives "serial,ad,seconds", with a negative game serial written as 0.
        std::string further = std::to_string(sState.gameSerial < 0 ? 0 : sState.gameSerial) + "," +
                              (adName ? adName : "") + "," + std::to_string(seconds);
        pMaster->SendRecord(2, further);
    }
}

void QuorGameService::LogFaceoffResult(int32_t outcome, int32_t secondValue)
{
    QuorGameService* pMaster = Master();
    if (!pMaster)
        return;
    // Record 8 is sent for any outcome, known or not. Record 9 follows only for outcomes 2 to 4.
    pMaster->SendRecord(8, UsageLogRecord::Join({sState.gameSerial, outcome}));
    if (outcome < 1 || outcome > 4)
    {
        xTrace("ERROR: Unknown faceoff state.");
        return;
    }
    if (outcome != 1)
        pMaster->SendRecord(9, UsageLogRecord::Join({sState.gameSerial, secondValue}));
}

void QuorGameService::LogSessionEnd()
{
    if (QuorGameService* pMaster = Master())
        pMaster->SendRecord(11, UsageLogRecord::Join({sState.gameSerial < 0 ? 0 : sState.gameSerial}));
}

void QuorGameService::SendRecord(int type, const std::string& further)
{
    // Records go out only when a provider exists and its GetValidateLogon is true; otherwise they
    // are silently dropped.
    if (!sProvider || !sProvider->GetValidateLogon())
        return;
    std::string record =
        UsageLogRecord::Format(type, sProvider->GetSessionSerial(), sProvider->GetSessionSeconds(), further);
    // Each usage record reaches the ZireZir as a quoted log_string command, cut to fit
    // cMaxQuotedCommand.
    SendToBot(QuorCommandFormatter::LogString(record.c_str()));
}

// Hooks of the converter

const char* QuorGameService::OwnNickname()
{
    // The IRC client replaces a generated nickname that the server finds taken: read it afresh each time.
    QuorGameService* pMaster = Master();
    // Only the master holds the IRC client; each instance copies the name into its own buffer,
    // which the returned pointer refers to.
    IRCClient* pIRC = pMaster ? pMaster->m_pIRC : nullptr;
    if (pIRC)
        pIRC->GetNickname(m_ownNickname, sizeof m_ownNickname);
    else
        m_ownNickname[0] = '\0';
    return m_ownNickname;
}

void QuorGameService::LookupPlayerName(const char* nickname, char* out, size_t size)
{
    // Only the returned name is used; the lookup is given no buffer.
    CopyOut(PlayerDBService::GetPlayerName(nickname, nullptr, 0), out, size);
}

void QuorGameService::SendLogRecord(int type, const std::string& further)
{
    SendRecord(type, further);
}

// Without a provider the number is 0.
int32_t QuorGameService::LogRecord4Number()
{
    return sProvider ? sProvider->GetLogRecord4Number() : 0;
}

void QuorGameService::EnteredPlaying()
{
    Event waiting(ET_QuorWaitingToPlay);
    PostToUsers(waiting);
}

void QuorGameService::ListSyncRequested()
{
    // Sent to this service's own queue, so the acknowledgment to the bot goes out from Handle, in
    // order with other events.
    SendTo(this, ET_QuorListSyncAcknowledge);
}

// Helpers

void QuorGameService::Fail(const char* text)
{
    // Traces the reason, then throws cFailureCode. Handlers write "return Fail(...)" so no step
    // after a failure runs.
    xTrace("%s", text);
    xThrow(cFailureCode);
}

void QuorGameService::RestartTimer(uint32_t ms)
{
    if (!m_pTimer)
        return;
    // Timer 0 is the only one used: clearing before setting leaves at most one pending time-out,
    // and the newest setting wins.
    m_pTimer->ClearTimer(0);
    m_pTimer->SetTimer(0, ms, 0);
}

void QuorGameService::ClearTimer()
{
    if (m_pTimer)
        m_pTimer->ClearTimer(0);
}

void QuorGameService::SendToBot(const std::string& line)
{
    // Before InitializeMaster there is no IRC client, and the line is dropped.
    if (!m_pIRC)
        return;
    Event message(ET_IRCSendPrivateMessage);
    // The bot's nickname comes from the room record, so it is empty until a room has been logged
    // onto.
    message.SetParam(0, sState.room.GetText(GameRoomInfo::cBotNickname));
    message.SetParam(1, line);
    PostTo(m_pIRC, message);
}

// Events

int16_t QuorGameService::Handle(Event& event)
{
    // Slaves only pass events to the base class; all session steps run in the master.
    if (!IsMaster())
        return EventService::Handle(event);
    switch (event.GetType())
    {
    case ET_Startup:
        OnStartup();
        return 1;
    case ET_StartupDone:
        OnStartupDone(event);
        return 1;
    case ET_Shutdown:
        OnShutdown();
        return 1;
    case ET_ShutdownDone:
        OnShutdownDone(event);
        return 1;
    case ET_LogOntoGameRoom:
        OnLogOntoGameRoom(event);
        return 1;
    case ET_IRCJoinChannelDone:
        OnJoinChannelDone();
        return 1;
    case ET_QuorLogonNow:
        OnLogonNow(event);
        return 1;
    case ET_QuorLogonAccepted:
        OnLogonAccepted(event);
        return 1;
    case ET_StartPlaying:
        OnStartPlaying();
        return 1;
    case ET_LogOffOfGameRoom:
        OnLogOff();
        return 1;
    case ET_LogOffOfGameRoomDone:
        // Only the done event this service posts itself in OnLogOff advances the log-off; one from
        // any other source is taken and ignored.
        if (event.GetSource() == this)
            OnLogOffDone();
        return 1;
    case ET_IRCLeaveChannelDone:
        OnLeaveChannelDone();
        return 1;
    case ET_QuorListSyncAcknowledge:
        xTrace("QuorGameService: Acknowledging Server Sync Request.");
        SendToBot(QuorCommandFormatter::ListSyncAcknowledge());
        return 1;
    case ET_QuorResponse:
        OnResponse(event);
        return 1;
    case ET_BotCommand:
        OnBotCommand(event);
        return 1;
    case ET_ChatMessageOut:
        OnChatOut(event);
        return 1;
    case ET_ChatMessageIn:
        // A chat message posted by this service is copied to the parent of every slave, each post
        // going through that slave.
        if (event.GetSource() == this)
            for (int i = 0; i < GetSlaveCount(); ++i)
                if (EventService* pSlave = GetSlave(i))
                    if (EventHandler* pUser = pSlave->GetParent())
                        pSlave->PostTo(pUser, event);
        return 1;
    case ET_IRCMessage:
        // An IRC message or timer event from any other source, or one with no source, is
        // swallowed.
        if (ComesFrom(event, m_pIRC))
            OnIRCMessage(event);
        return 1;
    case ET_Timer:
        if (ComesFrom(event, m_pTimer))
            OnTimer();
        return 1;
    default:
        // Events this service posted to itself that no case above handles, such as converter
        // output from OnIRCMessage, go to the users.
        if (event.GetSource() == this)
        {
            PostToUsers(event);
            return 1;
        }
        return EventService::Handle(event);
    }
}

void QuorGameService::OnStartup()
{
    // Start-up is accepted only from eShutDown; any other state throws.
    if (sState.state != eShutDown)
        return Fail("ERROR: QuorGameService can't startup now.");
    sState.state = eStartingUp;
    PostTo(m_pIRC, ET_Startup);
    PostTo(m_pPlayerDB, ET_Startup);
    // If the IRC client does not answer in time, OnTimer fails with the start-up message.
    RestartTimer(cLongTimeoutMs);
}

void QuorGameService::OnStartupDone(const Event& event)
{
    // The player database answers too; only the IRC client's answer completes the start.
    if (!ComesFrom(event, m_pIRC))
        return;
    if (sState.state != eStartingUp)
        return Fail("ERROR: QuorGameService unexpectedly got an ET_StartupDone event.");
    ClearTimer();
    sState.state = eStarted;
    PostTo(m_pParent, ET_StartupDone);
}

void QuorGameService::OnShutdown()
{
    // While logged on, shut-down becomes a log-off first. OnLogOffDone sees shutdownPending and
    // posts ET_Shutdown again, and with loggedOn cleared this branch is then skipped.
    if (sState.loggedOn)
    {
        // Log off first; the shutdown resumes when the log-off is done.
        sState.shutdownPending = 1;
        PostTo(this, ET_LogOffOfGameRoom);
        return;
    }
    // Shut-down itself checks no state, so it can begin from any state once logged off.
    sState.state = eShuttingDown;
    PostTo(m_pIRC, ET_Shutdown);
    PostTo(m_pPlayerDB, ET_Shutdown);
    RestartTimer(cLongTimeoutMs);
}

void QuorGameService::OnShutdownDone(const Event& event)
{
    // As in start-up, only the IRC client's done event completes the shut-down.
    if (!ComesFrom(event, m_pIRC))
        return;
    if (sState.state != eShuttingDown)
        return Fail("ERROR: QuorGameService unexpectedly got an ET_ShutdownDone event.");
    ClearTimer();
    sState.state = eShutDown;
    PostTo(m_pParent, ET_ShutdownDone);
}

void QuorGameService::OnLogOntoGameRoom(Event& event)
{
    if (sState.state != eStarted)
        return Fail("ERROR: QuorGameService can't log onto game room now.");
    // Zero-filled, so a record of the wrong size or type gives an all-empty room, not stale bytes.
    uint8_t bytes[GameRoomInfo::cSize] = {};
    if (event.GetParamType(0) == ePTData && event.GetParamLength(0) == GameRoomInfo::cSize)
        event.GetParam(0, bytes, static_cast<int>(sizeof bytes));
    else
        xTrace("ERROR: QuorGameService got a game room record of the wrong size.");
    // The GameRoomInfo constructor also puts a NUL at the end of every text field.
    sState.room = GameRoomInfo(bytes);
    xTrace("QuorGameService: Log onto game room");
    xTrace("    Game room name: %s", sState.room.GetText(GameRoomInfo::cRoomName));
    sState.state = eJoining;
    xTrace("QuorGameService: Join channel");
    xTrace("    Server name:    %s", sState.room.GetText(GameRoomInfo::cServerName));
    xTrace("    Server port:    %d", sState.room.GetUShort(GameRoomInfo::cServerPort));
    xTrace("    Channel name:   %s", sState.room.GetText(GameRoomInfo::cChannelName));
    Event join(ET_IRCJoinChannel);
    join.SetParam(0, sState.room.GetText(GameRoomInfo::cServerName));
    join.SetParam(1, sState.room.GetUShort(GameRoomInfo::cServerPort));
    join.SetParam(2, sState.room.GetText(GameRoomInfo::cChannelName));
    PostTo(m_pIRC, join);
    // If the join is not confirmed in time, OnTimer fails with the joining message.
    RestartTimer(cLongTimeoutMs);
}

void QuorGameService::OnJoinChannelDone()
{
    // A late join confirmation during shut-down is ignored instead of being treated as a failure.
    if (sState.state == eShuttingDown)
    {
        xTrace("QuorGameService: Ignoring \"Join IRC Channel Done\" event while shutting down.");
        return;
    }
    if (sState.state != eJoining)
        return Fail("ERROR: QuorGameService unexpectedly got a Join Channel Done event from the IRC Client.");
    // A separate wait, cLogonWaitMs, for the ZireZir's logon-now message.
    RestartTimer(cLogonWaitMs);
    sState.state = eWaitingForLogonNow;
    xTrace("QuorGameService: Join IRC Channel Done.  Wait for Logon Now...");
}

void QuorGameService::OnLogonNow(const Event& event)
{
    if (sState.state == eShuttingDown)
    {
        xTrace("QuorGameService: Ignoring \"Logon Now\" event while shutting down.");
        return;
    }
    if (sState.state != eWaitingForLogonNow)
        return Fail("ERROR: QuorGameService unexpectedly got a Logon Now event from the server.");
    RestartTimer(cLongTimeoutMs);
    sState.state = eLogonSent;
    // The code travels as a signed parameter; it is an unsigned 32-bit number.
    uint32_t code = static_cast<uint32_t>(event.GetParam(0));
    std::string message = event.GetText(1);
    xTrace("QuorGameService: Received Logon Now from server.");
    xTrace("    Authenticate code = %lu", static_cast<unsigned long>(code));
    xTrace("    Logon message     = \"%s\"", message.c_str());

    if (!xVerify(sProvider))
        return Fail("ERROR: QuorGameService has no account to log on with.");
    // Depends only on the code, so the same code always gives the same response.
    uint32_t response = LogonResponse::Compute(code);
    VersionNumber version = sProvider->GetClientVersion();
    std::string userName = sProvider->GetUserName() ? sProvider->GetUserName() : "";
    std::string password = sProvider->GetPassword() ? sProvider->GetPassword() : "";
    // The logon line travels through the IRC layers, whose trace lines show what is sent: mask the
    // password as it appears on the wire.
    if (!password.empty())
        xTraceSetSecret(("\"" + QuorCommandFormatter::ReplaceQuotes(password.c_str()) + "\"").c_str());
    SendToBot(QuorCommandFormatter::Logon(userName.c_str(), password.c_str(), response, version,
                                          sProvider->GetUserSerial(), sProvider->GetSessionSerial()));
    xTrace("QuorGameService: Logon.");
    xTrace("    User name         = \"%s\"", userName.c_str());
    xTrace("    Password          = \"%s\"", cMaskedPassword);
    xTrace("    Encrypted value   = %lu", static_cast<unsigned long>(response));
    xTrace("    Client version    = %s", version.Format());
    xTrace("    Client build SN   = %d", static_cast<int>(version.Build()));
    xTrace("    User SN           = %lu", static_cast<unsigned long>(sProvider->GetUserSerial()));
    xTrace("    Session SN        = %lu", static_cast<unsigned long>(sProvider->GetSessionSerial()));
    // The client is logging on to the room: the first moment a record can reach the ZireZir.
    SendRecord(3, "");
}

void QuorGameService::OnLogonAccepted(const Event& event)
{
    if (sState.state == eShuttingDown)
    {
        xTrace("QuorGameService: Ignoring \"Logon Accepted\" event while shutting down.");
        return;
    }
    if (sState.state != eLogonSent)
        return Fail("ERROR: QuorGameService unexpectedly got a Logon Accepted event from the server.");
    // Once logged on no time-out runs; the timer starts again only when a log-off begins.
    ClearTimer();
    sState.state = eLoggedOn;
    // loggedOn stays 1 through start-play and the show's phases until OnLogOffDone, and both
    // OnShutdown and OnLogOff test it rather than the state.
    sState.loggedOn = 1;
    xTrace("QuorGameService: Received Logon Accepted from server.");
    xTrace("    Server version  = %s", event.GetText(0).c_str());
    xTrace("    Logon message   = \"%s\"", event.GetText(1).c_str());
    // Adds its own nickname to the player database under the provider's user name, or under an
    // empty name without one.
    PlayerDBService::AddPlayer(OwnNickname(), 0,
                               sProvider && sProvider->GetUserName() ? sProvider->GetUserName() : "");
    Event done(ET_LogOntoGameRoomDone);
    PostToUsers(done);
}

void QuorGameService::OnStartPlaying()
{
    if (sState.state != eLoggedOn)
        return Fail("ERROR: QuorGameService can't start playing game yet.");
    // start_play gets no time-out.
    sState.state = eStartPlaySent;
    xTrace("QuorGameService: Getting Current State.");
    SendToBot(QuorCommandFormatter::StartPlay());
}

void QuorGameService::OnLogOff()
{
    // Log-off is accepted in any state while logged on.
    if (!sState.loggedOn)
        return Fail("ERROR: QuorGameService can't log off of game room now.");
    xTrace("QuorGameService: Log Off Game Room.");
    RestartTimer(cLongTimeoutMs);
    // A game cut short is recorded once as record 10 with the value 2, then marked as no longer in
    // progress.
    if (sState.gameInProgress)
    {
        SendRecord(10, UsageLogRecord::Join({sState.gameSerial, 2}));
        sState.gameInProgress = 0;
    }
    SendToBot(QuorCommandFormatter::Logoff(OwnNickname()));
    // Before the current state arrived the ZireZir does not count the player in: done at once.
    if (!sState.playing)
        PostTo(this, ET_LogOffOfGameRoomDone);
    // The state changes only after the log-off is sent; OnLogOffDone accepts nothing but
    // eLoggingOff.
    sState.state = eLoggingOff;
    sState.playing = 0;
}

void QuorGameService::OnLogOffDone()
{
    xTrace("QuorGameService: ET_LogOffOfGameRoomDone.");
    if (sState.state != eLoggingOff)
        return Fail("ERROR: QuorGameService unexpectedly got a Logoff Done event from the server.");
    RestartTimer(cLongTimeoutMs);
    // All known players are forgotten once the log-off is done.
    sState.loggedOn = 0;
    PlayerDBService::RemoveAllPlayers();
    // A pending shut-down skips leaving the channel: the state is still eLoggingOff, and
    // OnShutdown moves it to eShuttingDown.
    if (sState.shutdownPending)
    {
        sState.shutdownPending = 0;
        PostTo(this, ET_Shutdown);
        return;
    }
    xTrace("QuorGameService: Leave IRC Channel.");
    sState.state = eLeaving;
    PostTo(m_pIRC, ET_IRCLeaveChannel);
}

void QuorGameService::OnLeaveChannelDone()
{
    // A leave confirmation arriving during shut-down is ignored.
    if (sState.state == eShuttingDown)
        return;
    if (sState.state != eLeaving)
        return Fail("ERROR: QuorGameService unexpectedly got an IRC Leave Channel Done event.");
    ClearTimer();
    // Back to eStarted, so another game room can be logged onto.
    sState.state = eStarted;
    xTrace("QuorGameService: Log Off of Game Room Done");
    Event done(ET_LogOffOfGameRoomDone);
    PostToUsers(done);
}

void QuorGameService::OnResponse(const Event& event)
{
    // Parameter 0 picks the response. Kind 1 is an answer (1 milliseconds, 2 round, 3 text), kind
    // 2 a vote (1 author, 2 round), kind 3 a category (1 number, 2 round).
    int32_t kind = static_cast<int32_t>(event.GetParam(0));
    switch (kind)
    {
    case 1:
    {
        std::string answer = event.GetText(3);
        SendToBot(QuorCommandFormatter::Answer(static_cast<uint32_t>(event.GetParam(1)), OwnNickname(),
                                               static_cast<uint16_t>(event.GetParam(2)), answer.c_str()));
        // Record 6 goes out only when answeredThisRound is set, and clearing the flag keeps a
        // second answer from sending another.
        if (sState.answeredThisRound)
        {
            sState.answeredThisRound = 0;
            SendRecord(6, UsageLogRecord::Join({sState.gameSerial}));
        }
        return;
    }
    case 2:
        SendToBot(QuorCommandFormatter::Vote(event.GetText(1).c_str(),
                                             static_cast<uint16_t>(event.GetParam(2))));
        return;
    case 3:
        SendToBot(QuorCommandFormatter::Category(static_cast<uint16_t>(event.GetParam(1)),
                                                 static_cast<uint16_t>(event.GetParam(2))));
        return;
    default:
        // An unknown response kind throws, unlike an unknown bot command, which is only traced.
        Fail("ERROR: Unknown quor response type.");
    }
}

void QuorGameService::OnBotCommand(const Event& event)
{
    int32_t kind = static_cast<int32_t>(event.GetParam(0));
    std::string text = event.GetText(1);
    if (kind == 0)
        SendToBot(QuorCommandFormatter::FindPlayer(text.c_str()));
    else if (kind == 1)
        SendToBot(QuorCommandFormatter::LogString(text.c_str()));
    else
        xTrace("ERROR: Unknown bot command.");
}

void QuorGameService::OnChatOut(const Event& event)
{
    int32_t kind = static_cast<int32_t>(event.GetParam(0));
    // A target nickname is kept to 63 characters.
    char target[64] = "";
    if (event.GetParamType(1) == ePTString)
        event.GetParam(1, target, static_cast<int>(sizeof target));
    // Up to 512 characters are read; Chat then trims the text to fit cMaxQuotedCommand.
    char text[QuorCommandFormatter::cMaxLine + 1] = "";
    if (event.GetParamType(3) == ePTString)
        event.GetParam(3, text, static_cast<int>(sizeof text));
    std::string line = QuorCommandFormatter::Chat(text);
    // Kind 0 goes to the channel as a public message; kind 1 is private to the target; any other
    // kind is traced and dropped.
    if (kind == 0)
    {
        Event message(ET_IRCSendPublicMessage);
        message.SetParam(0, line);
        PostTo(m_pIRC, message);
        return;
    }
    if (kind != 1)
    {
        xTrace("ERROR: I'm sorry, I don't know how to chat like that yet.");
        return;
    }
    // A private message to oneself is dropped without a trace.
    if (QuorWords::SameText(target, OwnNickname()))
        return;
    if (std::strcmp(target, "ip0") == 0)
    {
        xReportHere("%s", "Attention: A private chat message was sent to no one.");
        return;
    }
    Event message(ET_IRCSendPrivateMessage);
    message.SetParam(0, target);
    message.SetParam(1, line);
    PostTo(m_pIRC, message);
}

void QuorGameService::OnIRCMessage(const Event& event)
{
    // Parameter 1 carries the kind of IRC message as a 16-bit value.
    uint16_t kind = static_cast<uint16_t>(event.GetParam(1));
    std::string sender = event.GetText(0);
    const char* bot = sState.room.GetText(GameRoomInfo::cBotNickname);
    switch (kind)
    {
    case eIRCPrivateMessage:
    case eIRCPublicMessage:
    {
        std::string text = event.GetText(2);
        Event out;
        // The converter turns a line into an event. That event is posted to this service and
        // handled, or relayed to users, when it comes back through Handle.
        if (m_converter.Convert(text.c_str(), sender.c_str(), kind == eIRCPrivateMessage, out))
            PostTo(this, out);
        return;
    }
    case eIRCPart:
        // Only the bot leaving is fatal; other users parting, being kicked or quitting are
        // ignored. For a kick, parameter 2 is the kicked nickname and parameter 4 the reason.
        if (QuorWords::SameText(sender.c_str(), bot))
            Fail("ERROR: The ZireZir has unexpectedly Parted.");
        return;
    case eIRCKick:
        if (QuorWords::SameText(event.GetText(2).c_str(), bot))
        {
            xTrace("ERROR: The ZireZir has unexpectedly been Kicked. (%s)", event.GetText(4).c_str());
            xThrow(cFailureCode);
        }
        return;
    case eIRCQuit:
        if (QuorWords::SameText(sender.c_str(), bot))
        {
            xTrace("ERROR: The ZireZir has unexpectedly Quit. (%s)", event.GetText(2).c_str());
            xThrow(cFailureCode);
        }
        return;
    default:
        return;
    }
}

void QuorGameService::OnTimer()
{
    // Every time-out is fatal. The timer is cleared first, and states with no case of their own
    // get the general message.
    ClearTimer();
    switch (sState.state)
    {
    case eStartingUp:
        return Fail("ERROR: Quor Game Service timed out while starting up.");
    case eShuttingDown:
        return Fail("ERROR: Quor Game Service timed out while shutting down.");
    case eJoining:
        return Fail("ERROR: Quor Game Service timed out while joining the IRC channel.");
    case eWaitingForLogonNow:
        return Fail("ERROR: Quor Game Service timed out while waiting to log onto the game room.");
    case eLogonSent:
        return Fail("ERROR: Quor Game Service timed out while logging onto the game room.");
    case eLoggingOff:
        return Fail("ERROR: Quor Game Service timed out while logging off of the game room.");
    case eLeaving:
        return Fail("ERROR: Quor Game Service timed out while leaving the IRC channel.");
    default:
        return Fail("ERROR: Quor Game Service timed out.");
    }
}
