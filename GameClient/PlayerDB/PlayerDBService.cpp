// The player table and the master's handling of the ZireZir's player events.
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Game/QuorWords.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include <cstring>

namespace
{
ServiceClass sClass("PlayerDBService", "Player DB Service", eServiceTable);

// Shared by every PlayerDBService object and filled through the master's Handle. Slots 0 .. sCount
// - 1 hold records owned here, in the order they were added, and the remaining slots are null.
PlayerRecord* sPlayers[PlayerDBService::cMaxPlayers] = {};
int16_t sCount = 0;
// Starts at 1, so IsPlayerListComplete is false until the first list end arrives.
int16_t sListInProgress = 1;

std::string OwnNickname()
{
    char own[64] = "";
    QuorGameService::GetNickname(own, sizeof own);
    return own;
}

} // namespace

PlayerDBService::PlayerDBService(EventHandler* pParent, bool bMaster) : EventService(pParent, bMaster, sClass)
{
}

PlayerDBService::~PlayerDBService()
{
    // Only a master owns the game service and may clear the table.
    if (!IsMaster())
        return;
    delete m_pGameService;
    m_pGameService = nullptr;
    // A second master (a misuse, reported when it was made) leaves the table to the real one.
    if (sClass.pMaster == this || !sClass.pMaster)
        RemoveAllPlayers();
}

void PlayerDBService::InitializeMaster()
{
    // Created once; a later call keeps the existing service.
    if (!m_pGameService)
        m_pGameService = xNew QuorGameService(this, false);
}

void PlayerDBService::AddPlayer(const char* pcszNickname, int16_t score, const char* pcszName)
{
    xAssert(pcszNickname);
    xAssert(pcszName);
    if (!pcszNickname || !pcszName)
        return;
    // A duplicate is only traced and is still added, so FindPlayer then returns the earlier
    // record.
    if (FindPlayer(pcszNickname))
        xTrace(
            "ERROR: PlayerDBService is adding the same player more than once.\n       Tryed to add nickname "
            "\"%s\".",
            pcszNickname);
    // When cMaxPlayers are already held, the new player is dropped with a trace.
    if (sCount >= cMaxPlayers)
    {
        xTrace("ERROR: PlayerDBService added too many players.");
        return;
    }
    PlayerRecord* pRecord = xNew PlayerRecord;
    pRecord->nickname = pcszNickname;
    pRecord->name = pcszName;
    pRecord->score = score;
    pRecord->time = 0;
    sPlayers[sCount++] = pRecord;
    xTrace("PlayerDBService: Added - nick=\"%s\", score=%d, name=\"%s\"", pcszNickname, score, pcszName);
}

void PlayerDBService::RemovePlayer(const char* pcszNickname, const char* pcszReason)
{
    xAssert(pcszNickname);
    xAssert(pcszReason);
    if (!pcszNickname || !pcszReason)
        return;
    // The own player stays for the whole visit of the room.
    if (OwnNickname() == pcszNickname)
        return;
    // Later slots move down one place, which keeps the table packed and in order. Example: with
    // three players, removing slot 0 moves slots 1 and 2 to 0 and 1, nulls slot 2 and leaves
    // sCount at 2.
    for (int i = 0; i < sCount; ++i)
    {
        if (sPlayers[i]->nickname != pcszNickname)
            continue;
        delete sPlayers[i];
        for (int j = i; j + 1 < sCount; ++j)
            sPlayers[j] = sPlayers[j + 1];
        sPlayers[--sCount] = nullptr;
        xTrace("PlayerDBService: Removed - nick=\"%s\", reason=\"%s\"", pcszNickname, pcszReason);
        return;
    }
    // Reached only when no slot matched; the table is unchanged.
    xTrace(
        "ERROR: PlayerDBService could not remove the requested player.\n       Searched on nickname \"%s\".",
        pcszNickname);
}

void PlayerDBService::RemoveAllPlayers()
{
    for (int i = 0; i < sCount; ++i)
    {
        delete sPlayers[i];
        sPlayers[i] = nullptr;
    }
    sCount = 0;
}

PlayerRecord* PlayerDBService::FindPlayer(const char* szNickname)
{
    xAssert(szNickname);
    if (!szNickname)
        return nullptr;
    // The first exact match wins; std::string is compared with the C string character by
    // character.
    for (int i = 0; i < sCount; ++i)
        if (sPlayers[i]->nickname == szNickname)
            return sPlayers[i];
    return nullptr;
}

PlayerRecord* PlayerDBService::FindPlayerByName(const char* name)
{
    // Unlike FindPlayer there is no assert; a null name simply finds nothing.
    if (!name)
        return nullptr;
    for (int i = 0; i < sCount; ++i)
        if (QuorWords::SameText(sPlayers[i]->name.c_str(), name))
            return sPlayers[i];
    return nullptr;
}

void PlayerDBService::SetPlayerName(const char* nickname, const char* name)
{
    PlayerRecord* pRecord = nickname ? FindPlayer(nickname) : nullptr;
    if (!pRecord)
    {
        xTrace("ERROR: PlayerDBService could not set the name of the requested player.\n       Searched on "
               "nickname \"%s\".",
               nickname ? nickname : "");
        return;
    }
    // A null name clears the display name to empty.
    pRecord->name = name ? name : "";
}

