// Quor.ini through the profile-file functions.
#include "GameClient/Config/ConfigFile.h"
#include "XPlat/X/xProfile.h"
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
// All reads and writes share this path. Until SetConfigFilePath runs it is the bare file name,
// which resolves against the current directory.
std::string sConfigPath = cConfigFileName;
std::string sUserName = cUndefinedUserName;
// A sentinel default: when the profile hands back exactly this text, the key is treated as
// missing. A value literally set to "<<default>>" reads as missing too.
constexpr const char* cNumberDefault = "<<default>>";

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The last four characters are compared case-insensitively, so "Game.INI" passes. Names shorter
// than four characters fail.
bool HasIniExtension(const char* path)
{
    size_t n = std::strlen(path);
    if (n < 4)
        return false;
    std::string ext(path + n - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ini";
}

// For example, user name "player1" gives the section "Settings for player1".
std::string UserSection() { return "Settings for " + sUserName; }
} // namespace

std::string LocateConfigFile(const char* firstArgument, const char* programFolder)
{
    std::string inFolder = std::string(programFolder ? programFolder : "") + cConfigFileName;
    // The argument is used only when it both ends in .ini and is an existing regular file, so a
    // directory named "x.ini" is skipped.
    if (firstArgument && HasIniExtension(firstArgument) && IsFile(firstArgument))
        return firstArgument;
    if (IsFile(inFolder))
        return inFolder;
    if (IsFile(cConfigFileName))
        return cConfigFileName;
    // When no candidate exists, the program-folder path is still returned: reads then get their
    // defaults, and writes target that folder.
    return inFolder;
}

void SetConfigFilePath(const std::string& path) { sConfigPath = path; }
const std::string& GetConfigFilePath() { return sConfigPath; }

std::string ReadConfigString(const char* section, const char* key, const char* defaultValue)
{
    char buffer[cConfigTextSize];
    xProfileGetString(section, key, defaultValue ? defaultValue : "", buffer, sizeof buffer,
                      sConfigPath.c_str());
    return buffer;
}

int32_t ReadConfigNumber(const char* section, const char* key, int32_t defaultValue)
{
    std::string text = ReadConfigString(section, key, cNumberDefault);
    if (text == cNumberDefault)
        return defaultValue;
    // strtoll takes the leading decimal number, so "12abc" gives 12 and "abc" gives 0.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Out-of-range numbers stop at the nearest 32-bit value instead of wrapping.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool WriteConfigString(const char* section, const char* key, const char* text)
{
    return xProfileWriteString(section, key, text ? text : "", sConfigPath.c_str());
}

bool WriteConfigNumber(const char* section, const char* key, int32_t number)
{
    // 16 bytes hold the longest value, "-2147483648" (11 characters), plus NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return WriteConfigString(section, key, text);
}

void SetConfigUserName(const char* userName)
{
    sUserName = userName && *userName ? userName : cUndefinedUserName;
}
const std::string& GetConfigUserName() { return sUserName; }

std::string ReadUserString(const char* key, const char* defaultValue)
{
    return ReadConfigString(UserSection().c_str(), key, defaultValue);
}

int32_t ReadUserNumber(const char* key, int32_t defaultValue)
{
    return ReadConfigNumber(UserSection().c_str(), key, defaultValue);
}

bool WriteUserString(const char* key, const char* text)
{
    return WriteConfigString(UserSection().c_str(), key, text);
}
bool WriteUserNumber(const char* key, int32_t number)
{
    return WriteConfigNumber(UserSection().c_str(), key, number);
}
