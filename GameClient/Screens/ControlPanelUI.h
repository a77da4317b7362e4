// The control panel's sound levels: the seven volume steps, applied to the sound service's master volume and
// stored as the player's "Volume" setting.
#pragma once
#include <cstdint>

class ControlPanelUI
{
public:
    static constexpr int32_t cLevels = 7;

    // Sets the master volume of a level 0-6 and writes it as "Volume"; any other level is refused with an
    // "Attention:" line (a setting read from a file may hold anything). True when applied.
    static bool ApplyVolumeLevel(int32_t level);
    // The level of a master volume: its percentage when that is one of the steps, else 3.
    static int32_t LevelOfVolume(double volume);
    static int32_t PercentOfLevel(int32_t level);
};
