// Keyword/value parsing and writing. The parser never reads past the end of its text.
#include "XPlat/X/KeyValuePairs.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include "XPlat/X/xTrim.h"
#include <cstdlib>
#include <cstring>

namespace
{
bool IsKeyChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// What ends an unquoted value: the pair separators and the line ends.
bool IsSeparator(char c) { return c == '&' || c == ';' || c == '\r' || c == '\n'; }

// The decimal form of a number text of any length: no '+', no leading zeros, no "-0".
std::string DecimalForm(const std::string& text)
{
    bool negative = text[0] == '-';
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    std::string digits = text.substr(i);
    if (digits == "0")
        return digits;
    return negative ? "-" + digits : digits;
}

} // namespace

bool KeyValuePairs::Parse(const char* text)
{
    if (!text)
        return true;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end)
    {
        while (p < end && !IsKeyChar(*p))
            ++p;
        if (p == end)
            break;
        const char* keyStart = p;
        while (p < end && IsKeyChar(*p))
            ++p;
        std::string key(keyStart, p);
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p < end && *p == '=')
            ++p;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p == end)
        {
            xTrace("ERROR: %s", "Keyword/Value Error: No value was found.");
            return false;
        }
        if (*p == '"')
        {
            // No escapes; a quote that is never closed takes the rest of the text.
            const char* valueStart = ++p;
            const char* close = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
            p = close ? close : end;
            Set(key, std::string(valueStart, p), eKindString);
            if (p < end)
                ++p;
            continue;
        }
        // A number ends at white space, a separator or the end, and parsing goes on right after it, so
        // answers with pairs on separate lines or separated by spaces keep their later pairs.
        const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
        const char* numberEnd = digits;
        while (numberEnd < end && IsDigit(*numberEnd))
            ++numberEnd;
        if (numberEnd > digits && (numberEnd == end || IsSpace(*numberEnd) || IsSeparator(*numberEnd)))
        {
            Set(key, DecimalForm(std::string(p, numberEnd)), eKindNumber);
            p = numberEnd;
            continue;
        }
        // Any other value (a name such as 2Fast, words with spaces) runs to the next separator.
        const char* valueStart = p;
        while (p < end && !IsSeparator(*p))
            ++p;
        Set(key, xTrimSpaces(std::string(valueStart, p)), eKindString);
    }
    return true;
}

void KeyValuePairs::Set(const std::string& key, const std::string& value, int16_t kind)
{
    int at = Find(key.c_str());
    if (at >= 0)
    {
        m_values[static_cast<size_t>(at)] = value;
        m_kinds[static_cast<size_t>(at)] = kind;
        return;
    }
    m_keys.push_back(key);
    m_values.push_back(value);
    m_kinds.push_back(kind);
}

void KeyValuePairs::SetString(const char* key, const char* value)
{
    if (!xVerify(key))
        return;
    Set(key, value ? value : "", eKindString);
}

void KeyValuePairs::SetNumber(const char* key, long value)
{
    if (!xVerify(key))
        return;
    Set(key, std::to_string(value), eKindNumber);
}

int KeyValuePairs::Find(const char* key) const
{
    if (!key)
        return -1;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return static_cast<int>(i);
    return -1;
}

const char* KeyValuePairs::GetString(const char* key) const
{
    int at = Find(key);
    return at < 0 ? "" : m_values[static_cast<size_t>(at)].c_str();
}

long KeyValuePairs::GetInt(const char* key, long defaultValue) const
{
    int at = Find(key);
    if (at < 0)
        return defaultValue;
    // Numbers beyond the range of long saturate rather than wrap.
    return std::strtol(m_values[static_cast<size_t>(at)].c_str(), nullptr, 10);
}

bool KeyValuePairs::IsString(const char* key) const
{
    int at = Find(key);
    return at >= 0 && m_kinds[static_cast<size_t>(at)] == eKindString;
}

bool KeyValuePairs::IsNumber(const char* key) const
{
    int at = Find(key);
    return at >= 0 && m_kinds[static_cast<size_t>(at)] == eKindNumber;
}

const char* KeyValuePairs::Key(size_t index) const
{
    if (index >= m_keys.size())
    {
        xReportHere("%s", "Invalid index sent to KeyValuePairs::Key.");
        return "";
    }
    return m_keys[index].c_str();
}

std::string KeyValuePairs::Write() const
{
    std::string out;
    for (size_t i = 0; i < m_keys.size(); ++i)
    {
        out += m_keys[i];
        out += " = ";
        if (m_kinds[i] == eKindString)
            out += "\"" + m_values[i] + "\"";
        else
            out += m_values[i];
        out += ";  ";
    }
    return out;
}
