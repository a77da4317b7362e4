// Message boxes ("gripes"). All block until answered; in non-interactive mode (CI, tests, headless
// video) every box answers its default button at once, or the next queued answer.
#pragma once
#include "XPlat/X/xTrace.h"
#include <cstdint>

// Buttons and icons, numbered as the boxes' callers expect.
enum : uint32_t
{
    xMB_OK = 0x0,
    xMB_OKCANCEL = 0x1,
    xMB_ABORTRETRYIGNORE = 0x2,
    xMB_YESNOCANCEL = 0x3,
    xMB_YESNO = 0x4,
    xMB_ICONERROR = 0x10,
    xMB_ICONQUESTION = 0x20,
    xMB_ICONWARNING = 0x30,
    xMB_ICONINFORMATION = 0x40,
    xMB_DEFBUTTON2 = 0x100,
    xMB_SYSTEMMODAL = 0x1000,
    xMB_TASKMODAL = 0x2000,
    xMB_TOPMOST = 0x40000,
};

// Answers.
enum : int
{
    xIDOK = 1,
    xIDCANCEL = 2,
    xIDABORT = 3,
    xIDRETRY = 4,
    xIDIGNORE = 5,
    xIDYES = 6,
    xIDNO = 7,
    xIDTIMEOUT = -1,
};

using xWindow = uint32_t;

// The platform's box: shows text under caption with the buttons of style; timeoutMs > 0 closes it after
// that time with xIDTIMEOUT. Implemented by the platform half.
int xMessageBox(const char* text, const char* caption, uint32_t style, uint32_t timeoutMs = 0);

void xGripe(xWindow owner, const char* text, const char* title);
int xGripeOkCancel(xWindow owner, const char* text, const char* title);
void xErrorBox(const char* caption, const char* format, ...) X_PRINTF(2, 3);
int xQuestionBox(const char* caption, const char* format, ...) X_PRINTF(2, 3);
int xTimedBox(uint32_t milliseconds, const char* caption, const char* format, ...) X_PRINTF(3, 4);
int xTimedWarningBox(uint32_t milliseconds, const char* caption, const char* format, ...) X_PRINTF(3, 4);

// Non-interactive answers: the next box takes the oldest queued answer instead of its default.
void xMessageBoxQueueAnswer(int answer);
void xMessageBoxClearAnswers();
bool xIsNonInteractive();
