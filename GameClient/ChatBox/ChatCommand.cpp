// The chat command table: the command word, its argument rule, and the event parameters it makes.
#include "GameClient/ChatBox/ChatCommand.h"
#include "GameClient/Event/Event.h"
#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
// Each byte goes through tolower as unsigned char, so "LoG" becomes "log".
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return Lower(text).rfind(prefix, 0) == 0; }

// Only spaces separate words, and runs of spaces make no empty words. For example, "  log   on"
// gives {"log", "on"}.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t end = text.find(' ', i);
        if (end == std::string::npos)
            end = text.size();
        if (end > i)
            words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// The result runs from the first non-space at or after from, and is empty when none is left.
std::string SkipSpaces(const std::string& text, size_t from)
{
    while (from < text.size() && text[from] == ' ')
        ++from;
    return from < text.size() ? text.substr(from) : std::string();
}
} // namespace

// Only spaces inside the first cMaxRecipientSearch characters end a candidate name. For example,
// in "Mary Ann hi there", where "Mary" and "Mary Ann" are both known, the later match "Mary Ann"
// wins and the message is "hi there". With no known match, the first word becomes the recipient.
void ChatCommand::SplitRecipient(const std::string& text, const KnownName& known, std::string& recipient,
                                 std::string& message)
{
    const std::string rest = SkipSpaces(text, 0);
    const std::string window = rest.substr(0, cMaxRecipientSearch);
    recipient.clear();
    message.clear();
    // Each space inside the window ends a candidate; the longest known one wins. The whole text has no
    // space after it, so it is never a candidate.
    for (size_t space = window.find(' '); space != std::string::npos; space = window.find(' ', space + 1))
    {
        const std::string candidate = rest.substr(0, space);
        if (known && known(candidate))
        {
            recipient = candidate;
            message = SkipSpaces(rest, space + 1);
        }
    }
    if (!recipient.empty())
        return;
    const size_t space = rest.find(' ');
    recipient = rest.substr(0, space);
    message = space == std::string::npos ? std::string() : SkipSpaces(rest, space + 1);
}

ChatCommand::ChatCommand(const std::string& line, const KnownName& known)
{
    // One leading slash is dropped. If the body is all spaces, both finds give npos and rest stays
    // empty.
    const std::string body = line.empty() || line[0] != '/' ? line : line.substr(1);
    const std::vector<std::string> words = Words(body);
    const std::string command = words.empty() ? std::string() : Lower(words[0]);
    const size_t commandEnd = body.find(' ', body.find_first_not_of(' '));
    const std::string rest = commandEnd == std::string::npos ? std::string() : SkipSpaces(body, commandEnd);
    const std::string first = words.size() > 1 ? words[1] : std::string();

    // An unknown command keeps the whole original line, slash included, as its argument.
    kind = eUnknown;
    argument = line;
    if (command == "c" || command == "category" || command == "v" || command == "vote")
    {
        // A category or vote needs exactly one argument; otherwise the line stays unknown.
        if (words.size() == 2)
        {
            kind = command[0] == 'c' ? eCategory : eVote;
            argument = first;
        }
    }
    else if (command == "msg")
    {
        kind = eMsg;
        SplitRecipient(rest, known, argument, message);
    }
    else if (command == "me")
    {
        kind = eMe;
        argument = rest;
    }
    else if (command == "ignore")
    {
        kind = eIgnore;
        argument = rest;
    }
    else if (command.rfind("log", 0) == 0)
    {
        kind = eLog;
        argument.clear();
        number = StartsWith(first, "on") ? 1 : StartsWith(first, "off") ? 0 : -1;
    }
    else if (command == "save")
    {
        kind = eSave;
        argument.clear();
        // "save log" asks for logging to stay on after the history is saved.
        number = StartsWith(first, "log") ? 1 : 0;
    }
    else if (command.rfind("stat", 0) == 0)
    {
        kind = eStat;
        argument = first;
    }
}

// The layout is: parameter 0 is the kind, parameter 1 is the number for log and save or the
// argument otherwise, and parameter 2 is the message for msg only.
void ChatCommand::ToEvent(Event& event) const
{
    event.SetType(ET_ChatCommand);
    event.SetParam(0, static_cast<int32_t>(kind));
    if (kind == eLog || kind == eSave)
        event.SetParam(1, number);
    else
        event.SetParam(1, argument.c_str());
    if (kind == eMsg)
        event.SetParam(2, message.c_str());
}

ChatCommand ChatCommand::FromEvent(const Event& event)
{
    ChatCommand command;
    const int32_t type0 = event.GetParamType(0);
    // A kind is read only from a numeric parameter 0; a missing, text or data parameter gives
    // eUnknown.
    command.kind = type0 == ePTNone || type0 == ePTString || type0 == ePTData
                       ? eUnknown
                       : static_cast<Kind>(static_cast<int32_t>(event.GetParam(0)));
    // Parameter 1 fills the argument when it is text and the number when it is numeric, which
    // matches how ToEvent chose between them.
    const int32_t type1 = event.GetParamType(1);
    if (type1 == ePTString)
        event.GetParam(1, command.argument);
    else if (type1 != ePTNone && type1 != ePTData)
        command.number = static_cast<int32_t>(event.GetParam(1));
    if (event.GetParamType(2) == ePTString)
        event.GetParam(2, command.message);
    return command;
}
