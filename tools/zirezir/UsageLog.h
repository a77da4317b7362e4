// The host's usage log: one CSV line per usage record a player's client sends ("command log_string"), with
// the time, the room's channel and the user name, for play statistics. Kept to two files of a limited size
// like the host's log. A record is the player's text: it is one quoted field with control bytes removed.
#pragma once
#include "RotatingLogFile.h"
#include <ctime>
#include <string>

class UsageLog
{
public:
    static constexpr long cRotateBytes = RotatingLogFile::cRotateBytes;

    // Appends to path; false when the file cannot be opened. Without Open nothing is written.
    bool Open(const std::string& path, long rotateBytes = cRotateBytes);
    void Record(const std::string& channel, const std::string& user, const std::string& record);

    // time (UTC, ISO 8601), channel, user, record.
    static std::string Line(std::time_t time, const std::string& channel, const std::string& user,
                            const std::string& record);
    // One CSV field: quoted, '"' doubled, control bytes removed; a leading '=', '+', '-' or '@' gets an
    // apostrophe before it so a spreadsheet never takes the field for a formula.
    static std::string Field(const std::string& text);

private:
    RotatingLogFile m_file;
    bool m_open = false;
};
