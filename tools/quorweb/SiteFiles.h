// The folders quorweb serves: the site folder at "/" and further folders mounted under a target prefix.
// A target is taken as the client sent it: "\" is "/", repeated "/" collapse, %XX is decoded; "." and
// ".." segments, NUL and control characters are refused. Each component is then looked up without case,
// and the file found must lie inside its mount after resolving links.
#pragma once
#include <string>
#include <vector>

class SiteFiles
{
public:
    enum class Lookup
    {
        Found,
        BadTarget,
        NotFound
    };

    // The folder served at "/".
    void SetSite(const std::string& folder);
    // prefix such as "quorumatic/ads"; false when the prefix itself is not a clean target.
    bool AddMount(const std::string& prefix, const std::string& folder);

    // The target's clean components ("/a\\b//c%41" → a, b, cA); false when it must be refused.
    static bool Normalize(const std::string& target, std::vector<std::string>& components);
    // The clean target as one text ("/a/b/cA"); empty when it must be refused.
    static std::string NormalizedText(const std::string& target);
    // The regular file a target names, as a path inside its mount.
    Lookup Resolve(const std::string& target, std::string& path) const;

private:
    struct Mount
    {
        std::vector<std::string> prefix;
        std::string folder;
    };
    std::vector<Mount> m_mounts;
};
