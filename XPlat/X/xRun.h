// The run of the application object and the final error report.
#pragma once
#include <cstddef>
#include <cstdint>

// Maps a raised code onto its message number (12001 -> 1, 12003/12006 -> 3, ..., 30000-30012 -> 19).
int16_t xMapErrorCode(int16_t code);

// Text (the message used as a format with the detail text as its argument, or "Unknown exception.") and
// title ("%s - Error %d") of the final report for a positive code.
void xComposeFinalReport(int16_t code, char* text, size_t textSize, char* title, size_t titleSize);

// One run: reserve, tracking (with a simulated failure at allocation failureTarget, 0 for none), the
// application object (made by create), the loop until a code, deletion and the end report. Returns the code.
class xApplication;
using xApplicationMaker = xApplication* (*)();
int16_t xRun(long failureTarget, xApplicationMaker create = nullptr);

// The final report for the code a run ended with (beeps and shows the box); quit requests end silently.
// Returns the process exit status.
int xFinalReport(int16_t code);

// The whole program after the start-up checks: runs, and with repeated failure simulation runs again
// with the next allocation count while the code is positive.
int xRunProgram(long failureTarget, bool repeatFailureSimulation);
