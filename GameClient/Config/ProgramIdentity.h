// Who this program is: its version from the program file's version record, the texts of that record, the
// HTTP user agent and the start-up banner in the trace log.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include <cstdint>
#include <string>

constexpr const char* cProductCode = "QRM";
constexpr size_t cIdentityTextSize = 64;

class ProgramIdentity
{
public:
    // Reads the version record of the program file (xGetModulePath when path is nullptr). Returns false
    // when the file has none: the version is then 0.0.0.0 and the texts are empty.
    bool ReadVersion(const char* path = nullptr);
    // "QRM/<major>.<minor>".
    void BuildUserAgent();
    // The banner lines, in order, after the version is known and the configuration read.
    void WriteBanner() const;

    const VersionNumber& Version() const { return m_version; }
    int32_t BuildSerial() const { return m_buildSerial; }
    const char* Description() const { return m_description; }
    const char* Comments() const { return m_comments; }
    const char* SpecialBuild() const { return m_specialBuild; }
    const char* UserAgent() const { return m_userAgent; }
    const std::string& ProgramPath() const { return m_programPath; }

private:
    VersionNumber m_version;
    int32_t m_buildSerial = 0;
    char m_description[cIdentityTextSize] = "";
    char m_comments[cIdentityTextSize] = "";
    char m_specialBuild[cIdentityTextSize] = "";
    char m_userAgent[cIdentityTextSize] = "";
    std::string m_programPath;
};
