// A four-part version number (major.minor.release.build) with its text form and comparisons. A build of
// -1 marks a three-part version, -2 any build (a wildcard); all four parts -1 is "no version".
#pragma once
#include <cstdint>

class VersionNumber
{
public:
    static constexpr int32_t cNone = -1;
    static constexpr int32_t cAnyBuild = -2;

    VersionNumber();
    // Invalid parts are reported and give "no version".
    VersionNumber(int32_t major, int32_t minor, int32_t release, int32_t build);
    VersionNumber(const VersionNumber& other);
    VersionNumber& operator=(const VersionNumber& other);

    int32_t Major() const { return m_major; }
    int32_t Minor() const { return m_minor; }
    int32_t Release() const { return m_release; }
    int32_t Build() const { return m_build; }
    bool IsNone() const;
    bool IsValid() const;
    static bool IsValid(int32_t major, int32_t minor, int32_t release, int32_t build);

    // "<None>", "<Invalid>", "%d.%d.%d", "%d.%d.%d.*" or "%d.%d.%d.%d"; valid until the next call.
    const char* Format() const;

    bool operator==(const VersionNumber& other) const;
    bool operator!=(const VersionNumber& other) const;
    bool operator<(const VersionNumber& other) const;
    bool operator<=(const VersionNumber& other) const;
    bool operator>(const VersionNumber& other) const;
    bool operator>=(const VersionNumber& other) const;

private:
    // True when only major, minor and release take part in a comparison with other.
    bool BuildIsWildcard(const VersionNumber& other) const;

    int32_t m_major;
    int32_t m_minor;
    int32_t m_release;
    int32_t m_build;
    mutable char m_text[48];
};
