// The host's log: every line in and out with the time, a logon line's password masked, chat text only when
// asked for.
#pragma once
#include <cstdio>
#include <string>

class HostLog
{
public:
    HostLog() = default;
    ~HostLog();
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    // Appends to path; an empty path writes to standard error. False when the file cannot be opened.
    bool Open(const std::string& path);
    void SetLogChat(bool on) { m_logChat = on; }

    void Line(const std::string& text);
    // A message text received from nick in where (a channel or the bot), or sent to target.
    void In(const std::string& where, const std::string& nick, const std::string& text);
    void Out(const std::string& where, const std::string& target, const std::string& text);

    // The text as it may be logged: a logon's password becomes "****"; chat without --log-chat is left out.
    std::string Loggable(const std::string& text) const;

private:
    FILE* m_file = nullptr;
    bool m_logChat = false;
};
