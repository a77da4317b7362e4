// Entry point, start-up checks and the show window's opening.
#include "XPlat/Linux/xEntry.h"
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/Linux/xTraceController.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xRun.h"
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> sArgs;

bool HeadlessDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}
} // namespace

int xGetArgCount() { return static_cast<int>(sArgs.size()); }
const char* xGetArg(int index)
{
    return index >= 0 && index < static_cast<int>(sArgs.size()) ? sArgs[static_cast<size_t>(index)].c_str()
                                                                : nullptr;
}

bool xOpenShowWindow(const char* title) { return xShowWindowCreate(title ? title : "Quorumatic"); }
void xCloseShowWindow() { xShowWindowDestroy(); }

void xLoopIdleWait(int maxMs)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return;
    }
    xPollRun(maxMs);
}

int xStartupDisplayCheck()
{
    if (HeadlessDriver())
        return 0; // a headless driver counts as 640x480 with 8 bits or more
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 2;
    if (SDL_BITSPERPIXEL(mode.format) < 8)
        return 10;
    if (mode.w < 640 || mode.h < 480)
        return 9;
    return 0;
}

int xMainEntry(int argc, char** argv)
{
    const char* programDir = nullptr;
    long failureTarget = 0;
    bool repeat = false;
    const char* clientSize = std::getenv("QUOR_CLIENT_SIZE");
    int scale = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--program-dir") == 0 && i + 1 < argc)
            programDir = argv[++i];
        else if (std::strcmp(argv[i], "--client-size") == 0 && i + 1 < argc)
            clientSize = argv[++i];
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::max(0, std::min(8, std::atoi(argv[++i])));
        else if (std::strcmp(argv[i], "--simulate-failure") == 0 && i + 1 < argc)
            failureTarget = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--repeat-failure") == 0)
            repeat = true;
        else
            sArgs.emplace_back(argv[i]);
    }
    xPathsSetProgramFolder(programDir);
    xPumpInstallSignalHandlers();
    int clientWidth = 0, clientHeight = 0;
    if (clientSize && *clientSize && !xShowParseClientSize(clientSize, &clientWidth, &clientHeight))
        std::fprintf(stderr, "Client size %s is not one of 640x480, 800x600, 1024x768.\n", clientSize);
    xShowSetLayoutOptions(clientWidth, clientHeight, scale);

    // Processor and platform checks always pass here. The program folder becomes the current directory.
    if (chdir(xGetProgramFolder()) != 0)
    {
        // Keep going: paths are made from the program folder anyway.
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int code = 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        code = 2;
    if (code == 0)
        code = xStartupDisplayCheck();
    if (code == 0 && !xAcquireInstanceLock(xGetModulePath()))
    {
        SDL_Quit();
        return 0; // another copy of this program file runs: end silently
    }
    int status = 0;
    if (code != 0)
        status = xFinalReport(static_cast<int16_t>(code));
    else
    {
        xTraceOpenWindow();
        status = xRunProgram(failureTarget, repeat);
    }
    xShowWindowDestroy();
    xTraceCloseWindow();
    xReleaseInstanceLock();
    SDL_Quit();
    return status;
}
