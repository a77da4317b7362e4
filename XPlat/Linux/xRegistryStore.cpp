// The registry's text file: parsing, formatting, escaping and the atomic write.
#include "XPlat/Linux/xRegistryStore.h"
#include "XPlat/X/xRegistry.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Escapes control characters and DEL, the characters that delimit the file's syntax (brackets, the
// path separator, quotes, '='), and '%' itself so that unescaping is unambiguous.
bool MustEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7f || c == '%' || c == '[' || c == ']' || c == '\\' || c == '"' || c == '=';
}

// Returning -1 for a non-hex character lets xRegUnescape keep a malformed '%' sequence as literal
// text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Lowers ASCII letters only, so bytes above 0x7F must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Accepts only plain decimal digits, with no sign, spaces or hex, up to 4294967295. The ten-digit
// cap keeps the 64-bit sum from overflowing before the range check: "4294967296" passes the cap
// and fails the check.
bool ParseNumber(const std::string& text, uint32_t* value)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xffffffffu)
        return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// The name ends at the first quote after the opening one, which holds because escaping writes any
// quote inside a name as %22. A false result makes the caller keep the line as an unknown line.
bool ParseValue(const std::string& line, xRegValue* value)
{
    if (line.size() < 3 || line[0] != '"')
        return false;
    size_t close = line.find('"', 1);
    if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != '=')
        return false;
    value->name = xRegUnescape(line.substr(1, close - 1));
    std::string data = line.substr(close + 2);
    if (data.compare(0, 3, "sz:") == 0)
    {
        value->isNumber = false;
        value->text = xRegUnescape(data.substr(3));
        return true;
    }
    if (data.compare(0, 6, "dword:") == 0)
    {
        value->isNumber = true;
        // Bad digits fail the whole line, which is then kept as an unknown line rather than
        // becoming a value.
        return ParseNumber(data.substr(6), &value->number);
    }
    return false;
}

// Kept lines are written as they were read (without the carriage returns that ended them).
std::string KeptLine(const std::string& line) { return line + "\n"; }

// Each name is escaped separately so that the separators stay a literal '\'; a path that does not
// split is written as it stands.
std::string JoinEscaped(const std::string& path)
{
    std::vector<std::string> names;
    if (!xRegSplitPath(path, &names))
        return path;
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i)
            out += '\\';
        out += xRegEscape(names[i]);
    }
    return out;
}
} // namespace

// An escaped byte becomes '%' and two uppercase hex digits: '=' (0x3D) becomes "%3D" and a newline
// becomes "%0A".
std::string xRegEscape(const std::string& text)
{
    static const char cHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text)
    {
        unsigned char c = static_cast<unsigned char>(ch);
        if (MustEscape(c))
        {
            out += '%';
            out += cHex[c >> 4];
            out += cHex[c & 15];
        }
        else
            out += ch;
    }
    return out;
}

