// The run loop, its reserve and tracking, and the final error report.
#include "XPlat/X/xRun.h"
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xStringList.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>

namespace
{
constexpr size_t cReserveBytes = 4000000;
constexpr long cMaxTrackedObjects = 10000;
// The longest sleep of an idle loop: work that nothing announces (a frame of the platform's own, sound
// kept ahead by a quarter of a second) still gets its turn.
constexpr int cMaxIdleWaitMs = 100;

// Until the application's next timer falls due (a time has come once it is passed), at most the cap.
int IdleWaitMs(xApplication* app)
{
    uint32_t due = 0;
    if (!app->GetNextDueTime(due))
        return cMaxIdleWaitMs;
    int32_t left = static_cast<int32_t>(due - xTickCount()) + 1;
    return left < 0 ? 0 : left > cMaxIdleWaitMs ? cMaxIdleWaitMs : left;
}
} // namespace

int16_t xMapErrorCode(int16_t code)
{
    if (code == 12001)
        return 1;
    if (code == 12003 || code == 12006)
        return 3;
    if (code == 12004)
        return 4;
    if (code == 12005)
        return 5;
    if (code == 12002 || (code >= 12007 && code <= 12011))
        return 7;
    if ((code >= 15000 && code <= 15008) || (code >= 30000 && code <= 30012))
        return 19;
    return code;
}

void xComposeFinalReport(int16_t code, char* text, size_t textSize, char* title, size_t titleSize)
{
    char message[256];
    if (code <= 0 || xStringListRead(cMessageTableList, code, message, sizeof message) == 0)
        std::snprintf(message, sizeof message, "%s", "Unknown exception.");
        // The message is our own table's text; the detail (from outside) is only ever its argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(text, textSize, message, xGetExceptionDetail());
#pragma GCC diagnostic pop
    char name[256];
    if (xStringListRead(cProductNameList, 1, name, sizeof name) == 0)
        std::snprintf(name, sizeof name, "%s", xGetModulePath());
    std::snprintf(title, titleSize, "%s - Error %d", name, code);
}

int16_t xRun(long failureTarget, xApplicationMaker create)
{
    xSetExceptionDetail(nullptr);
    xSetApplication(nullptr);
    xModuleGet().inBreakHandler = false;
    xModuleGet().breakRequested = false;
    xSetErrorCode(0);

    void* reserve = nullptr;
    int16_t code = xProtected([&] {
        reserve = xMemAllocDirect(cReserveBytes);
        if (!reserve)
            xThrow(1);
        xMemStartTracking(cMaxTrackedObjects, failureTarget);
        xSetApplication(create ? create() : xCreateApplication());
        xSetErrorCode(0);
    });
    xMemFreeDirect(reserve);
    if (code == 0 && !xGetApplication())
        code = 7;
    xSetErrorCode(code);

    while (xGetErrorCode() == 0)
    {
        int16_t received = xProtected([] {
            xApplication* app = xGetApplication();
            app->Start();
            while (xGetErrorCode() == 0)
            {
                bool pumped = PumpOneMessage();
                app->Idle();
                // Nothing to do: sleep on the platform's descriptors until the next work falls due.
                if (!pumped && xGetErrorCode() == 0 && !app->HasPendingWork())
                    xLoopIdleWait(IdleWaitMs(app));
            }
        });
        if (received == cRestartCode)
        {
            xGetApplication()->Reset();
            xSetErrorCode(0);
        }
        else if (received != 0)
            xSetErrorCode(received);
    }

    code = xGetErrorCode();
    delete xGetApplication();
    xSetApplication(nullptr);
    xMemPeak();
    xSetErrorCode(code);
    return code;
}

int xFinalReport(int16_t code)
{
    if (code <= 0)
        return 0;
    code = xMapErrorCode(code);
    char text[MESSAGE_STRING_SIZE];
    char title[300];
    xComposeFinalReport(code, text, sizeof text, title, sizeof title);
    if (xTraceWindowExists())
    {
        xTrace("%s", title);
        xTrace("%s", text);
    }
    std::fprintf(stderr, "\a");
    xMessageBox(text, title, xMB_OK | xMB_ICONERROR | xMB_TOPMOST | xMB_TASKMODAL);
    return 0;
}

int xRunProgram(long failureTarget, bool repeatFailureSimulation)
{
    xModuleGet().repeatFailureSimulation = repeatFailureSimulation;
    for (;;)
    {
        int16_t code = xRun(failureTarget);
        if (code <= 0)
            return 0;
        if (xModuleGet().repeatFailureSimulation && failureTarget > 0)
        {
            ++failureTarget;
            continue;
        }
        return xFinalReport(code);
    }
}
