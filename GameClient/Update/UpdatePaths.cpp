// Update script paths and ad names.
#include "GameClient/Update/UpdatePaths.h"
#include "XPlat/X/xPlainFileName.h"
#include <strings.h>
#include <vector>

bool ResolveScriptPath(const std::string& value, const std::string& programFolder, std::string& resolved)
{
    if (value.empty() || value.size() > 255)
        return false;
    // Starts with one empty segment, so a leading separator, as in "/etc/x", leaves that segment
    // empty and the check below rejects the path; "a\b/c" yields the segments a, b and c.
    std::vector<std::string> segments(1);
    for (char c : value)
    {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '"')
            return false;
        if (c == '\\' || c == '/' || c == ':')
            segments.emplace_back();
        else
            segments.back() += c;
    }
    // resolved is already overwritten when a later segment fails, so on a false return it holds
    // part of a path and is not to be used.
    resolved = programFolder;
    if (!resolved.empty() && resolved.back() != '/')
        resolved += '/';
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const std::string& s = segments[i];
        if (s.empty() || s == "." || s == "..")
            return false;
        resolved += (i ? "/" : "") + s;
    }
    return true;
}

bool IsAcceptableAdName(const std::string& name)
{
    return xIsPlainFileName(name) && name.size() <= 63 && name.find('"') == std::string::npos;
}

std::string ProgramFileOf(const std::string& value)
{
    // The comparison ignores case, so "quorupd.EXE" maps to "QuorUpd"; any other value,
    // "Quorumatic" without ".exe" included, yields "".
    if (strcasecmp(value.c_str(), "Quorumatic.exe") == 0)
        return "Quorumatic";
    if (strcasecmp(value.c_str(), "QuorUpd.exe") == 0)
        return "QuorUpd";
    return "";
}
