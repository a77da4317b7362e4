// One update the script asked for: where it is fetched from, the file it goes beside and replaces, its
// group and required version, and its download's progress.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include "XPlat/X/xSockQ.h"
#include <cstdint>
#include <string>

struct FileUpdate
{
    // "Client Path" as the script writes it.
    std::string name;
    std::string downloadFile;
    std::string finalFile;
    std::string serverPath;
    int32_t priority = 0;
    VersionNumber required;
    bool checkVersion = true;
    int32_t size = 0;
    xSockQRequest id = 0;
    // A protected file comes with its signature, fetched after it and checked before it is announced.
    bool program = false;
    std::string signatureFile;
    std::string signatureTarget;
    xSockQRequest signatureId = 0;
    bool signatureFetched = false;
    bool rejected = false;
};
