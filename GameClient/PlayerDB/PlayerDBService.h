// The players of the current game room (at most 14): nickname, display name, score and score time. Filled
// from the ZireZir's player list and player messages; every change is announced with ET_PlayerList.
#pragma once
#include "GameClient/Event/EventService.h"
#include <cstddef>
#include <cstdint>
#include <string>

class QuorGameService;

struct PlayerRecord : public xObject
{
    std::string nickname;
    std::string name;
    int16_t score = 0;
    // Tie-breaker given with the score: smaller is better.
    int32_t time = 0;
};

class PlayerDBService : public EventService
{
public:
    static constexpr int cMaxPlayers = 14;

    PlayerDBService(EventHandler* pParent, bool bMaster);
    ~PlayerDBService() override;
    int16_t Handle(Event& event) override;

    // Nicknames compare exactly (letter case counts) unless stated.
    static void AddPlayer(const char* pcszNickname, int16_t score, const char* pcszName);
    static void RemovePlayer(const char* pcszNickname, const char* pcszReason);
    static void RemoveAllPlayers();
    static PlayerRecord* FindPlayer(const char* szNickname);
    // The name compares without regard to ASCII letter case.
    static PlayerRecord* FindPlayerByName(const char* name);
    static void SetPlayerName(const char* nickname, const char* name);
    static void SetPlayerScore(const char* nickname, int16_t score, int32_t time);
    // "-No Player-" for "ip0", the name for a match (also copied into the buffer, at most size - 1
    // characters), "-Not Found-" otherwise; the buffer is written only for a match.
    static const char* GetPlayerName(const char* nickname, char* buffer, size_t size);
    static int16_t GetPlayerScore(const char* nickname);
    static bool IsPlayerListComplete();

    static int GetPlayerCount();
    // Slot index (0 .. count - 1), or null.
    static PlayerRecord* GetPlayer(int index);

protected:
    void InitializeMaster() override;

private:
    void Announce();

    QuorGameService* m_pGameService = nullptr;
};