void PlayerDBService::SetPlayerScore(const char* nickname, int16_t score, int32_t time)
{
    PlayerRecord* pRecord = nickname ? FindPlayer(nickname) : nullptr;
    if (!pRecord)
    {
        xTrace("ERROR: PlayerDBService could not set the score of the requested player.\n       Searched on "
               "nickname \"%s\".",
               nickname ? nickname : "");
        return;
    }
    pRecord->score = score;
    pRecord->time = time;
}

const char* PlayerDBService::GetPlayerName(const char* nickname, char* buffer, size_t size)
{
    if (!nickname)
        nickname = "";
    // Checked before the lookup, so "ip0" never reaches the table or the trace.
    if (std::strcmp(nickname, "ip0") == 0)
        return "-No Player-";
    PlayerRecord* pRecord = FindPlayer(nickname);
    if (!pRecord)
    {
        xTrace(
            "Attention: PlayerDBService could not get the name of the requested player.\n           Searched "
            "on nickname \"%s\".",
            nickname);
        return "-Not Found-";
    }
    if (buffer && size > 0)
    {
        // Copies at most size - 1 characters and always terminates. Example: the name "Alexander"
        // with size 5 gives "Alex".
        size_t n = pRecord->name.size() < size - 1 ? pRecord->name.size() : size - 1;
        std::memcpy(buffer, pRecord->name.data(), n);
        buffer[n] = '\0';
    }
    // Points into the record's string, so it is usable only while that record exists and its name
    // is unchanged.
    return pRecord->name.c_str();
}

int16_t PlayerDBService::GetPlayerScore(const char* nickname)
{
    PlayerRecord* pRecord = nickname ? FindPlayer(nickname) : nullptr;
    if (!pRecord)
    {
        xTrace("ERROR: PlayerDBService could not get the score of the requested player.\n       Searched on "
               "nickname \"%s\".",
               nickname ? nickname : "");
        // -1 is returned for a null or unknown nickname.
        return -1;
    }
    return pRecord->score;
}

bool PlayerDBService::IsPlayerListComplete()
{
    return sListInProgress == 0;
}

int PlayerDBService::GetPlayerCount()
{
    return sCount;
}

PlayerRecord* PlayerDBService::GetPlayer(int index)
{
    // An index outside 0 .. sCount - 1 yields null rather than an empty slot.
    return index >= 0 && index < sCount ? sPlayers[index] : nullptr;
}

void PlayerDBService::Announce()
{
    // The event carries no data; users read the table through the static getters.
    Event list(ET_PlayerList);
    PostToUsers(list);
}

int16_t PlayerDBService::Handle(Event& event)
{
    // Non-master objects leave every event to the base handler.
    if (!IsMaster())
        return EventService::Handle(event);
    // The list kind is read from parameter 0 only when that parameter is a long; otherwise kind is
    // 0.
    int32_t kind = event.GetParamType(0) == ePTLong ? static_cast<int32_t>(event.GetParam(0)) : 0;
    switch (event.GetType())
    {
    case ET_Startup:
        xTrace("PlayerDBService: Startup.");
        // The game service receives start-up synchronously, before the parent is told that
        // start-up is done.
        if (m_pGameService)
            SendTo(m_pGameService, ET_Startup);
        PostTo(m_pParent, ET_StartupDone);
        return 1;
    case ET_Shutdown:
        xTrace("PlayerDBService: Shutdown.");
        if (m_pGameService)
            SendTo(m_pGameService, ET_Shutdown);
        PostTo(m_pParent, ET_ShutdownDone);
        return 1;
    case ET_QuorListStart:
        if (kind == eListTypePlayer)
        {
            // A new player list marks the table incomplete and empties it before its items arrive.
            sListInProgress = 1;
            RemoveAllPlayers();
        }
        return 1;
    case ET_QuorListItem:
        if (kind == eListTypePlayer)
        {
            xTrace("PlayerDBService: List Item - #%d", static_cast<int>(event.GetParam(1)));
            // Player items carry the nickname, score and name in parameters 2, 3 and 4.
            AddPlayer(event.GetText(2).c_str(), static_cast<int16_t>(event.GetParam(3)),
                      event.GetText(4).c_str());
        }
        else if (kind == eListTypeScore)
        {
            // Score items only update players already in the table. An unknown nickname is traced
            // twice, once by GetPlayerName and once by SetPlayerScore.
            std::string nickname = event.GetText(2);
            int16_t score = static_cast<int16_t>(event.GetParam(3));
            int32_t time = static_cast<int32_t>(event.GetParam(4));
            xTrace("PlayerDBService: Set score for %s = %d (time = %d)",
                   GetPlayerName(nickname.c_str(), nullptr, 0), score, time);
            SetPlayerScore(nickname.c_str(), score, time);
        }
        return 1;
    case ET_QuorListEnd:
        if (kind == eListTypePlayer || kind == eListTypeScore)
        {
            // The end of either list marks the table complete and announces it.
            sListInProgress = 0;
            Announce();
        }
        return 1;
    case ET_QuorAddPlayer:
    {
        std::string nickname = event.GetText(0);
        // The own player is not added from this message, yet the announcement goes out in either
        // case.
        if (nickname != OwnNickname())
            AddPlayer(nickname.c_str(), static_cast<int16_t>(event.GetParam(1)), event.GetText(2).c_str());
        Announce();
        return 1;
    }
    case ET_QuorRemovePlayer:
        // Announced even when the nickname was the own one or was not found, so that nothing
        // changed.
        RemovePlayer(event.GetText(0).c_str(), event.GetText(1).c_str());
        Announce();
        return 1;
    default:
        return EventService::Handle(event);
    }
}
