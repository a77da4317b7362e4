// The process-wide module record, window messages and their pump, the key buffer and the program's paths.
#pragma once
#include <cstdint>

using xWindow = uint32_t;

struct xModuleRecord
{
    xWindow modelessDialog = 0;
    xWindow modelessPropertySheet = 0;
    bool runningOnNT = true;
    bool inAssertion = false;
    bool breakRequested = false;
    bool inBreakHandler = false;
    bool repeatFailureSimulation = false;
};
xModuleRecord& xModuleGet();

// Window messages, numbered as the portable code expects them.
enum : uint32_t
{
    xWM_DESTROY = 0x0002,
    xWM_SIZE = 0x0005,
    xWM_ACTIVATE = 0x0006,
    xWM_PAINT = 0x000F,
    xWM_QUIT = 0x0012,
    xWM_CLOSE = 0x0010,
    xWM_TIMER = 0x0113,
    xWM_SYSCOMMAND = 0x0112,
    xWM_KEYFIRST = 0x0100,
    xWM_KEYDOWN = 0x0100,
    xWM_KEYUP = 0x0101,
    xWM_CHAR = 0x0102,
    xWM_KEYLAST = 0x0108,
    xWM_MOUSEFIRST = 0x0200,
    xWM_MOUSEMOVE = 0x0200,
    xWM_LBUTTONDOWN = 0x0201,
    xWM_LBUTTONUP = 0x0202,
    xWM_LBUTTONDBLCLK = 0x0203,
    xWM_RBUTTONDOWN = 0x0204,
    xWM_RBUTTONUP = 0x0205,
    xWM_RBUTTONDBLCLK = 0x0206,
    xWM_MBUTTONDOWN = 0x0207,
    xWM_MBUTTONUP = 0x0208,
    xWM_MBUTTONDBLCLK = 0x0209,
    xWM_MOUSELAST = 0x0209,
    xWM_USER = 0x0400,
    xSC_CLOSE = 0xF060,
};

// Virtual key codes carried by xWM_KEYDOWN / xWM_KEYUP.
enum : uint32_t
{
    xVK_BACK = 0x08,
    xVK_TAB = 0x09,
    xVK_RETURN = 0x0D,
    xVK_SHIFT = 0x10,
    xVK_CONTROL = 0x11,
    xVK_ESCAPE = 0x1B,
    xVK_SPACE = 0x20,
    xVK_PRIOR = 0x21,
    xVK_NEXT = 0x22,
    xVK_END = 0x23,
    xVK_HOME = 0x24,
    xVK_LEFT = 0x25,
    xVK_UP = 0x26,
    xVK_RIGHT = 0x27,
    xVK_DOWN = 0x28,
    xVK_INSERT = 0x2D,
    xVK_DELETE = 0x2E,
    xVK_F1 = 0x70,
};

// Mouse key-state flags in wParam of mouse messages; lParam holds x in its low and y in its high 16 bits.
enum : uint32_t
{
    xMK_LBUTTON = 0x1,
    xMK_RBUTTON = 0x2,
    xMK_SHIFT = 0x4,
    xMK_CONTROL = 0x8,
    xMK_MBUTTON = 0x10,
};

struct xMessage
{
    xWindow window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// A window procedure receives the messages posted to its window.
using xWindowProc = intptr_t (*)(xWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Hidden message-only windows (socket notifications and the like). Returns 0 when none is free.
xWindow xCreateMessageWindow(xWindowProc proc);
void xDestroyMessageWindow(xWindow window);
bool xPostMessage(xWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void xPostQuitMessage(int exitCode);
// The show window (0 until it exists) and the procedure that receives its keyboard and mouse messages.
xWindow xGetShowWindow();
void xSetShowWindowProc(xWindowProc proc);

// Handles at most one waiting message (keyboard first, then mouse, then any) and then runs a requested
// break. Returns true when a message was handled.
bool PumpOneMessage();

// Modeless window registration.
void AddModelessDialog(xWindow window);
xWindow RemoveModelessDialog(xWindow window);
void AddModelessPropertySheet(xWindow window);
xWindow RemoveModelessPropertySheet(xWindow window);

// Key codes of the keyboard service's buffer.
enum : uint16_t
{
    cKeyUp = 16,
    cKeyDown = 17,
    cKeyLeft = 18,
    cKeyRight = 19,
    cKeyPageUp = 20,
    cKeyPageDown = 21,
    cKeyInsert = 22,
    cKeyDelete = 23,
    cKeyHome = 24,
    cKeyEnd = 25,
};
constexpr int cKeyBufferSize = 16;
// xGetKey flags: 1 = do not wait, 2 = peek (leave the key), 4 = do not pump first.
enum : int
{
    cGetKeyNoWait = 1,
    cGetKeyPeek = 2,
    cGetKeyNoPump = 4,
};
int xPutKey(uint16_t code);
uint16_t xGetKey(int flags);
void xFlushKeys();

// The program file's full path (following the program-folder option) and its folder (with a trailing '/').
const char* xGetModulePath();
const char* xGetProgramFolder();
// The installed program's packaged content folder (read only, searched after the program folder); "" when
// the program folder holds the content itself.
const char* xGetContentFolder();
// The running executable's own path, whatever the program folder is.
const char* xGetExecutablePath();

// Opens and closes the show window (640x480); false when the platform cannot make one.
bool xOpenShowWindow(const char* title);
void xCloseShowWindow();

// The main loop's idle wait: sleeps on the platform's descriptors for at most maxMs milliseconds.
void xLoopIdleWait(int maxMs);

// The program's command-line arguments (after the options the platform layer consumed).
int xGetArgCount();
const char* xGetArg(int index);
