// Parsing of the host's script; see the header.
#include "VoiceScript.h"
#include "XPlat/X/xTrim.h"
#include <fstream>
#include <set>
#include <sstream>

#ifndef QUOR_SOUNDGEN_SOURCES
#define QUOR_SOUNDGEN_SOURCES "tools/soundgen/sources"
#endif

namespace
{
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    // Only digits are allowed, and at most nine of them, so signs and spaces are refused and
    // std::stoll cannot overflow before the range check.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}
} // namespace

bool VoiceScript::Parse(const std::string& text, std::vector<Line>& lines, std::string& error)
{
    // lines is cleared first, but on failure it still holds the lines parsed before the bad one.
    lines.clear();
    std::istringstream in(text);
    std::string raw;
    std::set<int32_t> seen;
    // number counts every line, blanks and comments too, so error messages match the file's own
    // line numbers.
    for (int number = 1; std::getline(in, raw); ++number)
    {
        std::string line = xTrimSpaces(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // Only the first three bars split fields, and the text field takes the rest, so "12 |
        // intro | 4000 | left | right" keeps "left | right" as its text. A line with fewer than
        // three bars ends with fewer than four fields.
        for (int i = 0; i < 3; ++i)
        {
            size_t bar = line.find('|', start);
            if (bar == std::string::npos)
                break;
            fields.push_back(xTrimSpaces(line.substr(start, bar - start)));
            start = bar + 1;
        }
        fields.push_back(xTrimSpaces(line.substr(start)));
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (fields.size() != 4)
            return fail("expected \"ID | role | longest ms | text\"");
        long long id = 0, longest = 0;
        if (!ParseNumber(fields[0], 1, 99999, id))
            return fail("bad ID \"" + fields[0] + "\"");
        if (!ParseNumber(fields[2], 100, 30000, longest))
            return fail("bad longest length \"" + fields[2] + "\" (100-30000 ms)");
        if (fields[3].empty())
            return fail("no text");
        // The ID is recorded only after the line's other checks pass, and a repeated ID fails the
        // whole parse.
        if (!seen.insert(static_cast<int32_t>(id)).second)
            return fail("ID " + fields[0] + " appears twice");
        lines.push_back({static_cast<int32_t>(id), fields[1], static_cast<uint32_t>(longest), fields[3]});
    }
    return true;
}

bool VoiceScript::Load(const std::string& path, std::vector<Line>& lines, std::string& error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
    {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream all;
    all << f.rdbuf();
    if (!Parse(all.str(), lines, error))
    {
        // The file's path is put in front of Parse's "line N: reason".
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string VoiceScript::DefaultPath() { return std::string(QUOR_SOUNDGEN_SOURCES) + "/voice.txt"; }
