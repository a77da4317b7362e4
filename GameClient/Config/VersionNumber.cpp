// Version numbers: validation, text form and comparison with the build wildcard.
#include "GameClient/Config/VersionNumber.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>

// Every part holds cNone, which IsNone reads as "no version".
VersionNumber::VersionNumber() : m_major(cNone), m_minor(cNone), m_release(cNone), m_build(cNone), m_text{} {}

VersionNumber::VersionNumber(int32_t major, int32_t minor, int32_t release, int32_t build)
    : m_major(major), m_minor(minor), m_release(release), m_build(build), m_text{}
{
    // One invalid part turns the whole value into "no version", so (1, 2, -1, 7) becomes <None>
    // and no part of it is kept.
    if (!IsValid(major, minor, release, build))
    {
        // Version texts come from servers too: a trace line, not a dialog.
        xTrace("ERROR: Invalid version number %d.%d.%d.%d, using <none>", major, minor, release, build);
        m_major = m_minor = m_release = m_build = cNone;
    }
}

// m_text is each object's own Format buffer, so a copy starts it empty and assignment leaves the
// target's buffer alone; Format rewrites it on every call.
VersionNumber::VersionNumber(const VersionNumber& other)
    : m_major(other.m_major), m_minor(other.m_minor), m_release(other.m_release),
      m_build(other.m_build), m_text{}
{
}

VersionNumber& VersionNumber::operator=(const VersionNumber& other)
{
    m_major = other.m_major;
    m_minor = other.m_minor;
    m_release = other.m_release;
    m_build = other.m_build;
    return *this;
}

bool VersionNumber::IsNone() const
{
    return m_major == cNone && m_minor == cNone && m_release == cNone && m_build == cNone;
}

bool VersionNumber::IsValid(int32_t major, int32_t minor, int32_t release, int32_t build)
{
    // All four parts cNone is the only case where major, minor or release may be negative.
    if (major == cNone && minor == cNone && release == cNone && build == cNone)
        return true;
    // Only the build may be negative otherwise: cNone for a three-part version, cAnyBuild for the
    // wildcard; a build of -3 is invalid.
    return major >= 0 && minor >= 0 && release >= 0 && (build >= 0 || build == cNone || build == cAnyBuild);
}

bool VersionNumber::IsValid() const { return IsValid(m_major, m_minor, m_release, m_build); }

const char* VersionNumber::Format() const
{
    if (IsNone())
        std::snprintf(m_text, sizeof m_text, "<None>");
    else if (m_major < 0 || m_minor < 0 || m_release < 0)
        std::snprintf(m_text, sizeof m_text, "<Invalid>");
    else if (m_build == cNone)
        std::snprintf(m_text, sizeof m_text, "%d.%d.%d", m_major, m_minor, m_release);
    else if (m_build == cAnyBuild)
        std::snprintf(m_text, sizeof m_text, "%d.%d.%d.*", m_major, m_minor, m_release);
    else if (m_build >= 0)
        std::snprintf(m_text, sizeof m_text, "%d.%d.%d.%d", m_major, m_minor, m_release, m_build);
    else
        std::snprintf(m_text, sizeof m_text, "<Invalid>");
    return m_text;
}

bool VersionNumber::BuildIsWildcard(const VersionNumber& other) const
{
    return (m_build == cAnyBuild && other.m_build != cNone) ||
           (other.m_build == cAnyBuild && m_build != cNone);
}

bool VersionNumber::operator==(const VersionNumber& other) const
{
    bool same = m_major == other.m_major && m_minor == other.m_minor && m_release == other.m_release;
    // Without a wildcard all four parts must match, so 1.1.0 (build -1) differs from 1.1.0.0.
    return BuildIsWildcard(other) ? same : same && m_build == other.m_build;
}

bool VersionNumber::operator!=(const VersionNumber& other) const { return !(*this == other); }

bool VersionNumber::operator<(const VersionNumber& other) const
{
    if (m_major != other.m_major)
        return m_major < other.m_major;
    if (m_minor != other.m_minor)
        return m_minor < other.m_minor;
    if (m_release != other.m_release)
        return m_release < other.m_release;
    // Parts compare as signed numbers, so cNone (-1) sorts below 0 and "no version" is less than
    // any valid version; under a wildcard, equal first three parts mean neither side is less.
    return BuildIsWildcard(other) ? false : m_build < other.m_build;
}

bool VersionNumber::operator<=(const VersionNumber& other) const { return *this < other || *this == other; }
bool VersionNumber::operator>(const VersionNumber& other) const
{
    return !(*this < other) && !(*this == other);
}
bool VersionNumber::operator>=(const VersionNumber& other) const { return !(*this < other); }
