// The room chooser's rooms: merging list items, rows of one kind, scores and the pick of a room.
#include "GameClient/Screens/RoomList.h"
#include "XPlat/X/xTrace.h"
#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{
// Every room block is this many bytes; the helpers below read fields from it at GameRoomInfo
// offsets.
constexpr size_t cBlock = GameRoomInfo::cBlockSize;

// One scoring row: a value from low to high, both included, earns points when a draw modulo 100
// falls below chance.
struct ScoreRow
{
    int32_t low, high, chance, points;
};

// Players and high-score tables: the first row holding the value counts.
constexpr ScoreRow cPlayerRows[] = {
    {14, 99, 100, -10000}, {13, 13, 10, 1700}, {12, 12, 30, 1600}, {11, 11, 50, 1500},
    {10, 10, 100, 1400},   {8, 9, 100, 1300},  {5, 7, 100, 1200},  {3, 4, 100, 1100},
    {2, 2, 100, 1000},     {1, 1, 100, 10},    {0, 0, 100, 0},
};
// A lower high score earns more: 0 to 5 earns 220, 21 and above earns 0.
constexpr ScoreRow cHighScoreRows[] = {
    {0, 5, 100, 220}, {6, 10, 100, 210}, {11, 15, 100, 120}, {16, 20, 100, 110}, {21, 99, 100, 0},
};

// Only the first row whose range holds the value is tried, with a single draw. A chance of 100
// always wins, as draws are non-negative; with randomise false a chance under 100 becomes 0 and
// never wins. Example: 12 players, randomised, draw 57 fails 57 < 30 and earns 0; draw 21 earns
// 1600. A value no row covers earns 0.
template <size_t N>
int32_t RowPoints(const ScoreRow (&rows)[N], int32_t value, bool randomise, const RoomList::Draw& draw)
{
    for (const ScoreRow& row : rows)
    {
        if (value < row.low || value > row.high)
            continue;
        int32_t chance = (randomise || row.chance >= 100) ? row.chance : 0;
        return draw() % 100 < chance ? row.points : 0;
    }
    return 0;
}

const char* Text(const uint8_t* pBlock, size_t offset)
{
    return GameRoomInfo::GetText(pBlock, cBlock, offset);
}

int32_t Players(const uint8_t* pBlock)
{
    return GameRoomInfo::GetNumber32(pBlock, cBlock, GameRoomInfo::cPlayerCount);
}

int32_t HighScore(const uint8_t* pBlock)
{
    return GameRoomInfo::GetNumber32(pBlock, cBlock, GameRoomInfo::cHighScore);
}

bool IsDead(const uint8_t* pBlock)
{
    // Status "DEAD" in any case, such as "dead", marks the room as unavailable for BlockFault and
    // Rows.
    return strcasecmp(Text(pBlock, GameRoomInfo::cStatusText), "DEAD") == 0;
}

// A name the IRC server takes as one word: present, no blank, comma or control character.
bool IsWord(const char* text)
{
    // An empty name is not a word.
    if (!*text)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p <= ' ' || *p == ',' || *p == 127)
            return false;
    return true;
}
} // namespace

// Counts outside 0 to 14 or a negative high score give 0 without any draw. Example, strict: 10
// players earns 1400 and high score 3 earns 220, total 1620; 12 players strict earns 0 from the
// player table, its chance of 30 becoming 0.
int32_t RoomList::Score(int32_t players, int32_t highScore, bool randomise, const Draw& draw)
{
    if (players < 0 || players > cFullPlayers || highScore < 0)
        return 0;
    return RowPoints(cPlayerRows, players, randomise, draw) +
           RowPoints(cHighScoreRows, highScore, randomise, draw);
}

const char* RoomList::RecordFault(const GameRoomInfo& room)
{
    // Fields are checked in this order and the first failure is named, so a record with a zero
    // port and a bad name reports "server port".
    if (room.GetUShort(GameRoomInfo::cServerPort) == 0)
        return "server port";
    if (!IsWord(room.GetText(GameRoomInfo::cServerName)))
        return "server name";
    if (!IsWord(room.GetText(GameRoomInfo::cChannelName)))
        return "channel name";
    if (!IsWord(room.GetText(GameRoomInfo::cBotNickname)))
        return "bot nickname";
    return nullptr;
}

const char* RoomList::BlockFault(const uint8_t* pBlock)
{
    if (IsDead(pBlock))
        return "status";
    int32_t players = Players(pBlock);
    // A count of cFullPlayers (14) or more makes the room full; the record check runs only after
    // these block checks pass.
    if (players < 0 || players >= cFullPlayers)
        return "number of players";
    return RecordFault(GameRoomInfo(pBlock));
}

bool RoomList::IsKind(const uint8_t* pBlock, int kind)
{
    // Kind 0 takes rooms whose clean-language flag is non-zero; any other kind takes rooms whose
    // flag is zero.
    bool clean = GameRoomInfo::GetNumber16(pBlock, cBlock, GameRoomInfo::cCleanLanguage) != 0;
    return clean == (kind == 0);
}

