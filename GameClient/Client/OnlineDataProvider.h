// What the dispatch client, the logon client and the file update service need from the game client: the
// configuration (IRC overrides, ValidateLogon), the program's version and path, the ad folder, and where
// they leave the ad server folder and the ads' expiration. The game client implements it; tests supply
// their own.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include <cstdint>

struct ClientConfig;

class OnlineDataProvider
{
public:
    virtual ~OnlineDataProvider() = default;

    virtual const ClientConfig& GetOnlineConfig() const = 0;
    virtual VersionNumber GetProgramVersion() const = 0;
    // The program file's full path.
    virtual const char* GetProgramFilePath() const = 0;
    // The folder the ads are kept in, ending with '/'.
    virtual const char* GetAdFolderPath() const = 0;
    virtual void SetAdServerFolder(const char* folder) = 0;
    virtual void SetAdExpirationDays(int32_t days) = 0;
};
