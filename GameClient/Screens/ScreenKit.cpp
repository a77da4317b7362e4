// Small steps that many screens take the same way; see the header.
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Resource/ResourceService.h"

namespace
{
// Flag bits: play once, and 0x4000 to hold the last frame.
constexpr uint16_t cFlagOnce = 1;
constexpr uint16_t cFlagHold = 0x4000;
} // namespace

void ScreenKit::Play(AnimateService& anim, int16_t channel, int16_t scene, bool holds, int16_t depth)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    // Example: holds gives flags 0x4001, otherwise 0x0001.
    r.flags = holds ? static_cast<uint16_t>(cFlagOnce | cFlagHold) : cFlagOnce;
    r.depth = depth;
    anim.Play(r);
}

void ScreenKit::StopChannels(AnimateService& anim, int16_t first, int16_t last)
{
    // first and last are both included; channels that are not playing are skipped.
    for (int16_t c = first; c <= last; ++c)
        if (anim.IsChannelActive(c))
            anim.StopScene(c);
}

void ScreenKit::ReleaseResources()
{
    // Does nothing when there is no resource service.
    if (ResourceService* pRes = ResourceService::Get())
        pRes->ApplyPendingUpdates();
}

void ScreenKit::PostChatLine(EventHandler& screen, EventHandler* pTo, const char* text)
{
    Event line(ET_ChatMessageLocal);
    // Parameter 0 is 0; parameters 1 and 2 carry the player's and the bot's nicknames, and 3 the
    // text.
    line.SetParam(0, static_cast<int32_t>(0));
    line.SetParam(1, QuorGameService::GetNickname());
    line.SetParam(2, QuorGameService::GetBotNickname());
    line.SetParam(3, text);
    screen.PostTo(pTo, line);
}
