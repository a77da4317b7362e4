// The start-up progress dialog as the game client drives it: title, status text, bar, Cancel button and
// remaining time. The dialog tells its owner through a notification function when the user cancels it and
// when it has closed.
#pragma once
#include "XPlat/X/xMemory.h"

enum ProgressNotice
{
    eProgressCanceled,
    eProgressClosed,
};
using ProgressNotify = void (*)(ProgressNotice notice, void* context);

class ClientProgress : public xObject
{
public:
    virtual ~ClientProgress() = default;
    virtual void SetTitle(const char* text) = 0;
    virtual void SetText(const char* text) = 0;
    virtual void ResetBar() = 0;
    virtual void EnableCancel(bool enable) = 0;
    virtual void SetSecondsRemaining(int seconds) = 0;
    // Closes the window; the dialog reports eProgressClosed once it is gone.
    virtual void Close() = 0;
};
