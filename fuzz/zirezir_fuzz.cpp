// Fuzz target: one ZireZir message through the message -> event conversion, in the playing or the
// not-playing mode (first byte), checking the event's texts and the session state stay bounded.
#include "GameClient/Event/Event.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/QuorMessageConverter.h"
#include "GameClient/Game/QuorSessionHooks.h"
#include "GameClient/Game/QuorSessionState.h"
#include "XPlat/X/xExcept.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Answers the converter's session calls with fixed values: name lookups echo the nickname, and
// logging and state notices do nothing.
class Hooks : public QuorSessionHooks
{
public:
    const char* OwnNickname() override { return "ip2130706433"; }
    void LookupPlayerName(const char* nickname, char* out, size_t size) override
    {
        // Copies at most size - 1 characters and always terminates, so size must be at least 1.
        std::strncpy(out, nickname, size - 1);
        out[size - 1] = '\0';
    }
    void SendLogRecord(int, const std::string&) override {}
    int32_t LogRecord4Number() override { return 1; }
    void EnteredPlaying() override {}
    void ListSyncRequested() override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static Hooks hooks;
    QuorSessionState state;
    // With the bot nickname set to "ZireZir", the sender chosen below makes the message come from
    // the bot or from someone else.
    state.room.SetText(GameRoomInfo::cBotNickname, "ZireZir");
    // Bit 0 of the first byte picks the playing mode, bit 1 a private message and bit 2 the other
    // sender; the remaining bytes are the text.
    state.playing = data[0] & 1;
    bool isPrivate = data[0] & 2;
    const char* sender = (data[0] & 4) ? "Someone" : "ZireZir";
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    QuorMessageConverter converter(state, hooks);
    Event out;
    bool produced = false;
    // A failure raised during conversion is caught, produced stays false, and the state checks
    // below still run.
    xProtected([&] { produced = converter.Convert(text.c_str(), sender, isPrivate, out); });
    if (produced)
    {
        if (out.GetType() == ET_None)
            std::abort();
        for (int16_t i = 0; i < Event::csMaxParamCount; ++i)
            if (out.GetParamType(i) == ePTString && out.GetParamLength(i) > 513)
                std::abort();
    }
    // Even after a failed conversion, both session texts must still be terminated within their
    // arrays.
    if (strnlen(state.acronym, sizeof state.acronym) >= sizeof state.acronym ||
        strnlen(state.category, sizeof state.category) >= sizeof state.category)
        std::abort();
    return 0;
}
