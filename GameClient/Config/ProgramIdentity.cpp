// The program's identity and its start-up banner.
#include "GameClient/Config/ProgramIdentity.h"
#include "GameClient/Config/FileVersion.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <ctime>

bool ProgramIdentity::ReadVersion(const char* path)
{
    // A nullptr path records the module path as the program path.
    m_programPath = path ? path : xGetModulePath();
    int32_t major = 0, minor = 0, release = 0, build = 0;
    // With another program folder given, the program file is not there: read the running program itself.
    std::string versionPath = path ? m_programPath : ProgramVersionFile();
    bool found = GetFileVersion(versionPath.c_str(), &major, &minor, &release, &build, m_description,
                                sizeof m_description, m_comments, sizeof m_comments, m_specialBuild,
                                sizeof m_specialBuild);
    // Without a fixed part the build serial is reported as 0.
    if (!found)
        build = 0;
    // The build number is kept both on its own and as the fourth part of the version.
    m_buildSerial = build;
    m_version = VersionNumber(major, minor, release, build);
    return found;
}

void ProgramIdentity::BuildUserAgent()
{
    std::snprintf(m_userAgent, sizeof m_userAgent, "%s/%d.%d", cProductCode, m_version.Major(),
                  m_version.Minor());
}

void ProgramIdentity::WriteBanner() const
{
    xTrace("%s", m_description);
    xTrace("   User-Agent:   %s", m_userAgent);
    xTrace("   Version:      %s", m_version.Format());
    xTrace("   Build SN:     %d", m_buildSerial);
    // The Comments and SpecialBuild lines appear only when their texts are not empty.
    if (m_comments[0])
        xTrace("   Comments:     %s", m_comments);
    if (m_specialBuild[0])
        xTrace("   SpecialBuild: %s", m_specialBuild);
    xTrace("   EXE Path:     %s", m_programPath.c_str());
    std::time_t now = std::time(nullptr);
    // The ctime text ends with a newline; the "?\n" used when ctime returns nullptr keeps the same
    // shape.
    const char* when = std::ctime(&now);
    xTrace("   Execution date/time: %s", when ? when : "?\n");
}
