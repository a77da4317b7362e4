// Drives a game room session without a network: the session's IRC client gets no delivery pass and the test
// hands the session what the IRC client would (its start and join answers and the ZireZir's messages).
// Used by the session, player database and statistics tests.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/Game/SessionDataProvider.h"
#include <cstdint>
#include <string>
#include <vector>

class IRCClient;
class QuorGameService;

// Takes the messages a session asked its (detached) IRC client to send: "<target>: <line>" for private
// ones, "#: <line>" for the channel.
std::vector<std::string> TakeSentLines(IRCClient* pIRC);

// A provider with fixed account data.
class FixedSessionData : public SessionDataProvider
{
public:
    const char* GetUserName() const override { return "Wordsmith"; }
    const char* GetPassword() const override { return "pw"; }
    VersionNumber GetClientVersion() const override { return VersionNumber(2, 5, 0, 317); }
    uint32_t GetUserSerial() const override { return 11; }
    uint32_t GetSessionSerial() const override { return 77; }
    int32_t GetSessionSeconds() const override { return 42; }
    bool GetValidateLogon() const override { return validateLogon; }
    int32_t GetLogRecord4Number() const override { return 9; }
    bool validateLogon = false;
};

// The game client's place in the tree: records the types of the events that reach it.
class SessionRoot : public EventHandler
{
public:
    SessionRoot() : EventHandler(nullptr) { SetName("GameClient"); }
    int16_t Handle(Event& event) override
    {
        types.push_back(event.GetType());
        return 1;
    }
    int Count(uint32_t type) const;
    std::vector<uint32_t> types;
};

class RoomSessionDriver
{
public:
    static constexpr const char* cBot = "ZireZir";

    explicit RoomSessionDriver(EventHandler* pParent);
    ~RoomSessionDriver();
    RoomSessionDriver(const RoomSessionDriver&) = delete;
    RoomSessionDriver& operator=(const RoomSessionDriver&) = delete;

    QuorGameService* Master() const { return m_pMaster; }
    const char* Nickname() const;

    // Delivery passes over the whole tree; returns the code raised (0 normally).
    int16_t Pass(int passes = 3);
    // Hands the session an event as if its IRC client had posted it.
    void FromIRC(Event& event);
    void FromIRC(uint32_t type);
    // A ZireZir message (private unless isPrivate is false) from sender.
    void Message(const std::string& text, const char* sender = cBot, bool isPrivate = true);

    // Takes the messages the session asked its IRC client to send: "<target>: <line>" for private ones,
    // "#: <line>" for the channel.
    std::vector<std::string> TakeSentLines();
    FixedSessionData& Data() { return m_data; }

    // Each step up to a state; false when the state did not come.
    bool Start();
    bool JoinRoom(uint16_t cleanLanguage = 0);
    bool LogOn();
    bool Play(const char* stateName = "prestart_game");

private:
    EventHandler* m_pRoot;
    QuorGameService* m_pMaster;
    FixedSessionData m_data;
};
