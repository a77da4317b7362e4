// The player's notice that the show plays without sound: given once when no sound device is found, and
// again only after a run that had one (the configuration file remembers which it was last).
#pragma once

class NoSoundNotice
{
public:
    static constexpr const char* cText = "No sound device found; playing without sound.";
    static constexpr const char* cSection = "Client";
    static constexpr const char* cKey = "NoSoundNoticeShown";

    // Whether the notice is to be shown now, for a run with or without a sound device; records the answer.
    static bool Due(bool noDevice);
};
