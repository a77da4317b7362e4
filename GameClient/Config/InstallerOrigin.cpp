// Reading the installer origin from the registry.
#include "GameClient/Config/InstallerOrigin.h"
#include "XPlat/X/xRegistry.h"
#include "XPlat/X/xTrace.h"

std::string GetInstallerOriginID()
{
    std::string origin = "error";
    xRegKey key = 0;
    if (xRegOpenKey(xHKEY_LOCAL_MACHINE, "Software\\Quillwave\\Jovium\\Quorumatic", &key) == xERROR_SUCCESS)
    {
        char text[cInstallerOriginSize];
        // A longer value is cut (and still ends with NUL) rather than refused.
        long r = xRegQueryString(key, "Installer Origin ID", text, sizeof text, nullptr);
        if (r == xERROR_SUCCESS || r == xERROR_MORE_DATA)
            origin = text;
        xRegCloseKey(key);
        if (r == xERROR_SUCCESS || r == xERROR_MORE_DATA)
            return origin;
    }
    xTrace("ERROR: Installer Origin ID not found in registry.");
    return origin;
}
