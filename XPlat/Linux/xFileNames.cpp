// Separator translation and case-insensitive path resolution.
#include "XPlat/Linux/xFileNames.h"
#include "XPlat/X/xModule.h"
#include <cstring>
#include <dirent.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace
{
bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name)
{
    // An empty folder gives the name alone, and a folder ending in '/' gets no second slash.
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The entry of dir whose name equals name ignoring case; the first in byte order when several do.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string* match)
{
    // An empty folder means the current directory; every entry is scanned, so the result does not
    // depend on readdir's order: for "chat.srf", both "Chat.srf" and "CHAT.SRF" match, and
    // "CHAT.SRF" wins as the smaller in byte order.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool found = false;
    while (struct dirent* e = readdir(d))
    {
        if (strcasecmp(e->d_name, name.c_str()) != 0)
            continue;
        if (!found || strcmp(e->d_name, match->c_str()) < 0)
            *match = e->d_name;
        found = true;
    }
    closedir(d);
    return found;
}
} // namespace

std::string xFileTranslateSeparators(const char* name)
{
    std::string path = name ? name : "";
    for (char& c : path)
        if (c == '\\' || c == ':')
            c = '/';
    return path;
}

size_t xFileAbsoluteFolderLength(const char* path)
{
    if (!path || path[0] != '/')
        return 0;
    const char* folder = xGetProgramFolder();
    size_t length = std::strlen(folder);
    // The program folder is used as the prefix only when it is absolute and ends with '/'.
    if (length > 0 && folder[0] == '/' && folder[length - 1] == '/' &&
        std::strncmp(path, folder, length) == 0)
        return length;
    // Elsewhere: the deepest folder that exists as written.
    std::string text = path;
    // Starts at 1 to keep the leading '/': for "/home/u/a\b.srf" with /home and /home/u present
    // this becomes 6, then 8, giving "/home/u/".
    size_t keep = 1;
    for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1))
    {
        struct stat st;
        if (stat(text.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            break;
        keep = slash + 1;
    }
    return keep;
}

std::string xFileNativePath(const char* name)
{
    if (!name)
        name = "";
    size_t folder = xFileAbsoluteFolderLength(name);
    // The absolute folder stays byte for byte, and only the rest has its separators changed.
    std::string path = std::string(name, folder) + xFileTranslateSeparators(name + folder);
    if (path.empty() || Exists(path))
        return path;
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty pieces are dropped, so "a//b" gives the parts "a" and "b".
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // The split drops the leading '/', so it is put back here.
    std::string cur = path[0] == '/' ? "/" : "";
    bool lost = false;
    for (const std::string& part : parts)
    {
        std::string candidate = Join(cur, part);
        // "." and ".." are taken as written; once a component is lost, every later one is appended
        // unchanged.
        if (!lost && part != "." && part != ".." && !Exists(candidate))
        {
            std::string match;
            if (FindIgnoringCase(cur, part, &match))
                candidate = Join(cur, match);
            else
                lost = true; // nothing below a missing folder can exist
        }
        cur = candidate;
    }
    // A trailing '/' of the input survives the rebuild.
    if (path.back() == '/' && (cur.empty() || cur.back() != '/'))
        cur += '/';
    return cur;
}
