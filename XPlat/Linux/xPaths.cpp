// Program path and folders.
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xProgramFolders.h"
#include "XPlat/X/xModule.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// Sized for a folder of up to PATH_MAX characters followed by an executable name of up to PATH_MAX
// characters, plus the terminator.
char sModulePath[2 * PATH_MAX + 2] = "";
char sFolder[PATH_MAX + 1] = "";
char sContentFolder[PATH_MAX + 1] = "";
char sExecutable[PATH_MAX + 1] = "";
xProgramFolders sFolders;
// Set only by Apply. Every public getter calls Ready first, so the first query resolves the
// folders without an override.
bool sReady = false;

void Apply(const xProgramFolders& folders, const char* name)
{
    sFolders = folders;
    std::snprintf(sFolder, sizeof sFolder, "%s", sFolders.m_programFolder.c_str());
    std::snprintf(sContentFolder, sizeof sContentFolder, "%s", sFolders.m_contentFolder.c_str());
    // The module path is the program folder followed by the executable's file name, e.g. "/opt/q/"
    // + "Quorumatic". In the installed layout the program folder is the user's data folder, so
    // this path names a file there rather than the executable itself.
    std::snprintf(sModulePath, sizeof sModulePath, "%s%s", sFolder, name);
    sReady = true;
}

const char* ExecutableName()
{
    const char* slash = std::strrchr(sExecutable, '/');
    return slash ? slash + 1 : sExecutable;
}

void Resolve(const char* overrideFolder)
{
    char exe[PATH_MAX + 1] = "";
    // readlink does not add a terminator. Reading at most PATH_MAX bytes leaves room for the one
    // written below; on failure a relative fallback name is used instead.
    ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n <= 0)
        std::snprintf(exe, sizeof exe, "%s", "./Quorumatic");
    else
        exe[n] = '\0';
    std::snprintf(sExecutable, sizeof sExecutable, "%s", exe);
    const char* slash = std::strrchr(exe, '/');
    const char* name = slash ? slash + 1 : exe;
    // The folder keeps its trailing slash: "/usr/bin/Quorumatic" gives "/usr/bin/" and name
    // "Quorumatic"; a bare name gives "./".
    std::string exeFolder = slash ? std::string(exe, static_cast<size_t>(slash - exe) + 1) : "./";
    Apply(xProgramFolders::Choose(exeFolder, overrideFolder ? overrideFolder : "",
                                  xProgramFolders::Environment::FromProcess()),
          name);
}

void Ready()
{
    if (!sReady)
        Resolve(nullptr);
}
} // namespace

void xPathsSetProgramFolder(const char* folder) { Resolve(folder); }

void xPathsSetFolders(const xProgramFolders& folders)
{
    // Ready must run first so that sExecutable is filled and ExecutableName has a name to append.
    Ready();
    Apply(folders, ExecutableName());
}

const xProgramFolders& xPathsFolders()
{
    Ready();
    return sFolders;
}

const char* xGetModulePath()
{
    Ready();
    return sModulePath;
}

const char* xGetProgramFolder()
{
    Ready();
    return sFolder;
}

const char* xGetContentFolder()
{
    Ready();
    return sContentFolder;
}

const char* xGetExecutablePath()
{
    Ready();
    return sExecutable;
}
