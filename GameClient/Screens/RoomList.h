// The room chooser's rooms: the room blocks the list ZireZir sends, kept by room name, shown as rows of one
// kind, scored and picked. Knows nothing of the show, so its rules can be checked on their own.
#pragma once
#include "GameClient/Game/GameRoomInfo.h"
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RoomList
{
public:
    using Block = std::array<uint8_t, GameRoomInfo::cBlockSize>;
    // A non-negative random number (a scoring row takes it modulo 100, a pick modulo its candidates).
    using Draw = std::function<int()>;

    // More rooms than this are refused; a list shows at most cMaxRows rows of one kind.
    static constexpr size_t cMaxRooms = 1000;
    static constexpr int cMaxRows = 200;
    static constexpr int cFullPlayers = 14;
    static constexpr size_t cStatusShown = 32;

    struct Row
    {
        std::string name, players, highScore, status;
        bool enabled = true;
        size_t room = 0; // index of the kept room it shows
    };

    // A room's own score: the players and high-score tables, each row's chance tried with one draw.
    static int32_t Score(int32_t players, int32_t highScore, bool randomise, const Draw& draw);
    // A record that can be joined: port non-zero, server, channel and ZireZir nickname present and free of
    // blanks, commas and control characters (a comma in a channel would join another channel). Null
    // when joinable, otherwise the name of the faulty field.
    static const char* RecordFault(const GameRoomInfo& room);
    // A room block that cannot be joined: a record fault, status "DEAD" (any case) or a player count
    // outside 0-13. Null when available, otherwise why.
    static const char* BlockFault(const uint8_t* pBlock);

    // Starts a new list: the refusal of rooms beyond cMaxRooms is traced once per list.
    void BeginList() { m_overflowTraced = false; }
    // Keeps a room block by its room name (exact). A known room is replaced unless its players, high
    // score and status (ignoring case) are unchanged. True when the kept rooms changed.
    bool Add(const uint8_t* pBlock);
    // Room name order, ignoring case.
    void Sort();
    void Clear() { m_rooms.clear(); }

    size_t Count() const { return m_rooms.size(); }
    bool Empty() const { return m_rooms.empty(); }
    const uint8_t* Room(size_t index) const { return m_rooms[index].data(); }
    static bool IsKind(const uint8_t* pBlock, int kind);

    // The rows of one kind (0 clean language, 1 adult), at most cMaxRows; full and unavailable rooms are
    // disabled rows.
    std::vector<Row> Rows(int kind) const;
    // The best room of the kind, or -1. Strict scoring draws nothing for uncertain rows and wants a score
    // of 1000. Rooms that cannot be joined are never picked. Each candidate's score is stored in its block.
    int Pick(int kind, bool strict, const Draw& draw);

private:
    std::vector<Block> m_rooms;
    bool m_overflowTraced = false;
};
