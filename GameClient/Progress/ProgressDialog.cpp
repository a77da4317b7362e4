// The start-up progress window over one modeless dialog, its bar modes and its texts.
#include "GameClient/Progress/ProgressDialog.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xDialog.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>

namespace
{
// Timer id and period for the time-estimate mode, in which the bar moves one step per second.
constexpr int cEstimateTimer = 1;
constexpr uint32_t cEstimateTickMs = 1000;
// The rate, remaining and byte texts change at most once per this many milliseconds.
constexpr uint32_t cTextRefreshMs = 1000;
constexpr int cTextSize = 64;

// The sample texts only shape the layout; OnInit clears every one of them.
const xControlSpec cControls[] = {
    {eProgressTitle, eCtlText, 12, 8, 336, 18, "Contacting Dispatch Server", 0},
    {eProgressStatus, eCtlText, 12, 30, 336, 18, "Downloading dispatch information...", 0},
    {eProgressBar, eCtlProgress, 12, 54, 336, 16, "", 0},
    {eProgressRemaining, eCtlText, 12, 78, 160, 18, "1 minute remaining", 0},
    {eProgressRate, eCtlText, 200, 78, 148, 18, "12.3K bytes/sec.", 0},
    {eProgressBytes, eCtlText, 12, 98, 336, 18, "16.3K of 142K bytes received", 0},
    {eProgressCancel, eCtlButton, 140, 124, 80, 22, "Cancel", 0},
};

class ProgressWindow : public xDialog
{
public:
    ProgressWindow()
        : xDialog("Startup Progress", 360, 170, cControls,
                  static_cast<int>(sizeof cControls / sizeof cControls[0]))
    {
    }

protected:
    bool OnInit() override;
    void OnCommand(int id) override;
    void OnTimer(int id) override;
    void OnClose() override;
};

// All state of the single progress window; ProgressCreate resets it as a whole.
struct ProgressState
{
    ProgressWindow* window = nullptr;
    ProgressNotifyProc s_pNotifyProc = nullptr;
    void* user = nullptr;
    // Time-estimate mode: the seconds planned and the one-second ticks counted so far.
    int32_t estimateLength = 0;
    int32_t estimateCount = 0;
    // Bytes mode: the expected total and the running sum passed to ProgressAddBytes.
    int32_t total = 0;
    int64_t received = 0;
    // Tick counts of the last ProgressAddBytes call and of the last text refresh.
    uint32_t lastCall = 0;
    uint32_t lastText = 0;
    int64_t rate = 0;
    // A copy of the bar, kept even without a window so that ProgressGetBar can read it.
    int barPosition = 0;
    int barRange = 100;
};
ProgressState sProgress;

void SetBar(int position, int range)
{
    sProgress.barPosition = position;
    sProgress.barRange = range;
    if (sProgress.window)
        sProgress.window->SetProgress(eProgressBar, position, range);
}

void SetText(int id, const char* text)
{
    if (sProgress.window)
        sProgress.window->SetItemText(id, text ? text : "");
}

void Notify(int type)
{
    if (sProgress.s_pNotifyProc)
        sProgress.s_pNotifyProc(type, 0, sProgress.user);
}

void FormatReceived(char* buffer, int size)
{
    char got[16];
    char total[16];
    FormatBytes(got, sizeof got,
                static_cast<int32_t>(sProgress.received > INT32_MAX ? INT32_MAX : sProgress.received));
    FormatBytes(total, sizeof total, sProgress.total);
    std::snprintf(buffer, static_cast<size_t>(size), "%s of %s bytes received", got, total);
}

bool ProgressWindow::OnInit()
{
    SetItemText(eProgressTitle, "");
    SetItemText(eProgressStatus, "");
    SetProgress(eProgressBar, 0, 100);
    SetItemText(eProgressRemaining, "");
    SetItemText(eProgressRate, "");
    SetItemText(eProgressBytes, "");
    return true;
}

// The handlers only tell the owner; whatever the owner does next happens in its own event handling.
void ProgressWindow::OnCommand(int id)
{
    if (id == eProgressCancel || id == xIDCANCEL)
        Notify(eProgressNotifyCancel);
}

void ProgressWindow::OnClose() { Notify(eProgressNotifyCancel); }

void ProgressWindow::OnTimer(int id)
{
    if (id != cEstimateTimer)
        return;
    // Example with 3 seconds: ticks 1 and 2 show 1/3 and 2/3, and tick 3 stops the estimate, which
    // fills the bar and kills the timer.
    ++sProgress.estimateCount;
    if (sProgress.estimateCount < sProgress.estimateLength)
        SetBar(sProgress.estimateCount, sProgress.estimateLength);
    else
        ProgressStopTimeEstimate();
}
} // namespace

