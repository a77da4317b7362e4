// The event handler that speaks IRC for the game session: logs on to a server, joins and leaves the room's
// channel, sends messages, and turns every server line it understands into an ET_IRCMessage for its parent.
// Protocol failures and phase time-outs end in exception 24.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/IRC/IRCSettings.h"
#include <cstddef>
#include <cstdint>

class IRCClientQueue;
class TimerEventHandler;

// Kinds of ET_IRCMessage (parameter 1).
enum IRCMessageKind : uint16_t
{
    eIRCPrivateMessage = 0,
    eIRCPublicMessage = 1,
    eIRCReply = 2,
    eIRCErrorReply = 3,
    eIRCJoin = 5,
    eIRCPart = 6,
    eIRCKick = 7,
    eIRCListRequest = 9,
    eIRCQuit = 10,
};

class IRCClient : public EventHandler
{
public:
    enum State : int32_t
    {
        eStarted = 1,
        eShutDown = 3,
        eLoggingOn = 4,
        eLoggedOn = 5,
        eLoggingOff = 6,
        eJoining = 7,
        eInChannel = 8,
        eLeaving = 9,
    };
    static constexpr int16_t cFailureCode = 24;
    static constexpr uint32_t cPhaseTimeoutMs = 60000;
    // Server lines digested in one pass: a burst of hundreds must not overflow the parent's queue.
    static constexpr int cMaxLinesPerPass = 32;
    // A generated nickname that the server finds taken while logging on is replaced by a random one at
    // most this many times.
    static constexpr int cMaxNicknameRetries = 3;

    explicit IRCClient(EventHandler* pParent);
    ~IRCClient() override;

    // The idle pass: pending queue failures, requests (or only the phase time-out while busy), the
    // connection flag and the waiting server lines.
    void HandleEvents() override;
    int16_t Handle(Event& event) override;

    virtual void Init(const IRCSettings& settings);
    virtual const char* GetNickname(char* buffer, size_t size);
    // Fills an ET_IRCMessage from a client message line; returns its type, or 0 when there is none.
    virtual uint32_t ParseMessage(const char* line, Event& event);
    virtual bool IsBusy();
    // "ip" and the machine's IPv4 address as one number.
    virtual void GenerateNickname(char* buffer, size_t size);

    State GetState() const { return m_state; }
    IRCClientQueue* GetQueue() const { return m_pQueue; }

private:
    void Fail(const char* text);
    void Defer(const Event& request, Event& preparatory);
    void Defer(const Event& request, uint32_t preparatoryType);
    void RestartTimer();
    void CheckPhaseTimeout();
    bool SameServer(const Event& request) const;
    bool RetryNickname(uint16_t replyNumber);

    void OnStartup();
    void OnShutdown(Event& event);
    void OnLogOnServer(Event& event);
    void OnLogOffServer(Event& event);
    void OnJoinChannel(Event& event);
    void OnLeaveChannel(Event& event);
    void OnConnectDone();
    void OnDisconnectDone();
    void OnServerMessage(Event& event);
    void OnTimer();

    IRCSettings m_settings;
    IRCClientQueue* m_pQueue = nullptr;
    TimerEventHandler* m_pTimer = nullptr;
    State m_state = eShutDown;
    int16_t m_connected = 0;
    bool m_nicknameGenerated = false;
    int m_nicknameRetries = 0;
};
