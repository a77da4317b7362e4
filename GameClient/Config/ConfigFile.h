// The configuration file Quor.ini: where it is, and reading and writing its values, including the
// per-user section "Settings for " + the logged-on user's name.
#pragma once
#include <cstdint>
#include <string>

constexpr const char* cConfigFileName = "Quor.ini";
constexpr const char* cUndefinedUserName = "-undefined-";
constexpr size_t cConfigTextSize = 255; // texts read are at most 254 characters

// The first argument when it ends in ".ini" (in any case) and names a file; else Quor.ini in the program
// folder, then Quor.ini in the current directory; else Quor.ini in the program folder all the same.
std::string LocateConfigFile(const char* firstArgument, const char* programFolder);

// The path all reads and writes use (chosen once at start-up).
void SetConfigFilePath(const std::string& path);
const std::string& GetConfigFilePath();

std::string ReadConfigString(const char* section, const char* key, const char* defaultValue);
// The value's leading decimal number (0 when it does not start with one), or the default when the key is
// missing.
int32_t ReadConfigNumber(const char* section, const char* key, int32_t defaultValue);
bool WriteConfigString(const char* section, const char* key, const char* text);
bool WriteConfigNumber(const char* section, const char* key, int32_t number);

// The user whose section ReadUser*/WriteUser* use; "-undefined-" until someone has logged on.
void SetConfigUserName(const char* userName);
const std::string& GetConfigUserName();
std::string ReadUserString(const char* key, const char* defaultValue);
int32_t ReadUserNumber(const char* key, int32_t defaultValue);
bool WriteUserString(const char* key, const char* text);
bool WriteUserNumber(const char* key, int32_t number);
