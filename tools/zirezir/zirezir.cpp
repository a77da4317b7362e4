// zirezir: our game host. Runs game rooms, the game list and computer players on an IRC server until
// SIGINT or SIGTERM. See --help.
#include "HostLog.h"
#include "HostOptions.h"
#include "HostProgram.h"
#include "ToolOptions.h"
#include <csignal>
#include <cstdio>

namespace
{
// Only the signal handler sets this, and volatile sig_atomic_t is the type a handler may write and
// the main loop may read.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    // A non-negative answer means a standard option was handled, and that answer is the exit code.
    if (int answer = ToolAnswerStandardOption(argc, argv, "zirezir", HostOptions::Help()); answer >= 0)
        return answer;
    HostOptions options;
    std::string error;
    if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), error))
        return ToolUsageError("zirezir", HostOptions::Help(), error.c_str());
    if (options.help)
    {
        std::fputs(HostOptions::Help(), stdout);
        return 0;
    }
    HostLog log;
    if (!log.Open(options.logFile))
    {
        std::fprintf(stderr, "zirezir: cannot open the log %s\n", options.logFile.c_str());
        // Exit code 2 is for a log that cannot be opened, and 1 is for a host that fails to start.
        return 2;
    }
    log.SetLogChat(options.logChat);
    // With SIGPIPE ignored, a write to a closed connection fails with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    HostProgram host(options, log);
    if (!host.Start(error))
    {
        log.Line("ERROR: " + error);
        std::fprintf(stderr, "zirezir: %s\n", error.c_str());
        return 1;
    }
    // The flag is checked between Steps, so a signal takes effect after the current Step returns,
    // and then Stop runs.
    while (!g_stop)
        host.Step();
    host.Stop();
    return 0;
}
