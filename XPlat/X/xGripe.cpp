// Gripes and the formatted boxes on top of the platform's message box.
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xAssert.h"
#include <cstdio>

void xGripe(xWindow, const char* text, const char* title)
{
    // Nothing is shown when xVerify rejects the text or the title.
    if (!xVerify(text) || !xVerify(title))
        return;
    xMessageBox(text, title, xMB_OK | xMB_ICONERROR);
}

int xGripeOkCancel(xWindow, const char* text, const char* title)
{
    if (!xVerify(text) || !xVerify(title))
        return 0;
    // Only OK gives 1; Cancel or any other answer gives 0.
    return xMessageBox(text, title, xMB_OKCANCEL | xMB_ICONERROR) == xIDOK ? 1 : 0;
}

void xErrorBox(const char* caption, const char* format, ...)
{
    char text[MESSAGE_STRING_SIZE];
    va_list args;
    va_start(args, format);
    // The text is formatted into a fixed stack buffer of MESSAGE_STRING_SIZE bytes; a null caption
    // is shown as an empty one.
    xFormatText(text, sizeof text, format, args);
    va_end(args);
    xMessageBox(text, caption ? caption : "", xMB_OK | xMB_ICONERROR | xMB_TOPMOST | xMB_TASKMODAL);
}

int xQuestionBox(const char* caption, const char* format, ...)
{
    char text[MESSAGE_STRING_SIZE];
    va_list args;
    va_start(args, format);
    xFormatText(text, sizeof text, format, args);
    va_end(args);
    return xMessageBox(text, caption ? caption : "",
                       xMB_YESNOCANCEL | xMB_ICONQUESTION | xMB_TOPMOST | xMB_TASKMODAL);
}

// Takes a va_list so both timed variants share one body; each caller keeps its own va_start and
// va_end around the call.
static int TimedBox(uint32_t ms, uint32_t icon, const char* caption, const char* format, va_list args)
{
    char text[MESSAGE_STRING_SIZE];
    xFormatText(text, sizeof text, format, args);
    // The box has no Cancel button. Per xMessageBox, an ms above 0 ends it with xIDTIMEOUT, and 0
    // waits for the user.
    return xMessageBox(text, caption ? caption : "", xMB_OK | icon | xMB_TOPMOST, ms);
}

int xTimedBox(uint32_t milliseconds, const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = TimedBox(milliseconds, xMB_ICONINFORMATION, caption, format, args);
    va_end(args);
    return answer;
}

int xTimedWarningBox(uint32_t milliseconds, const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = TimedBox(milliseconds, xMB_ICONWARNING, caption, format, args);
    va_end(args);
    return answer;
}
