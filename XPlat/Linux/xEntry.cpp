// Entry point, start-up checks and the show window's opening.
#include "XPlat/Linux/xEntry.h"
#include "XPlat/Linux/xCrashReport.h"
#include "XPlat/Linux/xInstanceLock.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPaths.h"
#include "XPlat/Linux/xProgramFolders.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/Linux/xRegistryStore.h"
#include "XPlat/Linux/xShowLayout.h"
#include "XPlat/Linux/xShowWindow.h"
#include "XPlat/Linux/xTraceController.h"
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xPinStore.h"
#include "XPlat/X/xRun.h"
#include "XPlat/X/xTrace.h"
#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Upper bound, in milliseconds, that xLoopIdleWait puts on a wait when the show window's input
// does not wake the poll loop, so that such input is still seen within this time.
constexpr int cInputCheckMs = 10;
// The words of the command line that are not options, in their order; xMainEntry clears and fills
// it, and xGetArgCount and xGetArg read it.
std::vector<std::string> sArgs;

// The help text: --help prints it to stdout, and UsageError prints it to stderr after the problem.
const char cUsage[] =
    "usage: Quorumatic [options] [CONFIG.ini]\n"
    "  --program-dir DIR      folder of the content files, Quor.ini and the trace files (or "
    "QUOR_PROGRAM_DIR; "
    "default: the program's own folder)\n"
    "  --simulate-failure N   the N-th tracked allocation fails (code 1)\n"
    "  --repeat-failure       with --simulate-failure, each failing run starts again with N + 1\n"
    "  --client-size WxH      the show window's client size: 640x480, 800x600 or 1024x768 (or "
    "QUOR_CLIENT_SIZE)\n"
    "  --scale N              the window's whole-number scale, 1 to 8 (default: the largest that fits)\n"
    "  --print-folders        print the program folder, search path, log, lock and registry file and exit\n"
    "  --forget-pins          forget the keys of the secure servers trusted so far and exit\n"
    "  --help, -h             print this help and exit\n"
    "  --version              print the program's name and version and exit\n";

// Every bad command line ends here, so a wrong option or value always gives exit status 2.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "Quorumatic: %s\n%s", problem.c_str(), cUsage);
    return 2;
}

// The files in use, for bug reports.
void PrintFolders()
{
    // The program folder is always printed as the first search path, and the content folder
    // follows only when it is set; an empty lock or registry path prints as "(none)".
    const xProgramFolders& folders = xPathsFolders();
    std::string lock = xInstanceLockPath(xGetModulePath());
    std::string registry = xRegStorePath();
    std::printf("layout: %s\n", folders.m_layout == xProgramFolders::eInstalled ? "installed" : "portable");
    std::printf("program folder: %s\n", folders.m_programFolder.c_str());
    std::printf("search path: %s\n", folders.m_programFolder.c_str());
    if (!folders.m_contentFolder.empty())
        std::printf("search path: %s\n", folders.m_contentFolder.c_str());
    std::printf("log: %s\n", xTraceLogPathFromSettings().c_str());
    std::printf("lock: %s\n", lock.empty() ? "(none)" : lock.c_str());
    std::printf("registry: %s\n", registry.empty() ? "(none)" : registry.c_str());
}

// True only for the "dummy" and "offscreen" video drivers; false when SDL_GetCurrentVideoDriver
// gives null, as it does before video starts.
bool HeadlessDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}
} // namespace

int xGetArgCount() { return static_cast<int>(sArgs.size()); }
const char* xGetArg(int index)
{
    // A negative index or one past the last kept argument gives null; the pointer lives as long as
    // that string in sArgs, so until the next xMainEntry clears it.
    return index >= 0 && index < static_cast<int>(sArgs.size()) ? sArgs[static_cast<size_t>(index)].c_str()
                                                                : nullptr;
}

// A null title falls back to the program's name.
bool xOpenShowWindow(const char* title) { return xShowWindowCreate(title ? title : "Quorumatic"); }
void xCloseShowWindow() { xShowWindowDestroy(); }

void xLoopIdleWait(int maxMs)
{
    // Without SDL video only the poll runs, with the full maxMs.
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        // Pumping first moves pending window-system input into SDL's queue, so the check below
        // sees it; any queued event returns at once without polling.
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return;
        // Input that no descriptor announces is looked for every few milliseconds.
        if (!xShowInputWakesLoop())
            maxMs = std::min(maxMs, cInputCheckMs);
    }
    // For example, maxMs 500 with input that does not wake the loop waits at most 10 ms here.
    xPollRun(maxMs);
}

