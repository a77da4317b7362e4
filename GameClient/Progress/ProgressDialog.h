// The start-up progress window, "Startup Progress": a title, a status line, a bar, the remaining time, the
// rate and the bytes received, and Cancel. One for the whole program; every call but ProgressCreate does
// nothing while it is not up. The bar shows either bytes of a known total or a time estimate.
#pragma once
#include "XPlat/X/xModule.h"
#include <cstdint>

class xDialog;

enum ProgressNotifyType
{
    eProgressNotifyCancel = 0, // Cancel, closing the window or Escape
    eProgressNotifyDestroyed = 1,
};
using ProgressNotifyProc = void (*)(int type, int zero, void* user);

constexpr int cProgressDialogId = 2001;
enum ProgressItem
{
    eProgressCancel = 2,
    eProgressBar = 1000,
    eProgressTitle = 1001,
    eProgressStatus = 1002,
    eProgressRemaining = 1003,
    eProgressRate = 1004,
    eProgressBytes = 1005,
};

xWindow ProgressCreate(xWindow hwndParent, ProgressNotifyProc pNotifyProc, void* user);
void ProgressDestroy();
void ProgressSetTitle(const char* text);
void ProgressSetStatus(const char* text);
void ProgressEnableCancel();
void ProgressDisableCancel();
void ProgressStartTimeEstimate(int32_t nSeconds);
void ProgressStopTimeEstimate();
void ProgressResetBytes();
void ProgressStartBytes(int32_t nTotalBytes);
void ProgressAddBytes(int32_t nBytesReceived);
void ProgressDone();

// The dialog while it is up (tests press its buttons and read its items), else nullptr.
xDialog* ProgressGetDialog();
// The bar's position and range.
void ProgressGetBar(int* position, int* range);

// "999", "1.00K", "10.0K", "142K", "1.50M"...; the buffer holds at least 6 characters.
void FormatBytes(char* buffer, int nBufferLen, int32_t nBytes);
// "0 seconds", "1 second", "2 minutes", "1 hour"...; the buffer holds at least 11 characters.
void FormatTime(char* buffer, int nBufferLen, int32_t nSeconds);
