// The session's rules that screens rely on: phase timing, the acronym check, the logon response value and
// the game room record's layout.
#include "GameClient/Game/AnswerCheck.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/LogonResponse.h"
#include "GameClient/Game/QuorSessionState.h"
#include "LogonChallenge.h"
#include <cstring>
#include <gtest/gtest.h>
#include <set>

TEST(SessionRules, RoundTimeLeftNeverBelowOneSecond)
{
    QuorSessionState s;
    s.SetPhase(10000, 0, 1000);
    struct
    {
        uint32_t now;
        bool extra;
        uint32_t expected;
    } cases[] = {
        {1000, false, 10000}, {3000, false, 8000},  {3000, true, 7000},
        {9999, false, 1001},  {10000, false, 1000}, {50000, false, 1000},
        // The tick count wraps: the lapse is computed modulo 2^32.
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.RoundTimeLeft(c.extra, c.now), c.expected) << c.now;
    s.SetPhase(10000, 0, 0xFFFFFF00u);
    EXPECT_EQ(s.RoundTimeLeft(false, 0x100u), 10000u - 0x200u);
}

TEST(SessionRules, AnswerTimeKeepsTheAllowance)
{
    QuorSessionState s;
    // D 60 s, A 50 s: slack 8 s (2 s allowance) or 7 s (3 s allowance).
    s.SetPhase(60000, 50000, 0);
    struct
    {
        uint32_t now;
        bool longAllowance;
        uint32_t expected;
    } cases[] = {
        {0, false, 50000},    {8000, false, 50000}, {9000, false, 49000}, {56999, false, 1001},
        {57000, false, 1000}, {90000, false, 1000}, {7000, true, 50000},  {8000, true, 49000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.AnswerTime(c.longAllowance, c.now), c.expected) << c.now << " " << c.longAllowance;
    // D - A below the allowance: the slack wraps and the whole answer time is left.
    s.SetPhase(30000, 29000, 0);
    EXPECT_EQ(s.AnswerTime(false, 20000), 29000u);
    s.SetPhase(0, 0, 0);
    EXPECT_EQ(s.AnswerTime(true, 5), 0u);
}

TEST(SessionRules, AnswersMustFitTheAcronym)
{
    struct
    {
        const char* acronym;
        const char* text;
        bool valid;
    } cases[] = {
        {"ABC", "apple banana cherry", true},
        {"ABC", "APPLE Banana cHeRRy", true},
        {"ABC", "apple banana", false},
        {"ABC", "apple banana cherry date", false},
        {"ABC", "apple B cherry", false},
        {"ABC", "A banana cherry", true},
        {"IBC", "i banana cherry", true},
        {"ABC", "apple \"banana\" cherry", true}, // quotes become apostrophes; the first letter counts
        {"ABC", "apple ''banana'' cherry", true},
        {"ABC", "apple B. cherry", true},
        {"ABC", "apple ...B cherry", false},
        {"ABC", "apple 42 cherry", false},
        {"A2C", "apple 22 cherry", true},
        {"A2C", "apple 2nd cherry", false},
        {"ABC", "apple   banana    cherry", true},
        {"ABC", "", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnswerCheck::IsValidAnswer(c.acronym, c.text), c.valid) << c.acronym << " / " << c.text;
}

TEST(SessionRules, LogonResponseIsKeyedAndBounded)
{
    std::set<uint32_t> seen;
    for (uint32_t code : {0u, 1u, 1234u, 65535u, 0x80000000u, 0xFFFFFFFFu, 3000000000u, 42424242u})
    {
        uint32_t r = LogonResponse::Compute(code);
        EXPECT_LE(r, 65534u);
        EXPECT_EQ(r, LogonResponse::Compute(code));
        // Our game host computes it with its own code from the same key.
        EXPECT_EQ(r, LogonChallenge::Response(code)) << code;
        seen.insert(r);
    }
    EXPECT_GE(seen.size(), 7u);
}

TEST(SessionRules, GameRoomRecordLayout)
{
    EXPECT_EQ(GameRoomInfo::cSize, 454u);
    GameRoomInfo room;
    room.SetText(GameRoomInfo::cServerName, "irc.quor.net");
    room.SetUShort(GameRoomInfo::cServerPort, 0x1A0B);
    room.SetText(GameRoomInfo::cRoomName, std::string(64, 'R').c_str());
    room.SetText(GameRoomInfo::cRoomPassword, "pw");
    room.SetText(GameRoomInfo::cBotNickname, std::string(200, 'Z').c_str());
    room.SetUShort(GameRoomInfo::cCleanLanguage, 1);
    const uint8_t* b = room.Bytes();
    EXPECT_EQ(std::memcmp(b, "irc.quor.net", 13), 0);
    EXPECT_EQ(b[64], 0x0B);
    EXPECT_EQ(b[65], 0x1A);
    EXPECT_EQ(b[130 + 62], 'R');
    EXPECT_EQ(b[130 + 63], 0);
    EXPECT_STREQ(room.GetText(GameRoomInfo::cRoomPassword), "pw");
    EXPECT_EQ(std::string(room.GetText(GameRoomInfo::cBotNickname)), std::string(63, 'Z'));
    EXPECT_EQ(b[450], 1);

    // A record from elsewhere whose texts fill their fields still reads as bounded texts.
    uint8_t raw[GameRoomInfo::cSize];
    std::memset(raw, 'x', sizeof raw);
    GameRoomInfo copy(raw);
    EXPECT_EQ(std::strlen(copy.GetText(GameRoomInfo::cRoomName)), 63u);
    EXPECT_EQ(std::strlen(copy.GetText(GameRoomInfo::cBotNickname)), 63u);
}
