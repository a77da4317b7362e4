// Trace line output: filters, the "%3d.%.3d %s" prefix and the sinks.
#include "XPlat/X/xTrace.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include <cstdio>
#include <cstring>

namespace
{
// Shared by the header's setters and WriteLine.
xTraceSettings sSettings;
bool sWindowExists = false;
// The time origin is taken from the first line that passes the filters.
bool sStarted = false;
// False until the log has been opened once, so the first write truncates it and later ones append.
bool sFileCreated = false;
uint32_t sStart = 0;
char sLogPath[4096] = "WinLog.log";
xTraceCapture sCapture = nullptr;
void* sCaptureContext = nullptr;
// Keeps the over-long-line report from reporting again through its own output.
int sReentry = 0;
// Empty means no masking.
char sSecret[600] = "";

// Replaces each occurrence of the secret in text with the mask (the line may be cut at its buffer).
void MaskSecret(char* text, size_t size)
{
    size_t secretLen = std::strlen(sSecret);
    if (secretLen == 0)
        return;
    static const char cMask[] = "********";
    char out[MESSAGE_STRING_SIZE];
    size_t o = 0;
    // Built in a local buffer and stops one byte short, leaving room for the NUL.
    for (const char* p = text; *p && o + 1 < sizeof out;)
    {
        if (std::strncmp(p, sSecret, secretLen) == 0)
        {
            // "login pw1 ok" with secret "pw1" becomes "login ******** ok"; the mask can be longer
            // than the secret, so the line may be cut.
            for (const char* m = cMask; *m && o + 1 < sizeof out; ++m)
                out[o++] = *m;
            p += secretLen;
        }
        else
            out[o++] = *p++;
    }
    out[o] = '\0';
    std::snprintf(text, size, "%s", out);
}

void WriteLine(const char* text)
{
    if (!sWindowExists)
        return;
    // With include on, only lines containing includeText pass; an empty includeText matches every
    // line.
    if (sSettings.include && !std::strstr(text, sSettings.includeText))
        return;
    if (sSettings.exclude && sSettings.excludeText[0] && std::strstr(text, sSettings.excludeText))
        return;
    uint32_t now = xTickCount();
    if (!sStarted)
    {
        sStarted = true;
        sStart = now;
    }
    // Unsigned subtraction stays right across one wraparound of the tick count.
    uint32_t elapsed = now - sStart;
    // Room for the time prefix plus a full message.
    char line[MESSAGE_STRING_SIZE + 16];
    // 12345 ms elapsed prints " 12.345"; 5007 ms prints "  5.007".
    std::snprintf(line, sizeof line, "%3d.%.3d %s", static_cast<int>(elapsed / 1000),
                  static_cast<int>(elapsed % 1000), text);
    if (sSettings.debugOutput)
        std::fprintf(stderr, "%s\n", line);
    if (sSettings.file)
    {
        // Opened and closed for each line, so every line has been written out when the call
        // returns.
        FILE* f = std::fopen(sLogPath, sFileCreated ? "a" : "w");
        if (f)
        {
            sFileCreated = true;
            std::fprintf(f, "%s\n", line);
            std::fclose(f);
        }
    }
    // The capture receives the prefixed line without a newline.
    if (sCapture)
        sCapture(line, sCaptureContext);
}
} // namespace

void xTraceV(const char* format, va_list args)
{
    if (!format)
    {
        xAssertFailed("format is NOT TRUE", __FILE__, __LINE__);
        return;
    }
    // Without the trace window nothing is written anywhere: skip the formatting too.
    if (!sWindowExists)
        return;
    char text[MESSAGE_STRING_SIZE];
    // count is the length the whole text needed, which can be larger than the buffer.
    int count = std::vsnprintf(text, sizeof text, format, args);
    MaskSecret(text, sizeof text);
    // An over-long line is cut at 1023 characters; the report comes after, never an overrun.
    WriteLine(text);
    // Reported once, after the cut line was written, and never from inside the report itself.
    if (count >= static_cast<int>(MESSAGE_STRING_SIZE) && sReentry == 0)
    {
        ++sReentry;
        xAssertFailed("count < MESSAGE_STRING_SIZE is NOT TRUE", __FILE__, __LINE__);
        --sReentry;
    }
}

void xFormatText(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0)
        return;
    // Emptied first, so a null format leaves "".
    buffer[0] = '\0';
    if (format)
        std::vsnprintf(buffer, size, format, args);
}

void xTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    xTraceV(format, args);
    va_end(args);
}

xTraceSettings& xTraceGetSettings() { return sSettings; }
bool xTraceVerbose() { return sWindowExists && sSettings.verbose; }

void xTraceSetWindowExists(bool exists)
{
    sWindowExists = exists;
    // With the window closed, the next line written after it reopens truncates the log again.
    if (!exists)
        sFileCreated = false;
}
bool xTraceWindowExists() { return sWindowExists; }

void xTraceSetLogPath(const char* path)
{
    std::snprintf(sLogPath, sizeof sLogPath, "%s", path ? path : "WinLog.log");
    // A new path starts a fresh log at its first line.
    sFileCreated = false;
}
const char* xTraceGetLogPath() { return sLogPath; }

void xTraceResetStart() { sStarted = false; }

// Gives 0 before any line has passed, otherwise the same elapsed time that WriteLine prints.
uint32_t xTraceElapsedMs() { return sStarted ? xTickCount() - sStart : 0; }

void xTraceSetCapture(xTraceCapture capture, void* context)
{
    sCapture = capture;
    sCaptureContext = context;
}

void xTraceSetSecret(const char* secret)
{
    // Copied with a limit of 599 characters; an empty or null secret turns masking off.
    std::snprintf(sSecret, sizeof sSecret, "%s", secret ? secret : "");
}
