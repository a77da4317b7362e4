// Local settings over the profile functions.
#include "XPlat/X/xLocalSettings.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xProfile.h"
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Every setting is read and written under this single section of the file.
const char* const cSection = "WDX";
const char* const cFileName = "outtie.ini";
std::string sPath;
} // namespace

// The path is rebuilt on each call from the current folder, so changing the folder moves where
// settings are read and written. If the folder cannot be found, the bare file name is used.
const char* xLocalSettingsPath()
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    sPath = ec ? std::string(cFileName) : (dir / cFileName).string();
    // The pointer stays valid only until the next call, because each call assigns sPath again.
    return sPath.c_str();
}

size_t xLocalSettingsGetString(const char* sKey, char* sSetting, size_t settingSize, const char* sDefault)
{
    xAssert(sKey);
    xAssert(sSetting);
    xAssert(settingSize > 0);
    if (!sKey || !sSetting || settingSize == 0)
        return 0;
    // A null default becomes the empty string.
    return xProfileGetString(cSection, sKey, sDefault ? sDefault : "", sSetting, settingSize,
                             xLocalSettingsPath());
}

long xLocalSettingsGetInt(const char* sKey, long defaultValue)
{
    if (!xVerify(sKey))
        return defaultValue;
    return xProfileGetInt(cSection, sKey, defaultValue, xLocalSettingsPath());
}

bool xLocalSettingsWriteString(const char* sKey, const char* value)
{
    if (!xVerify(sKey))
        return false;
    return xProfileWriteString(cSection, sKey, value ? value : "", xLocalSettingsPath());
}

bool xLocalSettingsWriteInt(const char* sKey, long value)
{
    char text[32];
    // The buffer has room for any long written with %ld, sign included, so the text is never cut.
    std::snprintf(text, sizeof text, "%ld", value);
    return xLocalSettingsWriteString(sKey, text);
}
