// A crash of the built program leaves its last words in the trace log: the line naming the signal and the
// backtrace's frames, and the program still ends as the signal ends it.
#include "ProgramRun.h"
#include "XPlat/Linux/xCrashReport.h"
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(CrashReport, EachCrashSignalWritesItsLineAndFramesToTheTraceLog)
{
    // The sanitizers' own handlers for these signals stand aside, so that the program ends by the signal
    // itself (with them the report is written just the same; the sanitizer then ends the program).
    const std::string env = "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:"
                            "detect_leaks=0";
    struct Case
    {
        const char* name;
        int signal;
    };
    const Case cases[] = {{"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGFPE", SIGFPE}, {"SIGABRT", SIGABRT}};
    for (const Case& c : cases)
    {
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quor_crash_" + std::to_string(getpid()) + "_" + c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ProgramOutcome o = RunProgram(QUORUMATIC_PATH, "--program-dir " + folder.string(),
                                      env + " QUOR_TEST_CRASH=" + c.name);
        EXPECT_EQ(o.signal, c.signal) << c.name << " status " << o.status << "\n" << o.err;
        std::ifstream in(folder / "WinLog.log");
        std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string line = std::string("ERROR: Quorumatic stopped: ") + c.name + "\n";
        size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << log;
        // The line has the trace log's time prefix; a frame as backtrace writes it follows.
        EXPECT_EQ(log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1, at - 8)
            << c.name << "\n"
            << log;
        std::string frames = log.substr(at + line.size());
        EXPECT_NE(frames.find("Quorumatic"), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(frames.find("[0x"), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(o.err.find(line), std::string::npos) << c.name << "\n" << o.err;
        std::filesystem::remove_all(folder);
    }
}

TEST(CrashReport, WithTheSanitizersHandlerTheReportComesFirstAndTheSanitizerStillSpeaks)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quor_crash_asan_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ProgramOutcome o = RunProgram(QUORUMATIC_PATH, "--program-dir " + folder.string(),
                                  "ASAN_OPTIONS=detect_leaks=0 QUOR_TEST_CRASH=SIGSEGV");
    EXPECT_TRUE(o.signal != 0 || o.status != 0);
    std::ifstream in(folder / "WinLog.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("ERROR: Quorumatic stopped: SIGSEGV\n"), std::string::npos) << log;
    std::filesystem::remove_all(folder);
}

namespace
{
int sFaultPipe = -1;

// The handler a sanitizer would have: it writes down what the fault's details say and ends the child.
void RecordFault(int, siginfo_t* info, void*)
{
    const long seen[2] = {info->si_code, reinterpret_cast<long>(info->si_addr)};
    (void)!write(sFaultPipe, seen, sizeof seen);
    _exit(0);
}
} // namespace

// After the report, a fault of the processor reaches the handler that was there before with its own
// details (the kind of fault and the address), as a sanitizer needs them, not those of a signal sent again.
TEST(CrashReport, TheHandlerBeforeGetsTheFaultsOwnDetails)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        sFaultPipe = fds[1];
        alarm(10); // a child that hangs ends all the same
        struct sigaction before
        {
        };
        before.sa_sigaction = RecordFault;
        before.sa_flags = SA_SIGINFO;
        sigemptyset(&before.sa_mask);
        sigaction(SIGSEGV, &before, nullptr);
        xCrashReportInstall(nullptr);
        *reinterpret_cast<volatile int*>(0x10) = 1;
        _exit(3);
    }
    close(fds[1]);
    long seen[2] = {0, 0};
    const ssize_t n = read(fds[0], seen, sizeof seen);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof seen)) << "status " << status;
    EXPECT_EQ(seen[0], SEGV_MAPERR);
    EXPECT_EQ(seen[1], 0x10);
}
