// A typed chat command ("/vote 3", "/msg Big Al hi") turned into its kind and parameters, and the
// recipient split of the private-message command.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class Event;

class ChatCommand
{
public:
    enum Kind : int32_t
    {
        eVote = 1,
        eCategory = 2,
        eIgnore = 3,
        eLog = 4,
        eSave = 5,
        eMsg = 6,
        eMe = 7,
        eStat = 8,
        eUnknown = 11,
    };
    // Only the first characters of a private message are searched for a known name.
    static constexpr size_t cMaxRecipientSearch = 63;

    // A known nickname or name, as the player database answers it.
    using KnownName = std::function<bool(const std::string&)>;

    ChatCommand() = default;
    // The typed line starts with '/'; known answers the recipient search of "msg".
    ChatCommand(const std::string& line, const KnownName& known);

    Kind kind = eUnknown;
    int32_t number = 0;   // parameter 1 of log and save
    std::string argument; // parameter 1 of the others
    std::string message;  // parameter 2 of msg

    // The command as the ET_ChatCommand event.
    void ToEvent(Event& event) const;
    static ChatCommand FromEvent(const Event& event);

    // The recipient of a private message and the message after it: the longest known leading part of
    // the first 63 characters that ends before a space, never the whole text; else the first word.
    static void SplitRecipient(const std::string& text, const KnownName& known, std::string& recipient,
                               std::string& message);
};
