// The host's usage log.
#include "UsageLog.h"

bool UsageLog::Open(const std::string& path, long rotateBytes)
{
    // With an empty path the log stays closed, so Record writes nothing.
    m_open = !path.empty() && m_file.Open(path, rotateBytes);
    return m_open;
}

void UsageLog::Record(const std::string& channel, const std::string& user, const std::string& record)
{
    if (m_open)
        m_file.Line(Line(std::time(nullptr), channel, user, record));
}

std::string UsageLog::Line(std::time_t time, const std::string& channel, const std::string& user,
                           const std::string& record)
{
    std::tm utc{};
    gmtime_r(&time, &utc);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(stamp) + "," + Field(channel) + "," + Field(user) + "," + Field(record);
}

std::string UsageLog::Field(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        // Control bytes and DEL are dropped, not escaped, so a record never breaks its CSV line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        // A size of 1 means only the opening quote is in out, so this tests the first kept
        // character: "=SUM" becomes "'=SUM" inside the quotes.
        if (out.size() == 1 && (c == '=' || c == '+' || c == '-' || c == '@'))
            out += '\'';
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}
