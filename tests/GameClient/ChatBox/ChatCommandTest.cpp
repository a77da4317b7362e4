// The typed chat commands: the command table and the recipient of a private message.
#include "GameClient/ChatBox/ChatCommand.h"
#include "GameClient/Event/Event.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
// Turns a set of names into the KnownName check. The set is captured by value, so the check
// outlives its argument.
ChatCommand::KnownName Known(std::set<std::string> names)
{
    return [names](const std::string& name) { return names.count(name) != 0; };
}
} // namespace

TEST(ChatCommand, TypedLinesBecomeTheirKindAndParameters)
{
    // Each row gives the kind, argument and number a line parses to. /v is a short form of /vote.
    // A vote with two numbers, or an unknown word, stays eUnknown with the whole line as its
    // argument. /log gives -1 when bare, 1 for on and 0 for off, in any case.
    const struct
    {
        const char* line;
        ChatCommand::Kind kind;
        const char* argument;
        int32_t number;
    } cases[] = {
        {"/VOTE 3", ChatCommand::eVote, "3", 0},
        {"/v 2", ChatCommand::eVote, "2", 0},
        {"/vote 3 4", ChatCommand::eUnknown, "/vote 3 4", 0},
        {"/c", ChatCommand::eUnknown, "/c", 0},
        {"/category Sports", ChatCommand::eCategory, "Sports", 0},
        {"/log", ChatCommand::eLog, "", -1},
        {"/log on", ChatCommand::eLog, "", 1},
        {"/LOGGING Off", ChatCommand::eLog, "", 0},
        {"/save", ChatCommand::eSave, "", 0},
        {"/save log", ChatCommand::eSave, "", 1},
        {"/stat pr", ChatCommand::eStat, "pr", 0},
        {"/statistics", ChatCommand::eStat, "", 0},
        {"/me waves at  everyone", ChatCommand::eMe, "waves at  everyone", 0},
        {"/ignore Big Al", ChatCommand::eIgnore, "Big Al", 0},
        {"/dance now", ChatCommand::eUnknown, "/dance now", 0},
        {"/", ChatCommand::eUnknown, "/", 0},
    };
    for (const auto& c : cases)
    {
        // No names are known here, since none of these commands needs one.
        const ChatCommand command(c.line, Known({}));
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.argument, c.argument) << c.line;
        EXPECT_EQ(command.number, c.number) << c.line;
        // The event carries the same and reads back the same.
        Event event;
        command.ToEvent(event);
        const ChatCommand back = ChatCommand::FromEvent(event);
        EXPECT_EQ(back.kind, c.kind) << c.line;
        EXPECT_EQ(back.argument, c.argument) << c.line;
        EXPECT_EQ(back.number, c.number) << c.line;
    }
}

TEST(ChatCommand, TheMessageGoesToTheLongestKnownNameBeforeASpace)
{
    // The longest known name that is followed by a space wins. With no name known, the first word
    // after any spaces is the recipient. The rest, possibly empty, is the message.
    const struct
    {
        std::set<std::string> known;
        const char* line;
        const char* recipient;
        const char* message;
    } cases[] = {
        {{"Big", "Big Al"}, "/msg Big Al hello there", "Big Al", "hello there"},
        {{"Big"}, "/msg Big Al hello there", "Big", "Al hello there"},
        {{}, "/msg   Big Al hello there", "Big", "Al hello there"},
        // The whole text is never a name.
        {{"Big Al hello"}, "/msg Big Al hello", "Big", "Al hello"},
        {{}, "/msg Solo", "Solo", ""},
    };
    for (const auto& c : cases)
    {
        const ChatCommand command(c.line, Known(c.known));
        EXPECT_EQ(command.kind, ChatCommand::eMsg) << c.line;
        EXPECT_EQ(command.argument, c.recipient) << c.line;
        EXPECT_EQ(command.message, c.message) << c.line;
    }
}

TEST(ChatCommand, OnlyTheFirst63CharactersAreSearchedForAName)
{
    const std::string longName(70, 'n');
    std::string recipient, message;
    // A 70-character name reaches past the 63 characters searched, so it is never matched. The
    // first word, which here is the whole name, becomes the recipient anyway.
    ChatCommand::SplitRecipient(longName + " hi", Known({longName}), recipient, message);
    EXPECT_EQ(recipient, longName) << "no known prefix: the first word";
    const std::string name62(62, 'm');
    // 62 characters plus the space after them fit in the 63 searched, so the known name is found
    // and the rest becomes the message.
    ChatCommand::SplitRecipient(name62 + " hi there", Known({name62}), recipient, message);
    EXPECT_EQ(recipient, name62);
    EXPECT_EQ(message, "hi there");
}
