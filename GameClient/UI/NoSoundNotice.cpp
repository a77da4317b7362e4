// The no-sound notice's memory; see the header.
#include "GameClient/UI/NoSoundNotice.h"
#include "GameClient/Config/ConfigFile.h"

bool NoSoundNotice::Due(bool noDevice)
{
    const bool shown = ReadConfigNumber(cSection, cKey, 0) != 0;
    if (noDevice == shown)
        return false;
    WriteConfigNumber(cSection, cKey, noDevice ? 1 : 0);
    return noDevice;
}
