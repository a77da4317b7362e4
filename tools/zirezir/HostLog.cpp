// The host's log.
#include "HostLog.h"
#include "HostWords.h"
#include <chrono>
#include <ctime>

// Opens m_file with the path and size limit as given; whatever the file's Open returns is passed
// back unchanged.
bool HostLog::Open(const std::string& path, long rotateBytes) { return m_file.Open(path, rotateBytes); }

void HostLog::Line(const std::string& text)
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // The milliseconds within the current second, taken from the same instant as the stamp. An
    // epoch count ending in 1234 ms gives 234, and %03ld prints it as ".234"; 5 ms prints as
    // ".005".
    long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    // The stamp is in UTC, so lines read the same whatever the machine's time zone.
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
    // The text is an argument, never the format.
    m_file.Printf("%s.%03ld %s", stamp, ms, text.c_str());
}

std::string HostLog::Loggable(const std::string& text) const
{
    HostWords words(text);
    if (words.Is(0, "logon"))
    {
        // Word 1, the user, goes through HostWords::Echo. Word 2 is replaced whatever it holds,
        // and words from index 3 on are appended as they stand: "logon bob pw x" logs as logon
        // "bob" "****" x.
        std::string out = "logon \"" + HostWords::Echo(words.Word(1)) + "\" \"****\"";
        for (size_t i = 3; i < words.Count(); ++i)
            out += " " + words.Word(i);
        return out;
    }
    if (words.Is(0, "chat") && !m_logChat)
        return "chat (text not logged)";
    std::string clean;
    for (char c : text)
        clean += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return clean;
}

void HostLog::In(const std::string& where, const std::string& nick, const std::string& text)
{
    Line(where + " <- " + nick + ": " + Loggable(text));
}

void HostLog::Out(const std::string& where, const std::string& target, const std::string& text)
{
    Line(where + " -> " + target + ": " + Loggable(text));
}
