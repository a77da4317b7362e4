// The control panel's sound levels.
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Config/ConfigFile.h"
#include "GameClient/Sound/SoundService.h"
#include "XPlat/X/xTrace.h"

namespace
{
constexpr int32_t cPercent[ControlPanelUI::cLevels] = {0, 25, 40, 50, 60, 75, 100};
}

int32_t ControlPanelUI::PercentOfLevel(int32_t level)
{
    return level >= 0 && level < cLevels ? cPercent[level] : -1;
}

bool ControlPanelUI::ApplyVolumeLevel(int32_t level)
{
    if (level < 0 || level >= cLevels)
    {
        xTrace("Attention: ControlPanelUI: Volume level %d is not 0-6; the volume is kept.", level);
        return false;
    }
    if (SoundService* pSound = SoundService::GetMasterInstance())
        pSound->SetMainVolume(cPercent[level] / 100.0);
    WriteUserNumber("Volume", level);
    return true;
}

int32_t ControlPanelUI::LevelOfVolume(double volume)
{
    const int32_t percent = static_cast<int32_t>(volume * 100 + 0.5);
    for (int32_t level = 0; level < cLevels; ++level)
        if (level != 3 && cPercent[level] == percent)
            return level;
    return 3;
}
