// The client's side of a game room: joins the room's channel through the IRC client, logs on to the
// ZireZir with its challenge and response, and from then on turns the ZireZir's messages into game events
// and the player's actions into ZireZir commands. One master (created by the game client) owns the IRC
// client, a timer and the player database; screens create slaves. The session state is process-wide.
#pragma once
#include "GameClient/Event/EventService.h"
#include "GameClient/Game/QuorMessageConverter.h"
#include "GameClient/Game/QuorSessionHooks.h"
#include "GameClient/Game/QuorSessionState.h"
#include <cstddef>
#include <cstdint>
#include <string>

class IRCClient;
class PlayerDBService;
class PhraseCheck;
class SessionDataProvider;
class TimerEventHandler;

class QuorGameService : public EventService, private QuorSessionHooks
{
public:
    static constexpr int16_t cFailureCode = 25;
    static constexpr uint32_t cLongTimeoutMs = 70000;
    static constexpr uint32_t cLogonWaitMs = 30000;

    QuorGameService(EventHandler* pParent, bool bMaster);
    ~QuorGameService() override;
    int16_t Handle(Event& event) override;

    // The controller's data (account, version, serials, usage-log settings); not owned.
    static void SetSessionDataProvider(SessionDataProvider* pProvider);
    // The language filter's hook for clean rooms; not owned. Without one every phrase passes.
    static void SetPhraseCheck(PhraseCheck* pCheck);

    // Each copies at most size - 1 characters into buffer (when given) and returns the text.
    static const char* GetBotNickname(char* buffer = nullptr, size_t size = 0);
    static const char* GetNickname(char* buffer = nullptr, size_t size = 0);
    static const char* GetOwnPlayerName(char* buffer = nullptr, size_t size = 0);
    static const char* GetGameRoomName(char* buffer = nullptr, size_t size = 0);
    static const char* GetCategory(char* buffer = nullptr, size_t size = 0);
    static const char* GetAcronym(char* buffer = nullptr, size_t size = 0);
    static const char* GetFaceoffPlayerName(int index);
    static int32_t GetRoundNumber();
    static int32_t GetGameSerial();
    static int16_t IsFaceoffPlayer();
    static uint16_t GetFaceoffNumber();
    static int16_t IsCleanRoom();
    static uint32_t RoundTimeLeft(bool extra);
    static uint32_t AnswerTime(bool longAllowance);
    static bool IsValidAnswer(const char* text);
    // Clean room: the first objectionable word into out (empty if none); adult room: out empty. Returns 1.
    static int CheckLanguage(const char* text, char* out, size_t size);
    static const QuorSessionState& GetSessionState();
    static int32_t GetState();
    // True while the master exists (slaves can be made).
    static bool HasMaster() { return Master() != nullptr; }

    // Usage log records reported by other parts of the client.
    // An ad finished playing (the caller checks that the window is in the foreground).
    static void LogAdPlayed(const char* adName, int32_t playMilliseconds);
    // The face-off summary's result: outcome 1 to 4, and for 2 to 4 the second value.
    static void LogFaceoffResult(int32_t outcome, int32_t secondValue);
    // The session ends (the controller's last record before it shuts the session down).
    static void LogSessionEnd();

    IRCClient* GetIRCClient() const { return m_pIRC; }
    PlayerDBService* GetPlayerDB() const { return m_pPlayerDB; }

protected:
    void InitializeMaster() override;

private:
    static QuorGameService* Master();
    void Fail(const char* text);
    void RestartTimer(uint32_t ms);
    void ClearTimer();
    void SendToBot(const std::string& line);
    void SendRecord(int type, const std::string& further);

    void OnStartup();
    void OnStartupDone(const Event& event);
    void OnShutdown();
    void OnShutdownDone(const Event& event);
    void OnLogOntoGameRoom(Event& event);
    void OnJoinChannelDone();
    void OnLogonNow(const Event& event);
    void OnLogonAccepted(const Event& event);
    void OnStartPlaying();
    void OnLogOff();
    void OnLogOffDone();
    void OnLeaveChannelDone();
    void OnResponse(const Event& event);
    void OnBotCommand(const Event& event);
    void OnChatOut(const Event& event);
    void OnIRCMessage(const Event& event);
    void OnTimer();

    // QuorSessionHooks
    const char* OwnNickname() override;
    void LookupPlayerName(const char* nickname, char* out, size_t size) override;
    void SendLogRecord(int type, const std::string& further) override;
    int32_t LogRecord4Number() override;
    void EnteredPlaying() override;
    void ListSyncRequested() override;

    IRCClient* m_pIRC = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    PlayerDBService* m_pPlayerDB = nullptr;
    QuorMessageConverter m_converter;
    // Where OwnNickname copies the IRC client's current nickname; never read without refreshing it.
    char m_ownNickname[64] = "";
};