std::string xRegUnescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must exist and be hex; otherwise the '%' is copied as it is, so "50%" and
        // "%zz" are left unchanged.
        int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (text[i] == '%' && hi >= 0 && lo >= 0)
        {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

bool xRegSamePath(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// An empty path and a leading, trailing or doubled '\' each give an empty name and false; names is
// cleared first and holds the names read so far on failure.
bool xRegSplitPath(const std::string& path, std::vector<std::string>* names, size_t maxLength)
{
    names->clear();
    size_t start = 0;
    while (true)
    {
        size_t end = path.find('\\', start);
        std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty() || name.size() > maxLength)
            return false;
        names->push_back(name);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// Nodes with an empty path never match, so sections with unusable headers can't be found or
// changed through a path.
xRegNode* xRegStore::Find(const std::string& path)
{
    for (xRegNode& node : nodes)
        if (!node.path.empty() && xRegSamePath(node.path, path))
            return &node;
    return nullptr;
}

// Ancestors are added before the key: for "R\A\B" in a store holding only "R", "R\A" then "R\A\B"
// are appended and true is returned. An existing key gives false, which callers use to skip
// saving.
bool xRegStore::Create(const std::string& path)
{
    std::vector<std::string> names;
    if (!xRegSplitPath(path, &names))
        return false;
    bool added = false;
    std::string prefix;
    for (const std::string& name : names)
    {
        prefix += prefix.empty() ? name : "\\" + name;
        if (!Find(prefix))
        {
            xRegNode node;
            node.path = prefix;
            nodes.push_back(node);
            added = true;
        }
    }
    return added;
}

// Lines may end in LF or CRLF. A header opens or resumes a node, value lines go to the current
// node, and any other line is kept in order, under the current node or in the preamble before the
// first header.
void xRegParse(const std::string& content, xRegStore& store)
{
    store = xRegStore();
    xRegNode* current = nullptr;
    size_t start = 0;
    while (start < content.size())
    {
        size_t end = content.find('\n', start);
        std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? content.size() : end + 1;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line[0] == '[' && line.back() == ']')
        {
            xRegNode node;
            node.header = line;
            std::vector<std::string> names;
            std::string unescaped;
            // The raw header splits at literal '\' (escaped ones stay %5C) with three times the
            // limit, since each escaped byte takes three characters. The unescaped names are
            // joined and checked again at the normal limit, and a header failing either check
            // leaves an empty path.
            if (xRegSplitPath(line.substr(1, line.size() - 2), &names, 3 * cRegMaxNameLength))
            {
                for (const std::string& name : names)
                    unescaped += (unescaped.empty() ? "" : "\\") + xRegUnescape(name);
                if (xRegSplitPath(unescaped, &names))
                    node.path = unescaped;
            }
            if (!node.path.empty())
            {
                // A second section for the same key continues the first one.
                if (xRegNode* same = store.Find(node.path))
                {
                    current = same;
                    continue;
                }
            }
            // current is reset after every push_back, because growing the vector may move the
            // nodes it points at.
            store.nodes.push_back(node);
            current = &store.nodes.back();
            continue;
        }
        xRegValue value;
        if (current && !current->path.empty() && ParseValue(line, &value))
        {
            // A repeated name in one section (case-insensitively) overwrites the earlier value, so
            // the last line wins.
            bool replaced = false;
            for (xRegValue& v : current->values)
                if (xRegSamePath(v.name, value.name))
                {
                    v = value;
                    replaced = true;
                }
            if (!replaced)
                current->values.push_back(value);
        }
        else if (current)
            current->otherLines.push_back(line);
        else
            store.preamble.push_back(line);
    }
}

// Each node writes its header, then its values, then its kept lines, so unknown lines move after
// the values on the first rewrite. A store with no preamble gets a comment line, which the next
// load reads as preamble, so that line is added only once.
std::string xRegFormat(const xRegStore& store)
{
    std::string out;
    if (store.preamble.empty())
        out += "; Quorumatic registry. '%', '[', ']', '\\', '\"', '=' and control characters are written as "
               "%XX.\n";
    for (const std::string& line : store.preamble)
        out += KeptLine(line);
    for (const xRegNode& node : store.nodes)
    {
        // Usable sections are rewritten from their path; unusable ones keep their original header
        // text.
        out += node.path.empty() ? node.header : "[" + JoinEscaped(node.path) + "]";
        out += "\n";
        for (const xRegValue& v : node.values)
        {
            out += "\"" + xRegEscape(v.name) + "\"=";
            out += v.isNumber ? "dword:" + std::to_string(v.number) : "sz:" + xRegEscape(v.text);
            out += "\n";
        }
        for (const std::string& line : node.otherLines)
            out += KeptLine(line);
    }
    return out;
}

// XDG_CONFIG_HOME counts only when it is absolute, as the XDG base directory rules require;
// otherwise HOME/.config is used. The result is empty when neither is absolute, and then loading
// gives an empty store and saving fails.
std::string xRegStorePath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/')
        folder = config;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return "";
        folder = std::string(home) + "/.config";
    }
    return folder + "/quorumatic/registry.txt";
}

// A file that can't be opened gives an empty store. Binary mode keeps the bytes as they are, and
// xRegParse strips carriage returns itself.
void xRegLoad(xRegStore& store)
{
    store = xRegStore();
    std::string path = xRegStorePath();
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    std::string content;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        content.append(chunk, n);
    std::fclose(f);
    xRegParse(content, store);
}

bool xRegSave(const xRegStore& store)
{
    std::string path = xRegStorePath();
    if (path.empty())
        return false;
    // Only the last two folders are created, so a configuration folder whose own parent is missing
    // makes the save fail.
    std::string folder = path.substr(0, path.rfind('/'));
    std::string parent = folder.substr(0, folder.rfind('/'));
    // The configuration folder itself may be missing on a fresh account.
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // mkstemp fills in a unique suffix next to the target, so the rename stays on one file system
    // and swaps the file whole, and readers see either the old file or the new one.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    std::string content = xRegFormat(store);
    bool ok = true;
    size_t done = 0;
    while (ok && done < content.size())
    {
        // Short writes continue from where they stopped and EINTR retries; a zero or failed write
        // stops the loop.
        ssize_t w = write(fd, content.data() + done, content.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            done += static_cast<size_t>(w);
    }
    // The data is synced before the rename, and close is checked too; on any failure the temporary
    // file is removed and the old file is left as it was.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0)
    {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}
