// quorweb's target resolution.
#include "SiteFiles.h"
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// Gives the value of one hex digit, or -1 for any other character; Normalize treats -1 as a broken
// %XX escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The entry of folder named name, exactly when present, else without case; empty when none.
std::string FindEntry(const std::string& folder, const std::string& name)
{
    struct stat info;
    // lstat comes first, so an exact name costs no directory scan; it matches a symbolic link by
    // its own name even when the link's target is missing.
    if (lstat((folder + "/" + name).c_str(), &info) == 0)
        return name;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    // Takes the first case-insensitive match in readdir order; when several names differ only in
    // case, which one is found is not fixed.
    while (dirent* entry = readdir(dir))
    {
        std::string candidate = entry->d_name;
        if (candidate != "." && candidate != ".." && SameName(candidate, name))
        {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath resolves links, "." and ".."; a missing or unreadable path gives an empty string,
    // which callers treat as not found.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}
} // namespace

// The site mount has an empty prefix, so it leads every target and Resolve picks it only when no
// longer prefix matches.
void SiteFiles::SetSite(const std::string& folder) { m_mounts.push_back({{}, folder}); }

bool SiteFiles::AddMount(const std::string& prefix, const std::string& folder)
{
    std::vector<std::string> components;
    // An empty prefix is refused, so only SetSite makes a mount at "/".
    if (!Normalize(prefix, components) || components.empty())
        return false;
    m_mounts.push_back({components, folder});
    return true;
}

bool SiteFiles::Normalize(const std::string& target, std::vector<std::string>& components)
{
    components.clear();
    std::string text;
    // The query is cut before decoding, so an encoded "%3F" stays part of the path.
    size_t end = target.find('?');
    if (end == std::string::npos)
        end = target.size();
    for (size_t i = 0; i < end; ++i)
    {
        char c = target[i];
        if (c == '%')
        {
            // Both hex digits must lie before end: "/a%4" fails because i + 2 is not below end.
            int high = i + 2 < end ? HexValue(target[i + 1]) : -1;
            int low = i + 2 < end ? HexValue(target[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // The check runs after decoding, so "%00" and "%0A" are refused just like raw control
        // bytes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
        // The backslash is mapped after decoding, so "%5C" also splits components.
        text += c == '\\' ? '/' : c;
    }
    size_t start = 0;
    // The <= reads the segment after the last slash; the empty parts from "//" or from leading and
    // trailing slashes are dropped, so "/a//b/" gives a, b.
    while (start <= text.size())
    {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos)
            slash = text.size();
        std::string part = text.substr(start, slash - start);
        // Dot segments are refused even when written as "%2E", because decoding has already
        // happened.
        if (part == "." || part == "..")
            return false;
        if (!part.empty())
            components.push_back(part);
        start = slash + 1;
    }
    return true;
}

std::string SiteFiles::NormalizedText(const std::string& target)
{
    std::vector<std::string> components;
    if (!Normalize(target, components))
        return {};
    std::string text;
    for (const std::string& part : components)
        text += "/" + part;
    // A target with no components, such as "/" or "//", gives "/".
    return text.empty() ? "/" : text;
}

SiteFiles::Lookup SiteFiles::Resolve(const std::string& target, std::string& path) const
{
    std::vector<std::string> components;
    if (!Normalize(target, components))
        return Lookup::BadTarget;
    // The longest mount whose prefix leads the target.
    const Mount* best = nullptr;
    for (const Mount& mount : m_mounts)
    {
        // Only a strictly longer prefix replaces the current best, so among mounts with equal
        // prefixes the one added first wins.
        if (mount.prefix.size() > components.size() || (best && best->prefix.size() >= mount.prefix.size()))
            continue;
        bool leads = true;
        for (size_t i = 0; i < mount.prefix.size() && leads; ++i)
            leads = SameName(mount.prefix[i], components[i]);
        if (leads)
            best = &mount;
    }
    // A target that equals a mount's prefix names the folder itself, not a file, so "/" is
    // NotFound.
    if (!best || components.size() == best->prefix.size())
        return Lookup::NotFound;
    // The root is resolved so the containment check compares real paths on both sides.
    std::string root = RealPath(best->folder);
    if (root.empty())
        return Lookup::NotFound;
    std::string current = root;
    for (size_t i = best->prefix.size(); i < components.size(); ++i)
    {
        // The path is built from the names found on disk, so a client's case never reaches the
        // filesystem.
        std::string entry = FindEntry(current, components[i]);
        if (entry.empty())
            return Lookup::NotFound;
        current += "/" + entry;
    }
    // Links may point anywhere: the file they reach must still lie inside the mount.
    std::string real = RealPath(current);
    struct stat info;
    // Comparing against root + "/" keeps a sibling such as "/srv/site2" from passing as inside
    // "/srv/site"; stat follows links, and only a regular file is served.
    if (real.empty() || real.compare(0, root.size() + 1, root + "/") != 0 || stat(real.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return Lookup::NotFound;
    path = real;
    return Lookup::Found;
}
