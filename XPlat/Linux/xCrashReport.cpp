// The crash handler: only async-signal-safe calls (write, backtrace on a preloaded unwinder, sigaction,
// raise) once a signal has arrived.
#include "XPlat/Linux/xCrashReport.h"
#include "XPlat/X/xTrace.h"
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
struct Watched
{
    int signal;
    const char* name;
};
constexpr Watched cWatched[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}};
constexpr int cCount = static_cast<int>(sizeof cWatched / sizeof cWatched[0]);
// Enough frames to show where it happened; the report is short.
constexpr int cMaxFrames = 24;

int sLog = -1;
bool sInstalled = false;
struct sigaction sPrevious[cCount];
volatile std::sig_atomic_t sReporting = 0;
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char sAltStack[128 * 1024];

void Put(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        ssize_t n = write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// The trace log's prefix, "%3d.%.3d ", without formatting functions.
void PutPrefix(int fd, uint32_t elapsedMs)
{
    char text[24];
    char* end = text + sizeof text - 1;
    *end = '\0';
    char* p = end;
    *--p = ' ';
    uint32_t ms = elapsedMs % 1000;
    for (int i = 0; i < 3; ++i, ms /= 10)
        *--p = static_cast<char>('0' + ms % 10);
    *--p = '.';
    uint32_t seconds = elapsedMs / 1000;
    do
    {
        *--p = static_cast<char>('0' + seconds % 10);
        seconds /= 10;
    } while (seconds > 0 && p > text + 1);
    while (end - p < 8)
        *--p = ' ';
    Put(fd, p);
}

void Report(int fd, const char* name, void* const* frames, int count)
{
    if (fd < 0)
        return;
    PutPrefix(fd, xTraceElapsedMs());
    Put(fd, "ERROR: Quorumatic stopped: ");
    Put(fd, name);
    Put(fd, "\n");
    backtrace_symbols_fd(frames, count, fd);
}

void OnCrash(int signal, siginfo_t* info, void*)
{
    int index = 0;
    while (index < cCount - 1 && cWatched[index].signal != signal)
        ++index;
    if (!sReporting)
    {
        sReporting = 1;
        void* frames[cMaxFrames];
        int count = backtrace(frames, cMaxFrames);
        Report(sLog, cWatched[index].name, frames, count);
        Report(STDERR_FILENO, cWatched[index].name, frames, count);
    }
    // What handled the signal before takes it once this handler returns: the default action ends the
    // program with the signal, a sanitizer writes its own report. A fault of the processor comes again as
    // its instruction runs again, with its own details (the kind of fault, the address); a signal that was
    // sent is sent again.
    sigaction(signal, &sPrevious[index], nullptr);
    if (info->si_code <= 0)
        raise(signal);
}
} // namespace

void xCrashReportInstall(const char* logPath)
{
    xCrashReportRemove();
    if (logPath && *logPath)
        sLog = open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // The first backtrace loads the unwinder (which allocates): never inside the handler.
    void* frame[1];
    backtrace(frame, 1);
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE))
    {
        stack_t own{};
        own.ss_sp = sAltStack;
        own.ss_size = sizeof sAltStack;
        sigaltstack(&own, nullptr);
    }
    struct sigaction action
    {
    };
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_ONSTACK | SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < cCount; ++i)
        sigaction(cWatched[i].signal, &action, &sPrevious[i]);
    sReporting = 0;
    sInstalled = true;
}

void xCrashReportRemove()
{
    if (sInstalled)
        for (int i = 0; i < cCount; ++i)
            sigaction(cWatched[i].signal, &sPrevious[i], nullptr);
    sInstalled = false;
    if (sLog >= 0)
        close(sLog);
    sLog = -1;
}

void xCrashTestIfAsked()
{
    const char* name = std::getenv("QUOR_TEST_CRASH");
    if (!name)
        return;
    for (const Watched& w : cWatched)
        if (std::strcmp(name, w.name) == 0)
            raise(w.signal);
}
