// Setting up the ad folder.
#include "GameClient/Config/AdFolder.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRegistry.h"
#include "XPlat/X/xTrace.h"
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
constexpr const char* cJoviumKey = "Software\\Quillwave\\Jovium";

// An empty path counts as missing without asking the file system. A file system error is caught in
// ec and reads as "does not exist".
bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

// An existing directory is accepted as it is. Otherwise a single level is created, because
// create_directory makes no parents, and any error counts as failure. A plain file with that name
// also fails here.
bool IsFolderOrCreate(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return true;
    return std::filesystem::create_directory(path, ec) && !ec;
}

std::string RegisteredAdPath()
{
    xRegKey key = 0;
    // When there is no key, the result is an empty path, which Exists then rejects.
    if (xRegOpenKey(xHKEY_LOCAL_MACHINE, cJoviumKey, &key) != xERROR_SUCCESS)
        return "";
    char text[cAdPathSize];
    long r = xRegQueryString(key, "Ad Path", text, sizeof text, nullptr);
    xRegCloseKey(key);
    // A cut path would name another folder: only a whole one counts.
    return r == xERROR_SUCCESS ? text : "";
}
} // namespace

std::string GetAdPath(const char* programFolder)
{
    // The registered folder is used only if it still exists on disk. A stale registry value falls
    // through to "Ads" in the program folder.
    std::string registered = RegisteredAdPath();
    if (Exists(registered))
        return registered;
    // The folder name is simply appended, so programFolder must end with a separator, e.g.
    // "C:\Game\" gives "C:\Game\Ads".
    std::string folder = std::string(programFolder ? programFolder : xGetProgramFolder()) + "Ads";
    // The first run of every installation gets here: a trace line, not the assertion dialog.
    xTrace("Attention: Ad folder not found in registry.  Trying to find or create an ad folder:\n%s",
           folder.c_str());
    if (!IsFolderOrCreate(folder))
    {
        xTrace("ERROR: Cannot find or create the ad folder:\n%s.", folder.c_str());
        xThrow(7);
        return folder;
    }
    // From here on a registry failure is only traced: the folder is returned anyway, and the next
    // run, finding no usable value, comes back here and tries again.
    xRegKey key = 0;
    if (xRegCreateKey(xHKEY_LOCAL_MACHINE, cJoviumKey, &key, nullptr) != xERROR_SUCCESS)
    {
        xTrace("ERROR: Cannot create an ad path registry entry.");
        return folder;
    }
    if (xRegSetString(key, "Ad Path", folder.c_str()) != xERROR_SUCCESS)
        xTrace("ERROR: Cannot create an ad path registry entry.");
    xRegCloseKey(key);
    return folder;
}