xWindow ProgressCreate(xWindow hwndParent, ProgressNotifyProc pNotifyProc, void* user)
{
    xAssert(hwndParent);
    xAssert(pNotifyProc);
    // The old window is destroyed before the reset, so its owner's proc still receives the
    // destroyed notice.
    if (sProgress.window)
        ProgressDestroy();
    sProgress = ProgressState{};
    sProgress.s_pNotifyProc = pNotifyProc;
    sProgress.user = user;
    // Stored before creation. If creation fails, the pointer is cleared, the window is deleted, 0
    // is returned and no notice is sent.
    ProgressWindow* window = xNew ProgressWindow();
    sProgress.window = window;
    if (!window->CreateModeless())
    {
        xTrace("ERROR: Progress Dialog failed on create.");
        sProgress.window = nullptr;
        delete window;
        return 0;
    }
    return window->Window();
}

void ProgressDestroy()
{
    xAssert(sProgress.s_pNotifyProc);
    ProgressWindow* window = sProgress.window;
    if (!window)
        return;
    // The pointer is cleared first. Calls made during teardown or from the notice then find no
    // window, and a ProgressCreate from the notice does not destroy anything again.
    sProgress.window = nullptr;
    window->Destroy();
    delete window;
    Notify(eProgressNotifyDestroyed);
}

void ProgressSetTitle(const char* text) { SetText(eProgressTitle, text); }
void ProgressSetStatus(const char* text) { SetText(eProgressStatus, text); }

void ProgressEnableCancel()
{
    if (sProgress.window)
        sProgress.window->EnableItem(eProgressCancel, true);
}

void ProgressDisableCancel()
{
    if (sProgress.window)
        sProgress.window->EnableItem(eProgressCancel, false);
}

void ProgressStartTimeEstimate(int32_t nSeconds)
{
    xAssert(nSeconds >= 0);
    if (!sProgress.window || nSeconds < 0)
        return;
    // Zero seconds is accepted: the bar shows 0 of 0 and the first tick stops the estimate.
    sProgress.estimateLength = nSeconds;
    sProgress.estimateCount = 0;
    SetBar(0, nSeconds);
    sProgress.window->SetTimer(cEstimateTimer, cEstimateTickMs);
}

void ProgressStopTimeEstimate()
{
    if (!sProgress.window)
        return;
    // Stopping shows the bar full, whether or not the time ran out.
    SetBar(sProgress.estimateLength, sProgress.estimateLength);
    sProgress.window->KillTimer(cEstimateTimer);
}

void ProgressResetBytes()
{
    if (!sProgress.window)
        return;
    SetBar(0, 100);
    SetText(eProgressRemaining, "");
    SetText(eProgressRate, "");
    SetText(eProgressBytes, "");
}

void ProgressStartBytes(int32_t nTotalBytes)
{
    xAssert(nTotalBytes >= 0);
    if (!sProgress.window || nTotalBytes < 0)
        return;
    SetBar(0, 100);
    sProgress.total = nTotalBytes;
    sProgress.received = 0;
    uint32_t now = xTickCount();
    sProgress.lastCall = now;
    sProgress.rate = 0;
    // Set one refresh period back, so the first ProgressAddBytes updates its texts at once.
    sProgress.lastText = now - cTextRefreshMs;
    SetText(eProgressRemaining, "");
    SetText(eProgressRate, "");
    char text[cTextSize];
    FormatReceived(text, sizeof text);
    SetText(eProgressBytes, text);
}

