// An account server's answer, read through KeyValuePairs: "Result" and "Detail" for every request, and for
// a validate also the server's spelling of the name and the player and session IDs. Values must be bare
// decimal numbers; a quoted "Result" or a key in another case does not count.
#pragma once
#include <cstdint>
#include <string>

enum AccountRequest
{
    eAccountValidate = 0,
    eAccountRegister = 1,
    eAccountChange = 2,
};

enum AccountResult : int32_t
{
    eResultSuccess = 0,
    eResultAlreadyYours = 1,
    eResultFailure = 2,
    eResultPlayerNameTaken = 4,
    eResultNotRegistered = 5,
    eResultBadPassword = 6,
    eResultBadPlayerName = 8,
    eResultDatabaseError = 9,
    eResultBanned = 10,
    eResultBadEmail = 11,
    eResultLostPlayerName = 12,
    eResultMissingInput = 13,
    eResultBadInput = 14,
    eResultDatabaseOpenError = 15,
    eResultDatabaseBindError = 16,
    eResultDatabaseExecError = 17,
};

struct AccountAnswer
{
    bool parsed = false;
    int32_t result = -1;
    int32_t detail = -1;
    // Validate only: the decoded "PlayerNameOriginal" (empty when absent) and the IDs.
    std::string playerName;
    bool hasIds = false;
    uint32_t playerId = 0;
    uint32_t sessionId = 0;

    static AccountAnswer Parse(AccountRequest request, const char* text);
};

// "eResultSuccess" and the like; "unknown" for codes without a name.
const char* AccountResultName(int32_t result);
// The form field a Detail names: "Player Name" for 1 and so on; "unknown field" outside 0-55.
const char* AccountDetailName(int32_t detail);
