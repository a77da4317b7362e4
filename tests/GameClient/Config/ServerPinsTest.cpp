// Pins of TLS servers: first use records, the same key passes, another is refused with a box, a pin of
// Quor.ini wins, and forgetting makes the next connection a first use again.
#include "GameClient/Config/ServerPins.h"
#include "ConfigTestFolder.h"
#include "TraceCapture.h"
#include "XPlat/X/xPinStore.h"
#include "XPlat/X/xSock.h"

namespace
{
constexpr const char* cKeyA = "sha256/QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE=";
constexpr const char* cKeyB = "sha256/QkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkI=";

// One step: an optional Quor.ini pin or forget before it, then a connection presenting a key.
struct PinStep
{
    const char* iniPin; // written to Quor.ini before the step, or nullptr
    bool forget;        // forget the recorded pins before the step
    const char* peer;
    const char* key;
    int16_t expected;
    bool boxShown;
};
} // namespace

using ServerPinsTest = ConfigTestFolder;

TEST_F(ServerPinsTest, FirstUseRecordsAndLaterKeysMustMatch)
{
    const PinStep steps[] = {
        {nullptr, false, "Game.Example:16697", cKeyA, 0, false}, // first use records
        {nullptr, false, "game.example:16697", cKeyA, 0, false}, // same key (name case aside)
        {nullptr, false, "game.example:16697", cKeyB, eXSockTlsKeyRefused, true}, // another key
        {nullptr, false, "game.example:16698", cKeyB, 0, false},                  // another port is its own
        {cKeyB, false, "game.example:16697", cKeyB, 0, false}, // Quor.ini wins over the record
        {cKeyB, false, "game.example:16697", cKeyA, eXSockTlsKeyRefused, true}, // ... both ways
        {"", true, "game.example:16697", cKeyB, 0, false},                      // forgotten: first use again
        {"", false, "game.example:16697", cKeyA, eXSockTlsKeyRefused, true},    // and recorded anew
    };
    int index = 0;
    for (const PinStep& step : steps)
    {
        SCOPED_TRACE(index++);
        if (step.iniPin)
            WriteFile("Quor.ini", std::string("[Security]\nPin.game.example:16697=") + step.iniPin + "\n");
        if (step.forget)
        {
            ASSERT_TRUE(xPinStore::ForgetAll());
        }
        TraceCapture trace;
        EXPECT_EQ(ServerPins::Check(step.peer, step.key), step.expected);
        EXPECT_EQ(trace.Contains("presents a different key than before"), step.boxShown);
        if (step.boxShown)
        {
            EXPECT_TRUE(trace.Contains("ERROR: The TLS server game.example:16697 presents key"));
        }
    }
    EXPECT_EQ(xPinStore::Recorded("game.example:16697"), cKeyB);
}

TEST_F(ServerPinsTest, NoPinOrNoPeerIsRefused)
{
    EXPECT_EQ(ServerPins::Check("game.example:16697", ""), eXSockTlsKeyRefused);
    EXPECT_EQ(ServerPins::Check("", cKeyA), eXSockTlsKeyRefused);
    EXPECT_EQ(xPinStore::Recorded("game.example:16697"), "");
}

TEST_F(ServerPinsTest, OddHostTextKeepsItsOwnPinAndDisturbsNoOther)
{
    ASSERT_EQ(ServerPins::Check("game.example:16697", cKeyA), 0);
    // Texts that mean something in the stored file: a section, a value, an escape, a line break.
    const char* const peers[] = {"a]b:1",        "[Pins]:1",     "x=sha256/QkJC:1", "back\\slash:1",
                                 "\"quoted\":1", "per%41cent:1", "line\nbreak:1",   "game.example:16697 "};
    for (const char* peer : peers)
    {
        SCOPED_TRACE(peer);
        EXPECT_EQ(ServerPins::Check(peer, cKeyB), 0);
        EXPECT_EQ(xPinStore::Recorded(peer), cKeyB);
        EXPECT_EQ(ServerPins::Check(peer, cKeyA), eXSockTlsKeyRefused);
    }
    EXPECT_EQ(xPinStore::Recorded("game.example:16697"), cKeyA);
    EXPECT_EQ(xPinStore::Recorded("per%41cent:1"), cKeyB);
    EXPECT_EQ(xPinStore::Recorded("peracent:1"), "");
}
