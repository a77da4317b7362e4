// Show mode quiets the desktop while the show runs: thread priority, the screen saver and the ad control
// program's window ("ZNX:ADCONTROL"), which is told with message 4031 (first parameter 0 on entering,
// 1 on leaving) when it exists.
#pragma once
#include <cstdint>

constexpr uint32_t cAdControlMessage = 4031;

void xShowModeEnter();
void xShowModeLeave();

// The ad control window: a lookup (0 when there is none) and a sender returning the window's 16-bit
// answer. Tests replace them; nullptr restores the platform's own.
using xAdControlFind = uintptr_t (*)();
using xAdControlSend = uint16_t (*)(uintptr_t window, uint32_t message, uintptr_t wParam);
void xShowModeSetAdControl(xAdControlFind find, xAdControlSend send);

// The platform half.
void xShowModeSetThreadPriority(bool highest);
bool xScreenSaverIsActive();
void xScreenSaverSetActive(bool active);
uintptr_t xAdControlFindPlatform();
uint16_t xAdControlSendPlatform(uintptr_t window, uint32_t message, uintptr_t wParam);
