// The trace log front end: formats a line, filters it, prefixes the elapsed time and writes it
// to the log file, the debugger output (stderr here) and any capture hook.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define X_PRINTF(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))

constexpr size_t MESSAGE_STRING_SIZE = 1024;

struct xTraceSettings
{
    int stayOnTop = 0;
    int verbose = 0;
    int file = 1;
    int debugOutput = 0;
    int mono = 0;
    int include = 0;
    int exclude = 0;
    char includeText[256] = "";
    char excludeText[256] = "";
    char fileName[260] = "WinLog.log";
    int posX = 0;
    int posY = 0;
};

void xTrace(const char* format, ...) X_PRINTF(1, 2);
void xTraceV(const char* format, va_list args);

// Bounded formatting into a fixed buffer (always NUL-terminated; a null format gives an empty text).
void xFormatText(char* buffer, size_t size, const char* format, va_list args);

xTraceSettings& xTraceGetSettings();
bool xTraceVerbose();

// The trace controller marks whether its window exists; without it every line is discarded.
void xTraceSetWindowExists(bool exists);
bool xTraceWindowExists();

// Full path of the log file (the controller places a bare file name in the program folder).
void xTraceSetLogPath(const char* path);
const char* xTraceGetLogPath();

// Every later line shows "********" in place of this text (a password as it is sent); nullptr forgets it.
void xTraceSetSecret(const char* secret);

// Forgets the start time, so the next line that passes is at 0.000.
void xTraceResetStart();
// Milliseconds since the first line (0 before it): the prefix of a line written now. Safe in a signal
// handler.
uint32_t xTraceElapsedMs();

// Receives every written line (with prefix, without the newline); tests capture the log through it.
using xTraceCapture = void (*)(const char* line, void* context);
void xTraceSetCapture(xTraceCapture capture, void* context);
