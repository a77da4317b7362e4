// Drives the HTTP engine in tests without a handler tree: the scripted peer's step, the descriptors, the
// hidden-window messages and one idle turn of the engine, repeated until a condition holds.
#pragma once
#include <cstdint>
#include <functional>

class HttpPeer;
class FakeClock;

struct SockQRun
{
    HttpPeer* peer = nullptr;
    // Advanced by this much every step (grace and time-outs on the fake clock).
    FakeClock* clock = nullptr;
    uint32_t advanceMs = 0;
    int watchdogMs = 8000;
};

// False when the real-time watchdog ran out first; code gets a code raised by an idle turn (which ends the
// run).
bool RunSockQ(const SockQRun& run, const std::function<bool()>& done, int16_t* code = nullptr);
// One step as above; returns the raised code.
int16_t SockQStep(const SockQRun& run);
