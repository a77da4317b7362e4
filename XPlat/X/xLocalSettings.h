// The small local settings file "outtie.ini" in the current directory; every key lives in section "WDX".
#pragma once
#include <cstddef>

// Copies the value (or the default) into sSetting, cut to settingSize - 1 characters; returns its length.
size_t xLocalSettingsGetString(const char* sKey, char* sSetting, size_t settingSize, const char* sDefault);
long xLocalSettingsGetInt(const char* sKey, long defaultValue);
// False when the file cannot be written (the old file is then left as it was).
bool xLocalSettingsWriteString(const char* sKey, const char* value);
bool xLocalSettingsWriteInt(const char* sKey, long value);
// The file's full path.
const char* xLocalSettingsPath();
