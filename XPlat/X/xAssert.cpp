// Assertion failure handling: trace line, the "Continue anyway?" box and the abort/retry/ignore choice.
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSourceName.h"
#include <cstdio>
#include <cstdlib>

namespace
{
// Pointer is stored as given, not copied; xReport reads it later, so it must outlive the report.
const char* sReportFile = nullptr;
long sReportLine = 0;
long sFailures = 0;
// True while the dialog is up, so a check failing inside it does not open another box.
bool sInAssertion = false;
} // namespace

int xAssertFailed(const char* text, const char* file, long line)
{
    ++sFailures;
    // A null text is printed as an empty one.
    if (!text)
        text = "";
    file = xSourceName(file);
    xTrace("Assertion Failed!  line %ld in %s\n  (%s)", line, file, text);
    if (sInAssertion)
        return 0; // a check failing inside the dialog itself continues quietly
    sInAssertion = true;
    xModuleGet().inAssertion = true;
    char caption[128];
    // %.79s caps the program name, so the caption fits within its 128 bytes.
    std::snprintf(caption, sizeof caption, "Assertion Failed in %.79s!", xProgramName(xGetModulePath()));
    char body[MESSAGE_STRING_SIZE];
    std::snprintf(body, sizeof body, "%s\nat line %ld in %s\nContinue anyway?", text, line, file);
    int answer = xMessageBox(body, caption, xMB_YESNO | xMB_ICONERROR | xMB_SYSTEMMODAL);
    int result = 0;
    // Only No leads to the second box; Yes returns 0 and the program continues.
    if (answer == xIDNO)
    {
        int choice = xMessageBox("ABORT - Shut down application\nRETRY - try to throw an exception\nIGNORE - "
                                 "break into a debugger if present",
                                 caption, xMB_ABORTRETRYIGNORE | xMB_ICONERROR | xMB_SYSTEMMODAL);
        // Flags are cleared before acting, because Abort exits and Retry throws, and neither
        // reaches the end.
        sInAssertion = false;
        xModuleGet().inAssertion = false;
        if (choice == xIDABORT)
            std::_Exit(1);
        if (choice == xIDRETRY)
            xThrow(8);
        // Returning 1 makes xAssert and xVerify call xDebugBreak.
        if (choice == xIDIGNORE)
            result = 1;
    }
    sInAssertion = false;
    xModuleGet().inAssertion = false;
    return result;
}

void xDebugBreak()
{
    // No debugger break on a release desktop: continue after the check.
}

void xSetReportPosition(const char* file, long line)
{
    sReportFile = file;
    sReportLine = line;
}

void xReport(const char* format, ...)
{
    char text[MESSAGE_STRING_SIZE];
    va_list args;
    va_start(args, format);
    xFormatText(text, sizeof text, format, args);
    va_end(args);
    // With no position set, the report names "unknown file".
    if (xAssertFailed(text, sReportFile ? sReportFile : "unknown file", sReportLine))
        xDebugBreak();
}

long xAssertFailureCount() { return sFailures; }
