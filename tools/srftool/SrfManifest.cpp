// Manifest reader for srftool: directives and resource lines into an SrfWriter.
#include "SrfManifest.h"
#include "XPlat/X/xTrim.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// Takes the type token from the front of rest: four non-blank characters or four characters in quotes.
bool TakeType(std::string& rest, uint32_t& type)
{
    std::string token;
    if (!rest.empty() && rest[0] == '"')
    {
        // A quoted type may hold spaces. The closing quote ends it, and whatever follows is left
        // in rest, even when no blank separates it.
        size_t close = rest.find('"', 1);
        if (close == std::string::npos)
            return false;
        token = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
    }
    else
    {
        // Unquoted, the token runs to the first blank or tab, or to the end of the line.
        size_t end = rest.find_first_of(" \t");
        token = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end);
    }
    rest = xTrimSpaces(rest);
    // Any token that is not exactly four characters fails, including an empty pair of quotes.
    return SrfTypeFromText(token, type);
}

bool TakeId(std::string& rest, int32_t& id)
{
    size_t end = rest.find_first_of(" \t");
    std::string token = rest.substr(0, end);
    rest = end == std::string::npos ? "" : xTrimSpaces(rest.substr(end));
    if (token.empty())
        return false;
    char* stop = nullptr;
    errno = 0;
    // errno catches values outside the long long range and *stop catches trailing characters such
    // as "12x". Negative IDs within the 32-bit range are accepted.
    long long value = std::strtoll(token.c_str(), &stop, 10);
    if (errno || *stop || value < INT32_MIN || value > INT32_MAX)
        return false;
    id = static_cast<int32_t>(value);
    return true;
}
} // namespace

bool ReadWholeFile(const std::string& path, SrfWriter::Bytes& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file reads as zero bytes and succeeds; only a failed open or a stream error fails.
    return !in.bad();
}

bool ParseSrfManifest(const std::string& text, const std::string& baseDir, SrfWriter& writer,
                      std::string& error)
{
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    bool sawResource = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, raw))
    {
        ++number;
        std::string line = xTrimSpaces(raw);
        if (line.empty() || line[0] == '#')
            continue;
        // The bare word "version" gives an empty value and fails as a bad version.
        if (line.rfind("version ", 0) == 0 || line == "version")
        {
            std::string value = xTrimSpaces(line.substr(7));
            if (value != "1" && value != "2")
                return fail("the version must be 1 or 2");
            if (sawResource)
                return fail("the version must come before the resources");
            // Replacing the writer loses nothing here only because the check above ensures no
            // resource has been added yet.
            writer = SrfWriter(value == "1" ? 1 : 2);
            continue;
        }
        if (line.rfind("vertext ", 0) == 0)
        {
            uint32_t verType = 0;
            // The version text is resource 'Ver ' 1, so the duplicate checks catch it in either
            // order: a resource line with that type and ID before vertext, or after it.
            SrfTypeFromText("Ver ", verType);
            if (writer.Has(verType, 1))
                return fail("the version text is given twice");
            writer.AddVersionText(xTrimSpaces(line.substr(8)));
            sawResource = true;
            continue;
        }
        std::string rest = line;
        uint32_t type = 0;
        int32_t id = 0;
        if (!TakeType(rest, type))
            return fail("expected a four-character type");
        if (!TakeId(rest, id))
            return fail("expected a resource ID (a 32-bit integer)");
        if (rest.empty())
            return fail("expected a source file");
        if (writer.Has(type, id))
            return fail("resource '" + SrfTypeToText(type) + "' " + std::to_string(id) + " is given twice");
        // Absolute paths, and manifests without a folder, use the path as written; otherwise the
        // path is joined to baseDir. Spaces inside the path are kept because rest runs to the end
        // of the line.
        std::string path = rest[0] == '/' || baseDir.empty() ? rest : baseDir + "/" + rest;
        SrfWriter::Bytes bytes;
        if (!ReadWholeFile(path, bytes))
            return fail("cannot read " + path);
        writer.Add(type, id, std::move(bytes));
        sawResource = true;
    }
    return true;
}
