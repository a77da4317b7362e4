// What the message converter asks of the session around it: names, usage log records and the side effects
// that go beyond the one event a message becomes. The session implements it; tests record the calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class QuorSessionHooks
{
public:
    virtual ~QuorSessionHooks() = default;

    // The own IRC nickname.
    virtual const char* OwnNickname() = 0;
    // The player database's display name for a nickname (its placeholder when there is none).
    virtual void LookupPlayerName(const char* nickname, char* out, size_t size) = 0;
    // Sends usage log record type with its own fields (joined by ","), when logging is on.
    virtual void SendLogRecord(int type, const std::string& further) = 0;
    // The number that log record 4 carries after the game serial.
    virtual int32_t LogRecord4Number() = 0;
    // "current_state" arrived: playing mode has begun; announce that the client waits to play.
    virtual void EnteredPlaying() = 0;
    // "list_sync_request" arrived: acknowledge it.
    virtual void ListSyncRequested() = 0;
};
