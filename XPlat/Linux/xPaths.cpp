// Program path and folder.
#include "XPlat/Linux/xPaths.h"
#include "XPlat/X/xModule.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
char sModulePath[2 * PATH_MAX + 2] = "";
char sFolder[PATH_MAX + 1] = "";
char sExecutable[PATH_MAX + 1] = "";
bool sReady = false;

void Resolve(const char* overrideFolder)
{
    char exe[PATH_MAX + 1] = "";
    ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0)
        std::snprintf(exe, sizeof exe, "%s", "./Quorumatic");
    else
        exe[n] = '\0';
    std::snprintf(sExecutable, sizeof sExecutable, "%s", exe);
    const char* slash = std::strrchr(exe, '/');
    const char* name = slash ? slash + 1 : exe;
    if (!overrideFolder || !*overrideFolder)
        overrideFolder = std::getenv("QUOR_PROGRAM_DIR");
    if (overrideFolder && *overrideFolder)
    {
        char canonical[PATH_MAX + 1];
        const char* folder = realpath(overrideFolder, canonical) ? canonical : overrideFolder;
        size_t len = std::strlen(folder);
        bool hasSlash = len > 0 && folder[len - 1] == '/';
        std::snprintf(sFolder, sizeof sFolder, "%s%s", folder, hasSlash ? "" : "/");
    }
    else
    {
        size_t len = slash ? static_cast<size_t>(slash - exe) + 1 : 0;
        std::snprintf(sFolder, sizeof sFolder, "%.*s", static_cast<int>(len), exe);
        if (!len)
            std::snprintf(sFolder, sizeof sFolder, "./");
    }
    std::snprintf(sModulePath, sizeof sModulePath, "%s%s", sFolder, name);
    sReady = true;
}
} // namespace

void xPathsSetProgramFolder(const char* folder) { Resolve(folder); }

const char* xGetModulePath()
{
    if (!sReady)
        Resolve(nullptr);
    return sModulePath;
}

const char* xGetProgramFolder()
{
    if (!sReady)
        Resolve(nullptr);
    return sFolder;
}

const char* xGetExecutablePath()
{
    if (!sReady)
        Resolve(nullptr);
    return sExecutable;
}
