// Assertions and reports. A failed check writes its report and asks whether to continue; the program
// goes on after the check. Use xAssert for internal contracts; data from peers, servers or files is
// reported with an "ERROR: " or "Attention: " trace line instead.
#pragma once
#include "XPlat/X/xTrace.h"

// Returns 0 to continue, 1 when the user asked to break into the debugger.
int xAssertFailed(const char* text, const char* file, long line);
void xDebugBreak();

#define xAssert(expr)                                                                                  \
    ((expr) ? (void)0 : (xAssertFailed(#expr " is NOT TRUE", __FILE__, __LINE__) ? xDebugBreak() : (void)0))

// Evaluates to the check's value, so a failed check can refuse the unsafe step: if (!xVerify(p)) return;
#define xVerify(expr)                                                                                  \
    ((expr) ? true : ((xAssertFailed(#expr " is NOT TRUE", __FILE__, __LINE__) ? xDebugBreak() : (void)0), false))

// Reports a formatted text as an assertion at the position last given by xSetReportPosition.
void xReport(const char* format, ...) X_PRINTF(1, 2);
void xSetReportPosition(const char* file, long line);
#define xReportHere(...) (xSetReportPosition(__FILE__, __LINE__), xReport(__VA_ARGS__))

// Counts assertion failures (tests check that a step was or was not reported).
long xAssertFailureCount();