bool RoomList::Add(const uint8_t* pBlock)
{
    const char* name = Text(pBlock, GameRoomInfo::cRoomName);
    for (Block& kept : m_rooms)
    {
        // Names match exactly, so "Lobby" and "lobby" are kept as two rooms; the first kept room
        // with the name is the only one compared.
        if (std::strcmp(Text(kept.data(), GameRoomInfo::cRoomName), name) != 0)
            continue;
        if (Players(kept.data()) == Players(pBlock) && HighScore(kept.data()) == HighScore(pBlock) &&
            strcasecmp(Text(kept.data(), GameRoomInfo::cStatusText),
                       Text(pBlock, GameRoomInfo::cStatusText)) == 0)
            return false;
        // The whole block is overwritten, so fields other than the three compared are refreshed
        // too.
        std::memcpy(kept.data(), pBlock, cBlock);
        return true;
    }
    // A new name beyond cMaxRooms is refused; rooms already kept are still updated above.
    if (m_rooms.size() >= cMaxRooms)
    {
        // Traced once until BeginList clears the flag.
        if (!m_overflowTraced)
            xTrace("Attention: RoomList: More than %zu game rooms; the rest are dropped.", cMaxRooms);
        m_overflowTraced = true;
        return false;
    }
    m_rooms.emplace_back();
    std::memcpy(m_rooms.back().data(), pBlock, cBlock);
    return true;
}

void RoomList::Sort()
{
    // Pairwise exchange, as stable as the list's own order for names that differ only in case.
    for (size_t i = 0; i + 1 < m_rooms.size(); ++i)
        for (size_t j = i + 1; j < m_rooms.size(); ++j)
            if (strcasecmp(Text(m_rooms[i].data(), GameRoomInfo::cRoomName),
                           Text(m_rooms[j].data(), GameRoomInfo::cRoomName)) > 0)
                std::swap(m_rooms[i], m_rooms[j]);
}

std::vector<RoomList::Row> RoomList::Rows(int kind) const
{
    std::vector<Row> rows;
    // Scanning stops once cMaxRows rows are made, so rooms of the kind beyond the 200th row are
    // not shown.
    for (size_t i = 0; i < m_rooms.size() && rows.size() < static_cast<size_t>(cMaxRows); ++i)
    {
        const uint8_t* pBlock = m_rooms[i].data();
        if (!IsKind(pBlock, kind))
            continue;
        Row row;
        row.room = i;
        row.name = Text(pBlock, GameRoomInfo::cRoomName);
        int32_t players = Players(pBlock);
        // Example: 14 players shows "Full", 9 shows "9".
        row.players = players >= cFullPlayers ? "Full" : std::to_string(players);
        row.highScore = std::to_string(HighScore(pBlock));
        const char* status = Text(pBlock, GameRoomInfo::cStatusText);
        // The status is cut to at most cStatusShown (32) characters; "Wait for players" in any
        // case shows as empty.
        row.status = std::string(status, strnlen(status, cStatusShown));
        if (strcasecmp(status, "Wait for players") == 0)
            row.status.clear();
        row.enabled = BlockFault(pBlock) == nullptr;
        // A full room says so in its players column; any other fault makes the whole room unavailable.
        if (!row.enabled && (players < cFullPlayers || IsDead(pBlock) || RecordFault(GameRoomInfo(pBlock))))
            row.status = "Unavailable";
        rows.push_back(std::move(row));
    }
    return rows;
}

int RoomList::Pick(int kind, bool strict, const Draw& draw)
{
    // best starts at -1 so a room scoring 0 still becomes a candidate; equal scores gather as
    // ties.
    int32_t best = -1;
    std::vector<int> candidates;
    for (size_t i = 0; i < m_rooms.size(); ++i)
    {
        uint8_t* pBlock = m_rooms[i].data();
        if (!IsKind(pBlock, kind) || BlockFault(pBlock))
            continue;
        int32_t score = Score(Players(pBlock), HighScore(pBlock), !strict, draw);
        // The score is written into the kept block itself, replacing what an earlier pick stored
        // there.
        GameRoomInfo::SetNumber32(pBlock, cBlock, GameRoomInfo::cChooserScore, score);
        if (score == best)
            candidates.push_back(static_cast<int>(i));
        else if (score > best)
        {
            best = score;
            candidates.assign(1, static_cast<int>(i));
        }
    }
    if (candidates.empty())
        return -1;
    // One draw chooses among the ties, e.g. draw 7 with three candidates takes the second (7 % 3 =
    // 1); the draw is taken even when strict scoring then rejects the pick.
    int pick = candidates[static_cast<size_t>(draw()) % candidates.size()];
    // Only two or more players can reach 1000 here: one player earns at most 10 + 220.
    if (strict && best < 1000)
        return -1;
    return pick;
}
