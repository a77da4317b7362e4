// Test kit for the Linux socket half.
#include "SocketTestKit.h"
#include "LoopbackListen.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// One list shared by every NoticeWindow; both the constructor and the destructor clear it, so a
// test sees only the notices of its current window.
std::vector<Notice> sNotices;

intptr_t RecordProc(xWindow, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // lParam packs the event in its low 16 bits and the error in its high 16; e.g. 0x00050002
    // records event 2, error 5, and wParam is kept as the object.
    uint32_t l = static_cast<uint32_t>(lParam);
    sNotices.push_back({message, wParam, static_cast<uint16_t>(l & 0xFFFF), static_cast<uint16_t>(l >> 16)});
    return 0;
}

long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The false argument takes messages without waiting, so this drains only what is already queued.
void DeliverWaiting()
{
    xMessage m;
    while (xPumpTake(&m, false))
        xPumpDeliver(m);
}
} // namespace

NoticeWindow::NoticeWindow()
{
    sNotices.clear();
    m_window = xCreateMessageWindow(&RecordProc);
}

NoticeWindow::~NoticeWindow()
{
    xDestroyMessageWindow(m_window);
    sNotices.clear();
}

std::vector<Notice>& NoticeWindow::Notices() { return sNotices; }

// Linear search in arrival order; object 0 means any object, so a notice for object 0 itself
// cannot be singled out.
int NoticeWindow::Find(uint16_t event, uint64_t object) const
{
    for (size_t i = 0; i < sNotices.size(); ++i)
        if (sNotices[i].event == event && (object == 0 || sNotices[i].object == object))
            return static_cast<int>(i);
    return -1;
}

bool PumpUntil(const std::function<bool()>& done, int watchdogMs)
{
    // Each round delivers first and tests done() before the deadline, so a condition met on the
    // last round still counts.
    long end = NowMs() + watchdogMs;
    for (;;)
    {
        DeliverWaiting();
        if (done())
            return true;
        if (NowMs() > end)
            return false;
        xPollRun(5);
    }
}

// One poll pass with a zero argument, then whatever that made ready is delivered.
void PumpWaiting()
{
    xPollRun(0);
    DeliverWaiting();
}

void PumpFor(int ms)
{
    long end = NowMs() + ms;
    // Runs the full span even if nothing arrives; there is no early exit.
    while (NowMs() < end)
    {
        xPollRun(5);
        DeliverWaiting();
    }
}

LoopbackPeer::LoopbackPeer(int backlog) { m_listen = ListenOnLoopback(backlog, SOCK_NONBLOCK, &m_port); }

LoopbackPeer::~LoopbackPeer()
{
    CloseConnection();
    CloseListener();
}

bool LoopbackPeer::Accept(int watchdogMs)
{
    return PumpUntil(
        [&] {
            // accept4 is retried each round only while there is no connection; an open m_conn
            // makes Accept succeed at once without taking a second client.
            if (m_conn < 0)
                m_conn = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
            return m_conn >= 0;
        },
        watchdogMs);
}

bool LoopbackPeer::SendAll(const std::string& bytes)
{
    size_t done = 0;
    return PumpUntil([&] {
               // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE; EAGAIN
               // just waits for the next round.
               ssize_t n = send(m_conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
               if (n > 0)
                   done += static_cast<size_t>(n);
               // A hard error also ends the wait, and the done == size check after it makes that a
               // false return.
               return done == bytes.size() || (n < 0 && errno != EAGAIN);
           }) &&
           done == bytes.size();
}

std::string LoopbackPeer::Receive(size_t minBytes, int watchdogMs)
{
    std::string got;
    PumpUntil(
        [&] {
            char buf[4096];
            ssize_t n;
            // Reads until recv stops: 0 means the peer closed, so the wait ends since no more can
            // come; -1 means nothing more for now.
            while ((n = recv(m_conn, buf, sizeof buf, 0)) > 0)
                got.append(buf, static_cast<size_t>(n));
            return got.size() >= minBytes || n == 0;
        },
        watchdogMs);
    // Returns what arrived even after a time-out, possibly fewer than minBytes.
    return got;
}

void LoopbackPeer::CloseConnection()
{
    if (m_conn >= 0)
        close(m_conn);
    // Reset to -1 so a second close does nothing and Accept can take a new connection.
    m_conn = -1;
}

void LoopbackPeer::CloseListener()
{
    if (m_listen >= 0)
        close(m_listen);
    m_listen = -1;
}

uint16_t UnusedLoopbackPort()
{
    // Binding port 0 lets the kernel pick a free loopback port, read back with getsockname; after
    // close nothing listens on it.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    close(fd);
    return ntohs(sa.sin_port);
}
