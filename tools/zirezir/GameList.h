// The game list channel: the same logon as a room, then the list of rooms, one item again whenever a room's
// status, players or high score change, and the search for a friend by user name.
#pragma once
#include "HostChannel.h"
#include <cstdint>
#include <string>
#include <vector>

class GameList : public HostChannel
{
public:
    static constexpr size_t cMaxClients = 500;

    struct Room
    {
        std::string name;
        std::string server;
        uint16_t port = 0;
        std::string channel;
        std::string botNick;
        bool clean = true;
        // "Wait for players", "Playing" or "DEAD".
        std::string status;
        int players = 0;
        int highScore = 0;
        std::vector<std::string> users;
    };

    GameList(std::string channel, std::string botNick, uint32_t seed);

    // Adds or replaces the room with this name; a change of what the list shows goes to every client.
    void UpdateRoom(const Room& room);
    const std::vector<Room>& Rooms() const { return m_rooms; }

protected:
    void Accepted(Member& member, long now) override;
    bool Command(Member& member, const HostWords& words, long now) override;
    std::string NotUnderstood(const HostWords& words) const override;
    void Left(const Member&, long) override {}

private:
    std::string Item(size_t index) const;
    // Answers a search for a friend by user name.
    void FindPlayer(Member& member, const HostWords& words);
    std::string RoomWords(const Room& room, bool choosing) const;

    std::vector<Room> m_rooms;
};
