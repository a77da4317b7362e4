// The IRC settings record the game session hands to its IRC client (copied whole).
#pragma once
#include <cstdint>

struct IRCSettings
{
    char serverName[64] = "UnknownServer";
    uint16_t serverPort = 0;
    // Empty: the client generates one from the local address.
    char nickname[64] = "";
    char userName[64] = "UnknownUser";
    char fullName[64] = "UnknownReal";
    // Without the leading '#'.
    char channel[64] = "UnknownChannel";
};
