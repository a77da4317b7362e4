// Command lines for the ZireZir, each formatted with a bound.
#include "GameClient/Game/QuorCommandFormatter.h"
#include <cstdio>
#include <cstring>

namespace
{
// Formats into a buffer of cMaxLine + 1 bytes, so a longer result is cut to 512 characters.
template <class... Args> std::string Bounded(const char* format, Args... args)
{
    char buf[QuorCommandFormatter::cMaxLine + 1];
    // snprintf truncates a longer result and still ends it with a NUL.
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

const char* Safe(const char* text)
{
    // A null argument is formatted as an empty text instead of being passed to snprintf.
    return text ? text : "";
}

// The words before the quoted text are short and bounded, so they always leave it room.
std::string EndingInQuotedText(const std::string& head, const char* text)
{
    // The default size keeps up to 512 characters after quote replacement; the trim below shortens
    // this further.
    std::string quoted = QuorCommandFormatter::ReplaceQuotes(text);
    // One place is kept for the closing quote. For Chat, the head "chat \"" is 6 characters,
    // leaving 393 for the text, so the command is at most 6 + 393 + 1 = 400 characters.
    size_t room = QuorCommandFormatter::cMaxQuotedCommand - 1 - head.size();
    if (quoted.size() > room)
        quoted.resize(room);
    return head + quoted + "\"";
}
} // namespace

void QuorCommandFormatter::ReplaceQuotes(const char* text, char* out, size_t size)
{
    // With no buffer or zero size nothing is written, not even a NUL.
    if (!out || size == 0)
        return;
    size_t o = 0;
    // The loop stops one place short of size, so the terminator always has room.
    for (const char* p = Safe(text); *p && o < size - 1; ++p)
    {
        if (*p == '"')
        {
            // A replaced quote needs two places plus the NUL. With size 5 and text "ab\"c", the
            // quote arrives at o = 2 with 3 places left, so the result is "ab''" and the c is
            // dropped.
            if (size - o < 3)
                break;
            out[o++] = '\'';
            out[o++] = '\'';
        }
        else
            out[o++] = *p;
    }
    out[o] = '\0';
}

std::string QuorCommandFormatter::ReplaceQuotes(const char* text, size_t size)
{
    // The buffer is filled with zeros, and the resize below cuts it back to the text's own length.
    std::string out(size, '\0');
    ReplaceQuotes(text, out.data(), size);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string QuorCommandFormatter::Logon(const char* userName, const char* password, uint32_t response,
                                        const VersionNumber& version, uint32_t userSerial,
                                        uint32_t sessionSerial)
{
    // Quote replacement keeps the user name and password from closing their quoted words early.
    std::string user = ReplaceQuotes(userName);
    std::string pass = ReplaceQuotes(password);
    return Bounded("%s \"%s\" \"%s\" %lu %d %d %d %d %lu %lu", "logon", user.c_str(), pass.c_str(),
                   static_cast<unsigned long>(response), static_cast<int>(version.Major()),
                   static_cast<int>(version.Minor()), static_cast<int>(version.Build()),
                   static_cast<int>(version.Build()), static_cast<unsigned long>(userSerial),
                   static_cast<unsigned long>(sessionSerial));
}

std::string QuorCommandFormatter::StartPlay()
{
    return "start_play";
}

std::string QuorCommandFormatter::Logoff(const char* ownNickname)
{
    // The nickname goes out unquoted, followed by a fixed quoted reason.
    return Bounded("%s %s \"%s\"", "logoff", Safe(ownNickname), "I got tired");
}

std::string QuorCommandFormatter::ListSyncAcknowledge()
{
    return "list_sync_acknowledge";
}

std::string QuorCommandFormatter::Answer(uint32_t milliseconds, const char* ownNickname, int round,
                                         const char* text)
{
    // Nicknames are at most 63 characters.
    std::string head = Bounded("%s %s %d %.63s %d \"", "response", "answer", static_cast<int>(milliseconds),
                               Safe(ownNickname), round);
    // The head ends with the opening quote; EndingInQuotedText adds the text and the closing quote
    // within cMaxQuotedCommand.
    return EndingInQuotedText(head, text);
}

std::string QuorCommandFormatter::Vote(const char* authorNickname, int round)
{
    // The author's nickname is sent unquoted.
    return Bounded("%s %s %s %d", "response", "vote", Safe(authorNickname), round);
}

std::string QuorCommandFormatter::Category(int categoryNumber, int round)
{
    return Bounded("%s %s %d %d", "response", "category", categoryNumber, round);
}

std::string QuorCommandFormatter::FindPlayer(const char* name)
{
    // FindPlayer, LogString and Chat all take the same bounded quoted-tail path as Answer.
    return EndingInQuotedText("command find_player \"", name);
}

std::string QuorCommandFormatter::LogString(const char* record)
{
    return EndingInQuotedText("command log_string \"", record);
}

std::string QuorCommandFormatter::Chat(const char* text)
{
    return EndingInQuotedText("chat \"", text);
}
