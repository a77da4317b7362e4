// Digestion of server lines into client message lines.
#include "GameClient/IRC/IRCClientQueue.h"
#include "XPlat/X/xToken.h"
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
// The mark that encloses a CTCP request word inside a message's text.
constexpr char cCtcpMark = '\x01';

// A reply number: 1 to 5 digits, non-zero, at most 65535; 0 when the word is not one.
unsigned ReplyNumber(const char* word)
{
    // Examples: "433" gives 433, "000" gives 0 (not a reply), "99999" is over 65535 and gives 0,
    // and "PRIVMSG" gives 0.
    size_t length = std::strlen(word);
    if (length == 0 || length > 5)
        return 0;
    unsigned value = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (word[i] < '0' || word[i] > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(word[i] - '0');
    }
    return value <= 0xFFFF ? value : 0;
}

// Joins the parts with single spaces into out, cut at outSize - 1 characters and always terminated.
// (Digests are made for every server line; plain copies cost far less than a format.)
void Join(char* out, size_t outSize, std::initializer_list<const char*> parts)
{
    // Example: outSize 8 with "ab" and "cdefgh" gives "ab cdef". The second part is cut to the 4
    // characters left before the terminator.
    size_t length = 0;
    bool first = true;
    for (const char* part : parts)
    {
        // The separator is skipped when only the terminator's byte is left.
        if (!first && length + 1 < outSize)
            out[length++] = ' ';
        first = false;
        size_t n = std::strlen(part);
        if (n > outSize - 1 - length)
            n = outSize - 1 - length;
        std::memcpy(out + length, part, n);
        length += n;
    }
    out[length] = '\0';
}

void RemoveFirst(char* text, char c)
{
    // Removes only the first occurrence anywhere in the text, shifting the rest left together with
    // its terminator.
    if (char* p = std::strchr(text, c))
        std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

bool StartsWith(const char* word, const char* command)
{
    // This is a prefix test, so any command word that begins with the given text matches.
    return std::strncmp(word, command, std::strlen(command)) == 0;
}

// CTCP requests and replies: "IRC_CTCP", the request word, the sender and the rest.
bool FormatCtcp(char* out, size_t outSize, const char* sender, const xToken& words)
{
    // Word 3 starts with ':' and the mark, so +2 skips both. RemoveFirst then drops the first mark
    // still in the output, usually the one closing the request word.
    Join(out, outSize, {"IRC_CTCP", words.token(3) + 2, sender, words.rest(4)});
    RemoveFirst(out, cCtcpMark);
    return true;
}

bool IsCtcp(const xToken& words)
{
    const char* text = words.token(3);
    // Word 3 is the trailing text, and its first character is the ':', so the mark sits second.
    return text[0] && text[1] == cCtcpMark;
}

// A message whose text is empty (no fourth word, or a lone colon) carries nothing for the client.
bool HasText(const xToken& words)
{
    const char* text = words.token(3);
    // A lone ':' as the last word means empty text. Such a PRIVMSG is consumed with no output.
    return text[0] && !(text[0] == ':' && text[1] == '\0' && words.count() == 4);
}
} // namespace

bool IRCClientQueue::DigestRcvdMessage(const char* line, char* out, size_t outSize)
{
    // When the base digest declines the line, nothing here runs.
    if (!xIRCQueue::DigestRcvdMessage(line, out, outSize))
        return false;
    // Cleared first, so a line consumed with nothing to report (PING, empty text) leaves an empty
    // digest.
    out[0] = '\0';
    size_t length = std::strlen(line);
    if (length > cMaxLine)
        length = cMaxLine;
    xToken words(line, length);
    if (words.count() == 0)
        return false;
    if (std::strncmp(words.token(0), "PING", 4) == 0)
        return true;
    // The sender is the prefix without its colon, cut at '!'. Lines without a prefix match nothing below.
    char sender[cMaxLine + 1];
    // Skips the prefix's leading ':'. The sender ends at '!', so "nick!user@host" gives "nick".
    Join(sender, sizeof sender, {words.token(0) + 1});
    sender[std::strcspn(sender, "!")] = '\0';

    const char* command = words.token(1);
    // Numeric commands are tested first. A reply number is never 0, so a 0 result falls through to
    // the named commands.
    if (ReplyNumber(command))
        return FormatReply(out, outSize, sender, words);
    if (StartsWith(command, "PRIVMSG"))
        return FormatPrivmsg(out, outSize, sender, words);
    if (StartsWith(command, "NOTICE"))
        return FormatNotice(out, outSize, sender, words);
    if (StartsWith(command, "PART"))
        return FormatPart(out, outSize, sender, words);
    if (StartsWith(command, "JOIN"))
        return FormatJoin(out, outSize, sender, words);
    if (StartsWith(command, "NICK"))
        return FormatNick(out, outSize, sender, words);
    if (StartsWith(command, "KICK"))
        return FormatKick(out, outSize, sender, words);
    if (StartsWith(command, "QUIT"))
        return FormatQuit(out, outSize, sender, words);
    return false;
}

bool IRCClientQueue::FormatReply(char* out, size_t outSize, const char* sender, const xToken& words)
{
    unsigned number = ReplyNumber(words.token(1));
    // Example: 433 and 900 give IRC_ERROR_REPLY, while 1 and 255 give IRC_REPLY.
    bool error = (number >= 400 && number < 600) || number >= 900;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%u", number);
    // Word 2, the target nickname, is left out. The number is followed by the words from 3 on, and
    // the first colon after that is removed.
    Join(out, outSize, {error ? "IRC_ERROR_REPLY" : "IRC_REPLY", sender, digits, words.rest(3)});
    RemoveFirst(out, ':');
    return true;
}

bool IRCClientQueue::FormatPrivmsg(char* out, size_t outSize, const char* sender, const xToken& words)
{
    if (IsCtcp(words))
        return FormatCtcp(out, outSize, sender, words);
    if (!HasText(words))
        return true;
    Join(out, outSize,
         {words.token(2)[0] == '#' ? "IRC_PUBLIC_MSG" : "IRC_PRIVATE_MSG", sender, words.rest(3)});
    RemoveFirst(out, ':');
    return true;
}

bool IRCClientQueue::FormatNotice(char* out, size_t outSize, const char* sender, const xToken& words)
{
    if (IsCtcp(words))
        return FormatCtcp(out, outSize, sender, words);
    // Unlike messages and replies, a notice keeps the colon before its text.
    Join(out, outSize, {"IRC_NOTICE", sender, words.rest(3)});
    return true;
}

bool IRCClientQueue::FormatPart(char* out, size_t outSize, const char* sender, const xToken& words)
{
    Join(out, outSize, {"IRC_PART", sender, words.rest(2)});
    return true;
}

bool IRCClientQueue::FormatJoin(char* out, size_t outSize, const char* sender, const xToken& words)
{
    Join(out, outSize, {"IRC_JOIN", sender, words.rest(2)});
    return true;
}

bool IRCClientQueue::FormatNick(char* out, size_t outSize, const char* sender, const xToken& words)
{
    Join(out, outSize, {"IRC_NICK", sender, words.rest(2)});
    return true;
}

bool IRCClientQueue::FormatKick(char* out, size_t outSize, const char* sender, const xToken& words)
{
    Join(out, outSize, {"IRC_KICK", sender, words.rest(2)});
    return true;
}

bool IRCClientQueue::FormatQuit(char* out, size_t outSize, const char* sender, const xToken& words)
{
    Join(out, outSize, {"IRC_QUIT", sender, words.rest(2)});
    return true;
}
