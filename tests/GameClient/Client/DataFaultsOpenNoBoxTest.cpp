// Faults in data from the server or from files are trace lines, never a modal box: a box would stop the
// delivery pass, no PING would be answered and the server would drop the client. Each case feeds one
// such fault and checks that no check was reported, the code stays what it is, and the program goes on.
#include "CaptureWaveOut.h"
#include "ClientFixture.h"
#include "FakeClock.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/QuorMessageConverter.h"
#include "GameClient/Game/QuorSessionHooks.h"
#include "GameClient/Game/QuorSessionState.h"
#include "SoundBlocks.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/Sound/SoundHeader.h"
#include "XPlat/X/Sound/SoundHeaders.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Resource types for the cases: "Text" for the intact entry and the compression faults, "STR " for
// the unterminated string, and cSound for the queue case.
constexpr xSrfType cText = xSrfMakeType("Text");
constexpr xSrfType cStr = xSrfMakeType("STR ");
constexpr xSrfType cSound = xSrfMakeType("Mn01");

// Session hooks with fixed or empty answers, so a converter can run without any client.
// LookupPlayerName copies the nickname back, and snprintf truncates it to size.
class QuietHooks : public QuorSessionHooks
{
public:
    const char* OwnNickname() override { return "ip2130706433"; }
    void LookupPlayerName(const char* nickname, char* out, size_t size) override
    {
        std::snprintf(out, size, "%s", nickname);
    }
    void SendLogRecord(int, const std::string&) override {}
    int32_t LogRecord4Number() override { return 0; }
    void EnteredPlaying() override {}
    void ListSyncRequested() override {}
};

// A version-2 file with an intact 'Text' 1 and the faulty entry; loads the faulty one, then the intact
// one (the reader goes on). Returns the first load's code, or -1 when the intact one failed.
int16_t LoadFromSrf(const std::function<void(SrfWriter&)>& addFaulty, xSrfType type, int32_t id,
                    bool asString = false)
{
    // The intact Text 1 is added before the faulty entry, so the one image holds both.
    SrfWriter writer(2);
    writer.Add(cText, 1, {'o', 'k'});
    addFaulty(writer);
    SrfWriter::Bytes image = writer.Build();
    xSrf srf("Faults");
    // If the image itself cannot be added, the result is -1 rather than a load code, which keeps a
    // broken set-up apart from the fault under test.
    if (xProtected([&] { srf.AddImage(0, image.data(), image.size(), "Srf\\Faults.srf", 0); }) != 0)
        return -1;
    void* block = nullptr;
    // Earlier detail is planted first, so the check below proves the failed load replaced it with
    // the file name in parentheses.
    xSetExceptionDetail("an earlier, handled failure");
    int16_t code = xProtected([&] {
        block = asString ? srf.GetString(type, id, cSrfAllFiles, __FILE__, __LINE__)
                         : srf.GetResource(type, id, cSrfAllFiles, __FILE__, __LINE__);
    });
    xSrfReleaseResource(block, __FILE__, __LINE__);
    // A code-4 failure must carry exactly the name given to AddImage; anything else returns -2,
    // which matches no expected code.
    if (code == 4 && std::string(xGetExceptionDetail()) != " (Srf\\Faults.srf)")
        return -2;
    void* intact = nullptr;
    // The intact entry must still load after the fault; if it does not, the result is -1 and the
    // case fails.
    if (xProtected([&] { intact = srf.GetResource(cText, 1, cSrfAllFiles, __FILE__, __LINE__); }) != 0)
        return -1;
    xSrfReleaseResource(intact, __FILE__, __LINE__);
    return code;
}

// 65 sounds on one channel: the last finds the queue full. The first still plays to its end.
int16_t SixtyFifthSound()
{
    // The fake clock and captured wave output let the mixer run without a device, and time moves
    // only when Advance is called.
    FakeClock clock(1000);
    CaptureWaveOut::Install install;
    SrfWriter writer(1);
    writer.Add(cSound, 100, SoundBlocks::ConstantWave(800, 2205));
    SrfWriter::Bytes image = writer.Build();
    xSrf srf("Sounds");
    if (xProtected([&] { srf.AddImage(0, image.data(), image.size(), "Sounds.srf", 0); }) != 0)
        return -1;
    if (MixerOpen(-1, cWaveFormat16Mono, -1) != eMixerOk)
        return -1;
    MixerResume();
    InitSoundHeaders();
    std::vector<SoundHeader*> headers;
    int16_t code = xProtected([&] {
        // 65 loads and queues of the same sound on channel 1 happen in one protected block. A
        // raise stops the loop early, leaving fewer than 65 headers, and the case returns -1.
        for (int i = 0; i < 65; ++i)
        {
            headers.push_back(LoadSoundHeader(&srf, cSound, 100));
            QueueSoundHeader(headers.back(), 1, 100, 1, ePurgeFreeHeader);
        }
    });
    // The 65th header is already done right after queuing, because the queue did not take it.
    bool lastDone = headers.size() == 65 && headers[64]->m_done == 1;
    // Up to 100 steps of 20 fake ms each, servicing the mixer every step, stopping as soon as the
    // first header is done.
    for (int i = 0; i < 100 && headers.size() == 65 && !headers[0]->m_done; ++i)
    {
        clock.Advance(20);
        MixerService(250);
    }
    bool firstPlayed = !headers.empty() && headers[0]->m_done == 1;
    FreeSoundHeaders();
    MixerClose();
    // The raised code counts only when both conditions hold; the case expects 0, meaning the full
    // queue raised nothing.
    return lastDone && firstPlayed ? code : -1;
}

} // namespace

