// What a game host tells about itself in its status file, for the network's status page: when it started
// and last wrote, its rooms with their phase, games played and players (user names and scores; never a
// player's address or password). The file is text, one record a line with fields separated by tabs: the
// host's own fields come from code, names from players are written with tabs and control bytes removed.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct HostStatus
{
    static constexpr size_t cMaxRooms = 1000;
    static constexpr size_t cMaxPlayers = 64;
    static constexpr size_t cMaxField = 128;
    static constexpr size_t cMaxBytes = 512 * 1024;

    struct Player
    {
        std::string user;
        int score = 0;
    };
    struct Room
    {
        std::string name;
        std::string channel;
        std::string status;
        std::string phase;
        int round = 0;
        int gamesPlayed = 0;
        std::vector<Player> players;
    };

    // The IRC server the host plays on, as "address:port".
    std::string server;
    std::time_t started = 0;
    std::time_t written = 0;
    bool running = true;
    std::vector<Room> rooms;

    std::string Text() const;
    // False with error when text is not a status file; fields are cut and counts bounded as above.
    static bool Parse(const std::string& text, HostStatus& status, std::string& error);
};
