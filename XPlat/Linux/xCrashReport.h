// Last words on a crash: on SIGSEGV, SIGBUS, SIGFPE or SIGABRT the trace log gets "ERROR: Quorumatic
// stopped: <signal>" and a short backtrace (also on standard error) before the program ends as that signal
// ends it; whatever handled the signal before (the default action, a sanitizer) still runs after.
#pragma once

// Opens the log for appending now (a handler may not open files) and installs the handlers. The log keeps
// its place for the whole run; logPath null or empty writes to standard error only.
void xCrashReportInstall(const char* logPath);
// Puts back the handlers found at installation and closes the log.
void xCrashReportRemove();
// For the tests: with QUOR_TEST_CRASH naming one of the four signals (SIGSEGV...), raises it now.
void xCrashTestIfAsked();