class DataFaults : public ClientFixture
{
public:
    // Expects no code and exactly one ET_Shutdown sent to the player database; the shutdown chain
    // must then return cQuitCode. Any other outcome gives -1.
    int16_t JoinCommandToTheClient()
    {
        AdvanceTo(5);
        Event command(ET_QuorCommand);
        command.SetParam(0, int32_t(1));
        if (From(m_factory.game, command) != 0 || m_factory.playerDB->Count(ET_Shutdown) != 1)
            return -1;
        // The session ends in the ordinary way.
        return AnswerShutdownChain() == cQuitCode ? 0 : -1;
    }
};

namespace
{
struct FaultCase
{
    const char* what;
    // Receives the fixture; only the join case uses it.
    std::function<int16_t(DataFaults&)> feed; // the code it raised; negative when the program stopped
    // The code that feed must return.
    int16_t code;
    // A line the trace must contain after the case runs.
    const char* trace;
};
} // namespace

TEST_F(DataFaults, AreTraceLinesAndTheProgramGoesOn)
{
    const FaultCase cases[] = {
        {"command join_game_room reaching the client",
         [](DataFaults& f) { return f.JoinCommandToTheClient(); }, 0,
         "Attention: Client was just asked to Join Another Game Room"},
        {"command join_game_room from the ZireZir",
         [](DataFaults&) -> int16_t {
             // A fresh state whose room bot nickname is the sender, with playing set, so the join
             // command arrives from the room's bot during play.
             QuorSessionState state;
             QuietHooks hooks;
             QuorMessageConverter converter(state, hooks);
             state.room.SetText(GameRoomInfo::cBotNickname, "ZireZir");
             state.playing = 1;
             Event out;
             bool made = converter.Convert("command join_game_room Room pw", "ZireZir", true, out);
             Event next;
             // A second conversion after the join command must also succeed, which shows the
             // converter goes on.
             bool goesOn = converter.Convert("command leave_game_room", "ZireZir", true, next);
             return made && out.GetType() == ET_QuorCommand && goesOn ? 0 : -1;
         },
         0, "Attention: QuorGameService: Hey, I don't want to deal with this JoinGameRoom Command"},
        {"compressed version-2 entry",
         [](DataFaults&) {
             return LoadFromSrf([](SrfWriter& w) { w.AddStored(cText, 2, 100, {1, 0xAA, 0xBB}); }, cText, 2);
         },
         4, "ERROR: No comrpesion fomrats"},
        {"stored size larger than the loaded size",
         [](DataFaults&) {
             return LoadFromSrf([](SrfWriter& w) { w.AddStored(cText, 2, 2, {1, 2, 3, 4}); }, cText, 2);
         },
         4, "ERROR: Compressed data should be smaller than uncompressed data."},
        {"stored size below 2",
         [](DataFaults&) {
             return LoadFromSrf([](SrfWriter& w) { w.AddStored(cText, 2, 50, {1}); }, cText, 2);
         },
         4, "ERROR: We need at least 1 byte of comrpessed data."},
        {"method byte other than 1",
         [](DataFaults&) {
             return LoadFromSrf([](SrfWriter& w) { w.AddStored(cText, 2, 100, {2, 0xAA}); }, cText, 2);
         },
         4, "ERROR: Only 1 compression format defined."},
        {"'STR ' without NUL",
         [](DataFaults&) {
             // Three bytes with no terminator, read through GetString. Code 0 means the load
             // returns normally and the fault shows only in the trace.
             return LoadFromSrf([](SrfWriter& w) { w.Add(cStr, 3, {'a', 'b', 'c'}); }, cStr, 3, true);
         },
         0, "Attention: String resource not null terminated!!"},
        {"65th sound on a channel", [](DataFaults&) { return SixtyFifthSound(); }, 0,
         "ERROR: Sound queue is full"},
    };
    // Each case gets its own TraceCapture and a fresh failure count, so one case's trace lines or
    // reports cannot satisfy another. SCOPED_TRACE names the case in any failure.
    for (const FaultCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        TraceCapture trace;
        long reports = xAssertFailureCount();
        EXPECT_EQ(c.feed(*this), c.code);
        // An unchanged count means no check was reported, that is, no box was opened.
        EXPECT_EQ(xAssertFailureCount(), reports) << "a box was opened";
        EXPECT_TRUE(trace.Contains(c.trace)) << c.trace;
    }
}
