// Defaults that the local run (quorlocal) shares with the host: the game list's channel and bot.
#pragma once

struct HostDefaults
{
    static constexpr const char* cListChannel = "quorlist";
    static constexpr const char* cListBot = "QuorList";
};
