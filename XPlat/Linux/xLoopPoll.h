// Descriptors the main loop watches with poll(): the pump checks them without waiting, and the loop's
// idle wait sleeps on them for at most a few milliseconds. Callbacks usually post window messages.
#pragma once
#include <cstdint>

using xPollCallback = void (*)(int fd, short revents, void* context);

void xPollAdd(int fd, short events, xPollCallback callback, void* context);
void xPollModify(int fd, short events);
void xPollRemove(int fd);

// Checks every descriptor, waiting at most timeoutMs (0: do not wait), and runs the callbacks of the
// ready ones. Returns the number of ready descriptors.
int xPollRun(int timeoutMs);

// Work that falls due at a tick (a dialog timer, a time-out, the next frame): the next wait of xPollRun
// ends by then. Asked for anew by each pass that still has such work; the earliest request wins.
void xPollWakeBy(uint32_t when);

// Work outside the descriptors that must run whenever the loop checks (host-name lookups, time-outs).
using xPollTick = void (*)(void* context);
void xPollAddTick(xPollTick tick, void* context);
void xPollRemoveTick(xPollTick tick, void* context);
