// The host's log: every line in and out with the time, a logon line's password masked, chat text only when
// asked for.
#pragma once
#include "RotatingLogFile.h"
#include <string>

class HostLog
{
public:
    static constexpr long cRotateBytes = RotatingLogFile::cRotateBytes;

    // Appends to path; an empty path writes to standard error. False when the file cannot be opened. Past
    // rotateBytes the file becomes path + ".1" (replacing the older one) and a new one starts: two are kept.
    bool Open(const std::string& path, long rotateBytes = cRotateBytes);
    void SetLogChat(bool on) { m_logChat = on; }

    void Line(const std::string& text);
    // A message text received from nick in where (a channel or the bot), or sent to target.
    void In(const std::string& where, const std::string& nick, const std::string& text);
    void Out(const std::string& where, const std::string& target, const std::string& text);

    // The text as it may be logged: a logon's password becomes "****"; chat without --log-chat is left out.
    std::string Loggable(const std::string& text) const;

private:
    RotatingLogFile m_file;
    bool m_logChat = false;
};
