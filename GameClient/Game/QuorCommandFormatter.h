// The client's commands to the ZireZir, formatted word for word. Every quoted text is passed through the
// quote replacement first, so a double quote in it cannot end the word early.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include <cstddef>
#include <cstdint>
#include <string>

class QuorCommandFormatter
{
public:
    // Longest command line the ZireZir reads.
    static constexpr size_t cMaxLine = 512;
    // Longest command that ends with a quoted text (answer, chat, find_player, log_string): the IRC line
    // around it ("PRIVMSG <bot> :") and the prefix the server adds when it relays the line must still fit
    // one IRC line of 512 characters, or the closing quote would be lost.
    static constexpr size_t cMaxQuotedCommand = 400;

    // Copies at most size - 1 characters; each double quote becomes two apostrophes (stopping when fewer
    // than three places remain); always terminates.
    static void ReplaceQuotes(const char* text, char* out, size_t size);
    static std::string ReplaceQuotes(const char* text, size_t size = cMaxLine + 1);

    static std::string Logon(const char* userName, const char* password, uint32_t response,
                             const VersionNumber& version, uint32_t userSerial, uint32_t sessionSerial);
    static std::string StartPlay();
    static std::string Logoff(const char* ownNickname);
    static std::string ListSyncAcknowledge();
    // The quoted text that ends a command is cut so that the whole command fits cMaxQuotedCommand and
    // still ends with its closing quote.
    static std::string Answer(uint32_t milliseconds, const char* ownNickname, int round, const char* text);
    static std::string Vote(const char* authorNickname, int round);
    static std::string Category(int categoryNumber, int round);
    static std::string FindPlayer(const char* name);
    static std::string LogString(const char* record);
    static std::string Chat(const char* text);
};
