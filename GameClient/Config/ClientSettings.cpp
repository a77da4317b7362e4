// Reading the client's settings at start-up.
#include "GameClient/Config/ClientSettings.h"
#include "GameClient/Config/AdFolder.h"
#include "GameClient/Config/ConfigFile.h"
#include "XPlat/X/xModule.h"

void ClientSettings::Load(const char* firstArgument, const char* programFolder, const char* programPath)
{
    const char* folder = programFolder ? programFolder : xGetProgramFolder();
    m_identity.ReadVersion(programPath);
    // This must come before m_config.Read, because every ReadConfig* call uses the path set here.
    SetConfigFilePath(LocateConfigFile(firstArgument, folder));
    m_config.Read();
    // The user agent needs the version from ReadVersion, and WriteBanner prints both, so these two
    // calls come after it.
    m_identity.BuildUserAgent();
    m_adFolder = GetAdPath(folder);
    m_identity.WriteBanner();
}
