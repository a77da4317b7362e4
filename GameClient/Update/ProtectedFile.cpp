// Which files an update must not touch without a signature.
#include "GameClient/Update/ProtectedFile.h"
#include "XPlat/X/xModule.h"
#include <cctype>
#include <filesystem>
#include <strings.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// More spellings than this of one path (a folder full of names differing in case) count as protected.
constexpr size_t cMaxCandidates = 64;

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ".so" at the end, or followed only by version numbers (".so.6", ".so.1.2.3").
bool SharedLibraryName(const std::string& name)
{
    auto digit = [&](size_t i) {
        return i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]));
    };
    for (size_t at = name.find(".so"); at != std::string::npos; at = name.find(".so", at + 1))
    {
        size_t i = at + 3;
        while (i < name.size() && name[i] == '.' && digit(i + 1))
            for (i += 2; digit(i);)
                ++i;
        if (i == name.size())
            return true;
    }
    return false;
}

bool ProtectedName(const std::string& fileName)
{
    std::string name = Lower(fileName);
    if (SharedLibraryName(name))
        return true;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    // The programs, the settings and the player's chat log.
    for (const char* known :
         {"quorumatic", "quorumatic(debug)", "quorupd", "quor.ini", "winlog.ini", "quorlog.txt"})
        if (name == known)
            return true;
    return false;
}

// home: the folder's own canonical path, or empty when the path was not given inside it.
bool ProtectedCandidate(const fs::path& candidate, const fs::path& home)
{
    if (ProtectedName(candidate.filename().string()))
        return true;
    std::error_code code;
    fs::path real = fs::weakly_canonical(candidate, code);
    if (!code && ProtectedName(real.filename().string()))
        return true;
    // A link (of the file or of a folder on its way) that leads out of the folder, or to the folder itself.
    fs::path inside = real.lexically_relative(home);
    if (!home.empty() && (code || inside.empty() || inside == "." || *inside.begin() == ".."))
        return true;
    fs::file_status status = fs::status(candidate, code);
    if (!code && fs::exists(status) &&
        (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
            fs::perms::none)
        return true;
    std::error_code selfCode;
    fs::path self = fs::weakly_canonical(fs::path(xGetExecutablePath()), selfCode);
    return !code && !selfCode && real == self;
}
} // namespace

bool IsProtectedFile(const std::string& path, const std::string& folder)
{
    std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    bool inFolder = !prefix.empty() && path.compare(0, prefix.size(), prefix) == 0;
    fs::path base = inFolder ? fs::path(prefix) : fs::path(!path.empty() && path[0] == '/' ? "/" : ".");
    std::string rest = inFolder ? path.substr(prefix.size()) : path;
    std::vector<std::string> parts(1);
    for (char c : rest)
        if (c == '/' || c == '\\' || c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    std::vector<std::string> walk;
    for (const std::string& part : parts)
        if (part == "..")
        {
            if (walk.empty())
                return true;
            walk.pop_back();
        }
        else if (!part.empty() && part != ".")
            walk.push_back(part);
    if (walk.empty())
        return true;

    // The file layer finds a name in any letter case: every spelling present is looked at.
    std::vector<fs::path> candidates{base};
    for (const std::string& part : walk)
    {
        std::vector<fs::path> next;
        for (const fs::path& dir : candidates)
        {
            next.push_back(dir / part);
            std::error_code code;
            for (fs::directory_iterator it(dir, code), end; !code && it != end; it.increment(code))
            {
                std::string name = it->path().filename().string();
                if (name != part && strcasecmp(name.c_str(), part.c_str()) == 0)
                    next.push_back(it->path());
            }
        }
        if (next.size() > cMaxCandidates)
            return true;
        candidates.swap(next);
    }
    std::error_code code;
    fs::path home = inFolder ? fs::weakly_canonical(base.parent_path(), code) : fs::path();
    if (code)
        return true;
    for (const fs::path& candidate : candidates)
        if (ProtectedCandidate(candidate, home))
            return true;
    return false;
}
