// Test kit for the game room session: a provider of the controller's data and converter hooks that record
// what they are asked (the recording handler and the event description are in tests/support).
#pragma once
#include "GameClient/Event/Event.h"
#include "GameClient/Game/QuorSessionHooks.h"
#include "GameClient/Game/SessionDataProvider.h"
#include "LoopStep.h"
#include "RecordingUser.h"
#include <functional>
#include <string>
#include <vector>

class TestProvider : public SessionDataProvider
{
public:
    const char* GetUserName() const override { return userName.c_str(); }
    const char* GetPassword() const override { return password.c_str(); }
    VersionNumber GetClientVersion() const override { return version; }
    uint32_t GetUserSerial() const override { return userSerial; }
    uint32_t GetSessionSerial() const override { return sessionSerial; }
    int32_t GetSessionSeconds() const override { return sessionSeconds; }
    bool GetValidateLogon() const override { return validateLogon; }
    int32_t GetLogRecord4Number() const override { return record4Number; }

    std::string userName = "Wordsmith";
    std::string password = "s3cret\"pw";
    VersionNumber version{2, 5, 0, 317};
    uint32_t userSerial = 4000000001u;
    uint32_t sessionSerial = 77;
    int32_t sessionSeconds = 42;
    bool validateLogon = true;
    int32_t record4Number = 9;
};

class RecordingHooks : public QuorSessionHooks
{
public:
    const char* OwnNickname() override { return own.c_str(); }
    void LookupPlayerName(const char* nickname, char* out, size_t size) override;
    void SendLogRecord(int type, const std::string& further) override;
    int32_t LogRecord4Number() override { return 9; }
    void EnteredPlaying() override { calls.push_back("playing"); }
    void ListSyncRequested() override { calls.push_back("sync"); }

    std::string own = "ip2130706433";
    // "record <type>: <fields>", "playing", "sync" in order.
    std::vector<std::string> calls;
};
