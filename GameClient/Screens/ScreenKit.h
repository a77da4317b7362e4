// Small steps that many screens take the same way: playing one scene on a channel, stopping a range of
// channels, letting resource updates in, and making a chat line that the ZireZir seems to say.
#pragma once
#include <cstdint>

class AnimateService;
class EventHandler;

class ScreenKit
{
public:
    // Plays scene once on channel at depth; holds keeps it on its last frame.
    static void Play(AnimateService& anim, int16_t channel, int16_t scene, bool holds, int16_t depth = 0);
    // Stops the channels first to last that are playing.
    static void StopChannels(AnimateService& anim, int16_t first, int16_t last);
    // Applies the resource updates that waited for their files to be let go.
    static void ReleaseResources();
    // Has screen post to pTo a chat line (ET_ChatMessageLocal) that comes from the ZireZir to the player.
    static void PostChatLine(EventHandler& screen, EventHandler* pTo, const char* text);
};
