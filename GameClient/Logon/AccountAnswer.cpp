// Account answers.
#include "GameClient/Logon/AccountAnswer.h"
#include "GameClient/Logon/AccountForms.h"
#include "XPlat/X/KeyValuePairs.h"
#include <cstdio>

namespace
{
// A bare decimal value of the key within [minimum, maximum].
bool ReadNumber(const KeyValuePairs& pairs, const char* key, long long minimum, long long maximum,
                long long& value)
{
    // Only keys that KeyValuePairs reports as numbers get past this check. The text must then
    // convert completely.
    if (!pairs.IsNumber(key))
        return false;
    const char* text = pairs.GetString(key);
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // This rejects text with no digits, trailing characters such as "12x", and values outside the
    // range. An overflowing strtoll result lands outside any int32 or uint32 range too.
    if (end == text || *end != '\0' || v < minimum || v > maximum)
        return false;
    value = v;
    return true;
}
} // namespace

AccountAnswer AccountAnswer::Parse(AccountRequest request, const char* text)
{
    AccountAnswer answer;
    // Null text gives an answer with parsed false, result -1 and detail -1.
    if (!text)
        return answer;
    KeyValuePairs pairs;
    pairs.Parse(text);
    long long value = 0;
    // A missing or non-numeric Result leaves the whole answer unparsed.
    if (!ReadNumber(pairs, "Result", INT32_MIN, INT32_MAX, value))
        return answer;
    answer.result = static_cast<int32_t>(value);
    // Detail is optional. If it is present but bad, the answer fails, though result is already
    // filled in.
    if (pairs.Find("Detail") >= 0)
    {
        if (!ReadNumber(pairs, "Detail", INT32_MIN, INT32_MAX, value))
            return answer;
        answer.detail = static_cast<int32_t>(value);
    }
    if (request == eAccountValidate)
    {
        if (pairs.Find("PlayerNameOriginal") >= 0)
            answer.playerName = AccountForms::DecodeField(pairs.GetString("PlayerNameOriginal"));
        long long player = 0, session = 0;
        // Both IDs are needed for hasIds. If PlayerId fails, SessionId is not read, and neither
        // field is stored.
        answer.hasIds = ReadNumber(pairs, "PlayerId", 0, UINT32_MAX, player) &&
                        ReadNumber(pairs, "SessionId", 0, UINT32_MAX, session);
        if (answer.hasIds)
        {
            answer.playerId = static_cast<uint32_t>(player);
            answer.sessionId = static_cast<uint32_t>(session);
        }
        // A successful or "already yours" validate without both IDs stays unparsed. Other results
        // are accepted without IDs.
        if ((answer.result == eResultSuccess || answer.result == eResultAlreadyYours) && !answer.hasIds)
            return answer;
    }
    // Register and change requests need only Result, plus a valid Detail when one is given.
    answer.parsed = true;
    return answer;
}

const char* AccountResultName(int32_t result)
{
    switch (result)
    {
    case eResultSuccess:
        return "eResultSuccess";
    case eResultAlreadyYours:
        return "eResultAlreadyYours";
    case eResultFailure:
        return "eResultFailure";
    case eResultPlayerNameTaken:
        return "eResultPlayerNameTaken";
    case eResultNotRegistered:
        return "eResultNotRegistered";
    case eResultBadPassword:
        return "eResultBadPassword";
    case eResultBadPlayerName:
        return "eResultBadPlayerName";
    case eResultDatabaseError:
        return "eResultDatabaseError";
    case eResultBanned:
        return "eResultBanned";
    case eResultBadEmail:
        return "eResultBadEmail";
    case eResultLostPlayerName:
        return "eResultLostPlayerName";
    case eResultMissingInput:
        return "eResultMissingInput";
    case eResultBadInput:
        return "eResultBadInput";
    case eResultDatabaseOpenError:
        return "eResultDatabaseOpenError";
    case eResultDatabaseBindError:
        return "eResultDatabaseBindError";
    case eResultDatabaseExecError:
        return "eResultDatabaseExecError";
    default:
        return "unknown";
    }
}

const char* AccountDetailName(int32_t detail)
{
    // Details 0 to 29 have fixed names, with the unused ones labelled by their own number.
    static const char* const names[] = {"None",
                                        "Player Name",
                                        "Password",
                                        "Email",
                                        "Country",
                                        "Zip",
                                        "Gender",
                                        "Age Range",
                                        "Notices",
                                        "Real Name",
                                        "Address",
                                        "City",
                                        "State",
                                        "Cpu",
                                        "Ram",
                                        "Monitor",
                                        "Connect Speed",
                                        "Income",
                                        "Job",
                                        "Education",
                                        "Surf Place",
                                        "detail 21 (unused)",
                                        "Original Player Name",
                                        "Original Password",
                                        "Origin",
                                        "Show Code",
                                        "detail 26 (unused)",
                                        "detail 27 (unused)",
                                        "detail 28 (unused)",
                                        "detail 29 (unused)"};
    // The texts for details 30 to 48 are built once on the first call, and each one names the
    // number one above its detail. For example, detail 30 reads "detail 31 (unused)".
    static char unused[19][24];
    static bool made = false;
    if (!made)
    {
        for (int n = 30; n <= 48; ++n)
            std::snprintf(unused[n - 30], sizeof unused[0], "detail %d (unused)", n + 1);
        made = true;
    }
    // Details 49 to 55 map in order, from "Version" for 49 to "Practice code" for 55.
    static const char* const tail[] = {
        "Version",        "Platform",     "Room Name", "Sponsor Ad Code", "Language Filter code",
        "Commander code", "Practice code"};
    if (detail >= 0 && detail <= 29)
        return names[detail];
    if (detail >= 30 && detail <= 48)
        return unused[detail - 30];
    if (detail >= 49 && detail <= 55)
        return tail[detail - 49];
    return "unknown field";
}
