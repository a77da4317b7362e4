// Version texts: decimal parts separated by dots; missing parts give 0 (build -1), a build of "*" any build.
#include "GameClient/Resource/SrfVersionText.h"
#include <cstdint>
#include <cstring>

namespace
{
// Leading spaces, an optional sign, then digits up to the first other character (0 without digits); a
// negative value counts as its absolute value. Saturates instead of overflowing.
int32_t ReadPart(const char* p)
{
    while (*p == ' ')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((value = value * 10 + (*p - '0')) > INT32_MAX)
            value = INT32_MAX;
    return static_cast<int32_t>(value);
}
} // namespace

VersionNumber SrfVersionFromText(const char* text)
{
    if (!text)
        text = "";
    int32_t major = ReadPart(text);
    const char* dot1 = std::strchr(text, '.');
    if (!dot1)
        return VersionNumber(major, 0, 0, -1);
    int32_t minor = ReadPart(dot1 + 1);
    const char* dot2 = std::strchr(dot1 + 1, '.');
    if (!dot2)
        return VersionNumber(major, minor, 0, -1);
    int32_t release = ReadPart(dot2 + 1);
    const char* dot3 = std::strchr(dot2 + 1, '.');
    if (!dot3)
        return VersionNumber(major, minor, release, -1);
    int32_t build = std::strcmp(dot3 + 1, "*") == 0 ? VersionNumber::cAnyBuild : ReadPart(dot3 + 1);
    return VersionNumber(major, minor, release, build);
}