int xStartupDisplayCheck()
{
    if (HeadlessDriver())
        return 0; // a headless driver counts as 640x480 with 8 bits or more
    // The checks run in a fixed order: an unreadable desktop mode gives 2, fewer than 8 bits per
    // pixel gives 10, and less than 640x480 gives 9; a 16-bit 600x800 mode passes the depth check
    // and returns 9 (600 < 640).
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
    bool optionsDone = false;
    sArgs.clear();
    // The environment is read before the loop, so a --client-size option overrides
    // QUOR_CLIENT_SIZE.
    const char* clientSize = std::getenv("QUOR_CLIENT_SIZE");
    int scale = 0;
    bool printFolders = false;
    bool forgetPins = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        // A lone "-", any word not starting with '-', and everything after "--" are kept as
        // arguments in their order.
        if (optionsDone || arg[0] != '-' || arg[1] == '\0')
        {
            sArgs.emplace_back(arg);
            continue;
        }
        // The value check runs for each option when it is met: "--scale" as the last word gives
        // status 2, unless an earlier --help or --version has already returned 0.
        bool takesValue = std::strcmp(arg, "--program-dir") == 0 ||
                          std::strcmp(arg, "--simulate-failure") == 0 ||
                          std::strcmp(arg, "--client-size") == 0 || std::strcmp(arg, "--scale") == 0;
        if (takesValue && i + 1 >= argc)
            return UsageError(std::string("option ") + arg + " needs a value");
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        {
            std::fputs(cUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0)
        {
            std::fputs(xProgramVersionText().c_str(), stdout);
            return 0;
        }
        // After "--" even "--help" is kept as an argument.
        if (std::strcmp(arg, "--") == 0)
            optionsDone = true;
        else if (std::strcmp(arg, "--program-dir") == 0)
            programDir = argv[++i];
        else if (std::strcmp(arg, "--client-size") == 0)
            clientSize = argv[++i];
        else if (std::strcmp(arg, "--scale") == 0)
        {
            const char* number = argv[++i];
            char* end = nullptr;
            errno = 0;
            long value = std::strtol(number, &end, 10);
            // strtol must read the whole word without overflow and give 1 to 8, so "3x", "" and
            // "9" all give status 2.
            if (end == number || *end || errno || value < 1 || value > 8)
                return UsageError(std::string("--scale wants a whole number from 1 to 8, not \"") + number +
                                  "\"");
            scale = static_cast<int>(value);
        }
        else if (std::strcmp(arg, "--simulate-failure") == 0)
        {
            const char* number = argv[++i];
            char* end = nullptr;
            errno = 0;
            failureTarget = std::strtol(number, &end, 10);
            // Any count of 0 or more is accepted; a sign-free overflow sets errno and is rejected.
            if (end == number || *end || errno || failureTarget < 0)
                return UsageError(std::string("--simulate-failure wants a count, not \"") + number + "\"");
        }
        else if (std::strcmp(arg, "--repeat-failure") == 0)
            repeat = true;
        else if (std::strcmp(arg, "--print-folders") == 0)
            printFolders = true;
        else if (std::strcmp(arg, "--forget-pins") == 0)
            forgetPins = true;
        else
            return UsageError(std::string("unknown option ") + arg);
    }
    // Set before --print-folders and --forget-pins, whose paths are made from the program folder;
    // those two end before any folder is created, SDL starts or the lock is taken.
    xPathsSetProgramFolder(programDir);
    if (printFolders)
    {
        PrintFolders();
        return 0;
    }
    if (forgetPins)
    {
        // Failing to change the registry file gives status 1.
        if (!xPinStore::ForgetAll())
        {
            std::fprintf(stderr, "Quorumatic: cannot change the registry file %s\n", xRegStorePath().c_str());
            return 1;
        }
        std::printf(
            "The keys of the secure servers are forgotten: the next connection to each trusts the key it "
            "presents.\n");
        return 0;
    }
    // The program folder must exist before anything is written into it; failure gives status 1.
    if (!xPathsFolders().Prepare())
    {
        std::fprintf(stderr, "Quorumatic: cannot create the folder %s\n", xGetProgramFolder());
        return 1;
    }
    xPumpInstallSignalHandlers();
    int clientWidth = 0, clientHeight = 0;
    // A bad size is only reported, and the program goes on with the width and height handed to
    // xShowSetLayoutOptions as they are.
    if (clientSize && *clientSize && !xShowParseClientSize(clientSize, &clientWidth, &clientHeight))
        std::fprintf(stderr, "Client size %s is not one of 640x480, 800x600, 1024x768.\n", clientSize);
    xShowSetLayoutOptions(clientWidth, clientHeight, scale);

    // Processor and platform checks always pass here. The program folder becomes the current directory.
    if (chdir(xGetProgramFolder()) != 0)
    {
        // Keep going: paths are made from the program folder anyway.
    }
    // Must come before SDL_Init so that SDL leaves the handlers installed above in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // 2 when SDL cannot start, otherwise the result of the display checks; only 0 goes on to the
    // run.
    int code = 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        code = 2;
    if (code == 0)
        code = xStartupDisplayCheck();
    // The lock is tried only after the checks pass; when another copy holds it, the run ends with
    // status 0 and no report.
    if (code == 0 && !xAcquireInstanceLock(xGetModulePath()))
    {
        SDL_Quit();
        return 0; // another copy of this program file runs: end silently
    }
    int status = 0;
    // A failed check goes to xFinalReport, and its result becomes the exit status.
    if (code != 0)
        status = xFinalReport(static_cast<int16_t>(code));
    else
    {
        xTraceOpenWindow();
        // The crash report gets the log path only when the trace settings write a file; it is
        // installed before the run and removed after it returns.
        xCrashReportInstall(xTraceGetSettings().file ? xTraceGetLogPath() : nullptr);
        xCrashTestIfAsked();
        status = xRunProgram(failureTarget, repeat);
        xCrashReportRemove();
    }
    // Teardown is shared by both paths; the window, the trace window and the lock go before
    // SDL_Quit.
    xShowWindowDestroy();
    xTraceCloseWindow();
    xReleaseInstanceLock();
    SDL_Quit();
    return status;
}
