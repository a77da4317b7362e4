// Test kit for the Linux socket half: a message window that records notifications, a bounded pump, and a
// plain loopback peer on the other end.
#pragma once
#include "XPlat/X/xModule.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Notice
{
    uint32_t message;
    uint64_t object;
    uint16_t event;
    uint16_t error;
};

class NoticeWindow
{
public:
    NoticeWindow();
    ~NoticeWindow();
    xWindow Window() const { return m_window; }
    std::vector<Notice>& Notices();
    // Index of the first notice with this event (and object, when non-zero), or -1.
    int Find(uint16_t event, uint64_t object = 0) const;

private:
    xWindow m_window;
};

// Polls the descriptors and delivers hidden-window messages until done() holds; false when the watchdog
// (real time) ran out first.
bool PumpUntil(const std::function<bool()>& done, int watchdogMs = 5000);
// Delivers what is ready now, without waiting.
void PumpWaiting();
// Pumps for a while whatever happens (to show that something does not arrive).
void PumpFor(int ms);

// A plain blocking-free loopback TCP peer.
class LoopbackPeer
{
public:
    // Listens on 127.0.0.1 on a free port with the given backlog.
    explicit LoopbackPeer(int backlog = 4);
    ~LoopbackPeer();
    uint16_t Port() const { return m_port; }
    // Waits (pumping) for the next connection; false on time-out.
    bool Accept(int watchdogMs = 5000);
    bool SendAll(const std::string& bytes);
    // Reads whatever has arrived, pumping until at least minBytes came or the watchdog ran out.
    std::string Receive(size_t minBytes, int watchdogMs = 5000);
    void CloseConnection();
    void CloseListener();
    int Connection() const { return m_conn; }

private:
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
};

// A loopback port that nothing listens on.
uint16_t UnusedLoopbackPort();
