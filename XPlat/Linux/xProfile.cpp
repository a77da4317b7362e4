// Profile files on Linux: the whole file is read, edited as lines and written back atomically.
#include "XPlat/X/xProfile.h"
#include "XPlat/X/xTrim.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Reads the file's lines; *crlf tells whether its first line ended with "\r\n".
bool ReadLines(const char* fileName, std::vector<std::string>& lines, bool* crlf = nullptr)
{
    // Opened in binary mode so "\r\n" arrives intact and the '\r' is stripped below.
    FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return false;
    std::string line;
    bool first = true;
    int c;
    while ((c = std::fgetc(f)) != EOF)
    {
        if (c == '\n')
        {
            // Only a '\r' directly before '\n' is removed; a '\r' elsewhere stays in the line.
            bool cr = !line.empty() && line.back() == '\r';
            if (cr)
                line.pop_back();
            // Only the first line decides the line ending. A file with no '\n' at all leaves *crlf
            // as the caller set it.
            if (first && crlf)
                *crlf = cr;
            first = false;
            lines.push_back(line);
            line.clear();
        }
        else
            line.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts, but nothing is added after a final '\n'.
    if (!line.empty())
        lines.push_back(line);
    std::fclose(f);
    return true;
}

// A name or value that would end its line, or a name that would read back as something else, would
// damage the file: such writes are refused.
bool Writable(const char* section, const char* key, const char* value)
{
    // IsSection cuts a header at the first ']' and KeyOf splits at the first '=', so these
    // characters in a section or key would read back as a different name.
    if (std::strpbrk(section, "\r\n]") || std::strpbrk(key, "\r\n=") ||
        (value && std::strpbrk(value, "\r\n")))
        return false;
    std::string k = xTrimSpaces(key);
    std::string s = xTrimSpaces(section);
    // A key starting with '[', ';' or '#' would be read back as a header or a comment.
    return !k.empty() && !s.empty() && k[0] != '[' && k[0] != ';' && k[0] != '#';
}

bool WriteAtomically(const char* fileName, const std::vector<std::string>& lines, bool crlf)
{
    std::string tmp = std::string(fileName) + ".XXXXXX";
    // mkstemp fills in the X's in place. The temporary file sits beside the target, so the rename
    // stays within one file system.
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // The new file keeps the old one's permissions (mkstemp makes it private).
    struct stat st;
    // With no existing file the new one gets 0644.
    fchmod(fd, stat(fileName, &st) == 0 ? (st.st_mode & 07777) : 0644);
    FILE* f = fdopen(fd, "wb");
    if (!f)
    {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    bool ok = true;
    for (const std::string& line : lines)
        ok = ok && std::fprintf(f, "%s%s", line.c_str(), crlf ? "\r\n" : "\n") >= 0;
    ok = std::fflush(f) == 0 && ok;
    // Synced before the rename so the renamed file cannot point at data that is not yet on disk.
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), fileName) != 0)
    {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool IsSection(const std::string& line, std::string* name)
{
    std::string t = xTrimSpaces(line);
    // "[ab] x" becomes "ab": text after the first ']' is ignored, and "[]" gives an empty name.
    if (t.size() < 2 || t[0] != '[')
        return false;
    size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    *name = xTrimSpaces(t.substr(1, close - 1));
    return true;
}

bool KeyOf(const std::string& line, std::string* key, std::string* value)
{
    std::string t = xTrimSpaces(line);
    // Comment lines and lines without '=' are neither keys nor headers; they are left untouched on
    // write.
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    *key = xTrimSpaces(t.substr(0, eq));
    if (value)
        *value = xTrimSpaces(t.substr(eq + 1));
    return true;
}

// Finds the value line of key in section; returns the line index or -1, and the section's header line and
// the index after its last key line through the out parameters (-1 when the section is missing).
long Find(const std::vector<std::string>& lines, const char* section, const char* key, long* sectionLine,
          long* sectionEnd, std::string* value)
{
    *sectionLine = -1;
    *sectionEnd = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string name;
        if (IsSection(lines[i], &name))
        {
            // A section can appear more than once and each copy is searched. *sectionLine keeps
            // the first header, while *sectionEnd follows the last key line seen in any copy.
            inSection = strcasecmp(name.c_str(), section) == 0;
            if (inSection && *sectionLine < 0)
            {
                *sectionLine = static_cast<long>(i);
                *sectionEnd = static_cast<long>(i) + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        std::string k;
        // value is overwritten for every key line in the section, so it holds the found value only
        // when the function returns an index. Example: for lines "[A]", "x=1", "", "[B]", section
        // A and key y, it returns -1 with sectionLine 0 and sectionEnd 2.
        if (KeyOf(lines[i], &k, value))
        {
            *sectionEnd = static_cast<long>(i) + 1;
            if (strcasecmp(k.c_str(), key) == 0)
                return static_cast<long>(i);
        }
    }
    return -1;
}
} // namespace

size_t xProfileGetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                         size_t size, const char* fileName)
{
    // At least one byte is needed for the terminator.
    if (!buffer || size == 0)
        return 0;
    std::vector<std::string> lines;
    std::string value = defaultValue ? defaultValue : "";
    if (section && key && fileName && ReadLines(fileName, lines))
    {
        long sl, se;
        std::string found;
        if (Find(lines, section, key, &sl, &se, &found) >= 0)
        {
            // A value in double quotes loses its quotes.
            if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
                found = found.substr(1, found.size() - 2);
            value = found;
        }
    }
    // The value is truncated to fit. With size 4, "hello" becomes "hel" and 3 is returned.
    size_t len = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), len);
    buffer[len] = '\0';
    return len;
}

long xProfileGetInt(const char* section, const char* key, long defaultValue, const char* fileName)
{
    char text[64];
    // A missing or empty value gives the default. A non-numeric value gives 0, and "12abc" gives
    // 12. Values longer than 63 characters are cut before parsing.
    if (xProfileGetString(section, key, "", text, sizeof text, fileName) == 0)
        return defaultValue;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    return end == text ? 0 : v;
}

bool xProfileWriteString(const char* section, const char* key, const char* value, const char* fileName)
{
    if (!section || !key || !fileName || !Writable(section, key, value))
        return false;
    std::vector<std::string> lines;
    bool crlf = false;
    // A missing file reads as no lines with LF endings, so the write creates it.
    ReadLines(fileName, lines, &crlf);
    long sl, se;
    std::string old;
    long at = Find(lines, section, key, &sl, &se, &old);
    // The whole line is replaced, so any old spacing or quotes around the value are not kept.
    std::string entry = std::string(key) + "=" + (value ? value : "");
    if (at >= 0)
    {
        if (value)
            lines[static_cast<size_t>(at)] = entry;
        else
            lines.erase(lines.begin() + at);
    }
    else if (value)
    {
        // A new section goes at the end of the file, after a blank line unless the last line is
        // already blank.
        if (sl < 0)
        {
            if (!lines.empty() && !xTrimSpaces(lines.back()).empty())
                lines.push_back("");
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        }
        else
            lines.insert(lines.begin() + se, entry);
    }
    else
        return true;
    return WriteAtomically(fileName, lines, crlf);
}

bool xProfileWriteInt(const char* section, const char* key, long value, const char* fileName)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return xProfileWriteString(section, key, text, fileName);
}
