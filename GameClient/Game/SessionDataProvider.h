// What the game room session needs from the game client controller: the account, the client version, the
// serial numbers and the usage-log settings. The controller implements it; tests supply their own.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include <cstdint>

class SessionDataProvider
{
public:
    virtual ~SessionDataProvider() = default;

    // The account the player logged on with.
    virtual const char* GetUserName() const = 0;
    virtual const char* GetPassword() const = 0;
    // The running client's version; the logon sends its major, minor and build numbers.
    virtual VersionNumber GetClientVersion() const = 0;
    virtual uint32_t GetUserSerial() const = 0;
    virtual uint32_t GetSessionSerial() const = 0;
    // Seconds since the session started; never negative.
    virtual int32_t GetSessionSeconds() const = 0;
    // The dispatch file's ValidateLogon switch: usage log records are sent only while it is on.
    virtual bool GetValidateLogon() const = 0;
    // The number that log record 4 (a game is entered) carries after the game serial.
    virtual int32_t GetLogRecord4Number() const = 0;
};