void ProgressAddBytes(int32_t nBytesReceived)
{
    xAssert(nBytesReceived >= 0);
    if (!sProgress.window || nBytesReceived < 0)
        return;
    sProgress.received += nBytesReceived;
    char bytesText[cTextSize];
    FormatReceived(bytesText, sizeof bytesText);

    uint32_t now = xTickCount();
    // Unsigned subtraction keeps elapsed correct across a wrap of the tick count.
    uint32_t elapsed = now - sProgress.lastCall;
    sProgress.lastCall = now;
    char rateText[cTextSize] = "";
    // The rate of this piece alone, in 64 bits: n * 1000 / elapsed.
    if (elapsed > 0 && elapsed < 0x80000000u)
    {
        // Example: 4000 bytes after 250 ms give 16000, shown as "16.0K bytes/sec.". When elapsed
        // is 0 or at least 0x80000000, the previous rate stays and the rate text stays empty.
        sProgress.rate = static_cast<int64_t>(nBytesReceived) * 1000 / elapsed;
        char rate[16];
        FormatBytes(rate, sizeof rate,
                    static_cast<int32_t>(sProgress.rate > INT32_MAX ? INT32_MAX : sProgress.rate));
        std::snprintf(rateText, sizeof rateText, "%s bytes/sec.", rate);
    }
    char remainingText[cTextSize] = "";
    if (sProgress.received < sProgress.total && sProgress.rate > 0)
    {
        // Whole seconds, truncated: 126000 bytes left at 16000 per second give 7 seconds.
        int64_t seconds = (sProgress.total - sProgress.received) / sProgress.rate;
        char time[24];
        FormatTime(time, sizeof time, static_cast<int32_t>(seconds > INT32_MAX ? INT32_MAX : seconds));
        std::snprintf(remainingText, sizeof remainingText, "%s remaining", time);
    }
    // A total of 0, or more bytes than the total, shows 100, so the division never sees a zero
    // total. Example: 16000 of 142000 gives 11.
    int position = sProgress.received >= sProgress.total
                       ? 100
                       : static_cast<int>(sProgress.received * 100 / sProgress.total);
    SetBar(position, 100);
    // The bar moves on every call but the texts at most once per second, and an empty text leaves
    // the earlier one in place.
    if (now - sProgress.lastText < cTextRefreshMs)
        return;
    sProgress.lastText = now;
    if (remainingText[0])
        SetText(eProgressRemaining, remainingText);
    if (rateText[0])
        SetText(eProgressRate, rateText);
    SetText(eProgressBytes, bytesText);
}

void ProgressDone()
{
    if (!sProgress.window)
        return;
    // Fills the bar and shows the final byte count, however many bytes were received.
    SetBar(100, 100);
    SetText(eProgressRemaining, "Done");
    char text[cTextSize];
    FormatReceived(text, sizeof text);
    SetText(eProgressBytes, text);
}

xDialog* ProgressGetDialog() { return sProgress.window; }

// Reads the stored copy, so it answers after the window is gone as well.
void ProgressGetBar(int* position, int* range)
{
    if (position)
        *position = sProgress.barPosition;
    if (range)
        *range = sProgress.barRange;
}

void FormatBytes(char* buffer, int nBufferLen, int32_t nBytes)
{
    xAssert(nBufferLen >= 6);
    xAssert(nBytes >= 0);
    if (!buffer || nBufferLen <= 0)
        return;
    size_t size = static_cast<size_t>(nBufferLen);
    if (nBytes < 0)
        nBytes = 0;
    // The thresholds are decimal powers of 1000. Example: 16300 is below 100000 and prints
    // "16.3K".
    double k = nBytes / 1000.0;
    double m = nBytes / 1000000.0;
    if (nBytes < 1000)
        std::snprintf(buffer, size, "%d", nBytes);
    else if (nBytes < 10000)
        std::snprintf(buffer, size, "%.2fK", k);
    else if (nBytes < 100000)
        std::snprintf(buffer, size, "%.1fK", k);
    else if (nBytes < 1000000)
        std::snprintf(buffer, size, "%.0fK", k);
    else if (nBytes < 10000000)
        std::snprintf(buffer, size, "%.2fM", m);
    else if (nBytes < 100000000)
        std::snprintf(buffer, size, "%.1fM", m);
    else
        std::snprintf(buffer, size, "%.0fM", m);
}

void FormatTime(char* buffer, int nBufferLen, int32_t nSeconds)
{
    xAssert(nBufferLen >= 11);
    xAssert(nSeconds >= 0);
    if (!buffer || nBufferLen <= 0)
        return;
    size_t size = static_cast<size_t>(nBufferLen);
    // Negative input counts as 0.
    int64_t seconds = nSeconds < 0 ? 0 : nSeconds;
    if (seconds == 0)
        std::snprintf(buffer, size, "0 seconds");
    else if (seconds == 1)
        std::snprintf(buffer, size, "1 second");
    else if (seconds < 60)
        std::snprintf(buffer, size, "%d seconds", static_cast<int>(seconds));
    else
    {
        // Rounded half up, in 64 bits (the largest count would overflow 32).
        int64_t minutes = (seconds + 30) / 60;
        // Example: 89 seconds give (89 + 30) / 60 = 1, "1 minute"; 90 seconds give 2 minutes.
        if (minutes == 1)
            std::snprintf(buffer, size, "1 minute");
        else if (minutes < 60)
            std::snprintf(buffer, size, "%d minutes", static_cast<int>(minutes));
        else
        {
            // Hours round half up from the already rounded minutes: 89 minutes give 1 hour and 90
            // minutes give 2 hours.
            int64_t hours = (minutes + 30) / 60;
            if (hours == 1)
                std::snprintf(buffer, size, "1 hour");
            else
                std::snprintf(buffer, size, "%lld hours", static_cast<long long>(hours));
        }
    }
}
