// Non-blocking POSIX sockets with asynchronous-select notifications: poll() readiness from the message
// pump is turned into connect, read, write and close messages posted to the caller's window.
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xSockErrno.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/Linux/xSockTls.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xSockPlatform.h"
#include "XPlat/X/xTrace.h"
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
// A connect that has not finished after this long fails with "timed out".
constexpr uint32_t cConnectTimeoutMs = 21000;

struct Sock
{
    int fd;
    uint32_t generation;
    int type;
    xWindow window = 0;
    uint32_t message = 0;
    uint16_t mask = 0;
    bool connecting = false;
    bool connected = false;
    uint32_t connectDeadline = 0;
    // Re-enabled by the next receive: one read notification per receive call.
    bool readArmed = false;
    // Re-enabled by a send that would block or took only part of the data.
    bool writeArmed = false;
    bool closeNotified = false;
    // A TLS stream: after the connect the handshake runs (still "connecting") until the key is checked.
    std::unique_ptr<xSockTls> tls;
    xSockPinCheckProc pinCheck = nullptr;
    bool handshaking = false;
    // While the key is checked (the check may open a box whose loop runs the sockets) the socket is not
    // watched and does not time out.
    bool checkingKey = false;
};

std::unordered_map<int, Sock> sSocks;
uint32_t sNextGeneration = 1;
int sLastError = 0;
bool sStarted = false;

xPlatSocket ValueOf(const Sock& s)
{
    return (static_cast<uint64_t>(s.generation) << 32) | static_cast<uint32_t>(s.fd);
}

Sock* Find(xPlatSocket value)
{
    if (value == cXPlatInvalidSocket)
        return nullptr;
    auto it = sSocks.find(static_cast<int>(value & 0xFFFFFFFFu));
    if (it == sSocks.end() || it->second.generation != static_cast<uint32_t>(value >> 32))
        return nullptr;
    return &it->second;
}

void Post(const Sock& s, uint16_t event, int error)
{
    if (!s.window || !(s.mask & event))
        return;
    intptr_t lParam = static_cast<intptr_t>(event | (static_cast<uint32_t>(error & 0xFFFF) << 16));
    xPostMessage(s.window, s.message, static_cast<uintptr_t>(ValueOf(s)), lParam);
}

void OnReady(int fd, short revents, void* context);

// Watches exactly what can produce a notification now; a socket with nothing to report is not polled at
// all (poll reports errors and hang-ups even for an empty event set, which would keep the loop awake).
void UpdatePoll(Sock& s)
{
    short events = 0;
    if (s.window && s.mask && !s.checkingKey)
    {
        if (s.handshaking)
            events |= s.tls->WantsWrite() ? POLLOUT : POLLIN;
        else if (s.connecting)
            events |= POLLOUT;
        else if (s.connected && !s.closeNotified)
        {
            // Decrypted bytes still waiting were already announced: the socket need not be read for them.
            bool buffered = s.tls && s.tls->HasBuffered();
            if (s.readArmed && !buffered && (s.mask & (eXSockEventRead | eXSockEventClose)))
                events |= POLLIN;
            if ((s.writeArmed && (s.mask & eXSockEventWrite)) || (s.tls && s.tls->FlushPending()))
                events |= POLLOUT;
        }
    }
    if (events)
        xPollAdd(s.fd, events, &OnReady, nullptr);
    else
        xPollRemove(s.fd);
}

void FinishConnect(Sock& s, int error)
{
    s.connecting = false;
    s.handshaking = false;
    if (error == 0)
    {
        s.connected = true;
        s.readArmed = true;
        s.writeArmed = true;
    }
    Post(s, eXSockEventConnect, error);
}

// One step of the handshake; once it is done the server's key is checked before anyone hears of the connect.
// False when the socket was closed meanwhile (by its owner, while the check ran the loop).
bool StepHandshake(Sock& s)
{
    xSockTls::Step step = s.tls->Handshake();
    if (step == xSockTls::eAgain)
        return true;
    if (step == xSockTls::eFailed)
    {
        xTrace("ERROR: TLS handshake with %s failed: %s", s.tls->Peer().c_str(), s.tls->LastError());
        FinishConnect(s, eXSockTlsFailed);
        return true;
    }
    std::string pin = s.tls->PeerPin();
    int error = pin.empty() ? eXSockTlsKeyRefused : 0;
    Sock* checked = &s;
    if (pin.empty())
        xTrace("ERROR: The TLS server %s presents no key.", s.tls->Peer().c_str());
    else if (s.pinCheck)
    {
        xPlatSocket self = ValueOf(s);
        std::string peer = s.tls->Peer();
        s.checkingKey = true;
        UpdatePoll(s);
        error = s.pinCheck(peer.c_str(), pin.c_str());
        checked = Find(self);
        if (!checked)
            return false;
        checked->checkingKey = false;
    }
    FinishConnect(*checked, error);
    // A refused server gets nothing more: neither data nor reads.
    if (error)
        checked->connected = false;
    return true;
}

// Reads what the TLS socket has: decrypted bytes bring a read notice, the end of the stream a close.
void ReadTls(Sock& s)
{
    xSockTls::Step step;
    long n = s.tls->Fill(&step);
    if (n > 0 || (n < 0 && step == xSockTls::eAgain && s.tls->HasBuffered()))
    {
        s.readArmed = false;
        Post(s, eXSockEventRead, 0);
    }
    else if (n == 0 || step == xSockTls::eFailed)
    {
        if (step == xSockTls::eFailed)
            xTrace("ERROR: TLS read from %s failed: %s", s.tls->Peer().c_str(), s.tls->LastError());
        s.closeNotified = true;
        Post(s, eXSockEventClose, n == 0 ? 0 : eXSockTlsFailed);
    }
}

void OnReady(int fd, short revents, void*)
{
    auto it = sSocks.find(fd);
    if (it == sSocks.end())
    {
        xPollRemove(fd);
        return;
    }
    Sock& s = it->second;
    if (s.handshaking)
    {
        if (StepHandshake(s))
            UpdatePoll(s);
        return;
    }
    if (s.connecting)
    {
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err == 0 && s.tls)
        {
            s.handshaking = true;
            if (!StepHandshake(s))
                return;
        }
        else
            FinishConnect(s, xSockErrnoToError(err));
        UpdatePoll(s);
        return;
    }
    if (s.tls && s.connected && !s.closeNotified)
    {
        if (s.readArmed && (revents & (POLLIN | POLLHUP | POLLERR)))
            ReadTls(s);
        if (s.tls->FlushPending() && (revents & POLLOUT) && s.tls->Flush() == xSockTls::eFailed)
        {
            xTrace("ERROR: TLS write to %s failed: %s", s.tls->Peer().c_str(), s.tls->LastError());
            s.closeNotified = true;
            Post(s, eXSockEventClose, eXSockTlsFailed);
        }
        if (!s.closeNotified && s.writeArmed && !s.tls->FlushPending() && (revents & POLLOUT))
        {
            s.writeArmed = false;
            Post(s, eXSockEventWrite, 0);
        }
        UpdatePoll(s);
        return;
    }
    if (s.connected && !s.closeNotified && s.readArmed && (revents & (POLLIN | POLLHUP | POLLERR)))
    {
        // Close is reported only once every byte has been read: a peek of 0 means end of stream.
        char byte;
        ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
        {
            s.readArmed = false;
            Post(s, eXSockEventRead, 0);
        }
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        {
            s.closeNotified = true;
            Post(s, eXSockEventClose, n == 0 ? 0 : xSockErrnoToError(errno));
        }
    }
    if (s.connected && !s.closeNotified && s.writeArmed && (revents & POLLOUT))
    {
        s.writeArmed = false;
        Post(s, eXSockEventWrite, 0);
    }
    UpdatePoll(s);
}

void CheckConnectTimeouts(void*)
{
    uint32_t now = xTickCount();
    for (auto& [fd, s] : sSocks)
    {
        if (!s.connecting || s.checkingKey)
            continue;
        if (xTimeHasCome(s.connectDeadline, now))
        {
            FinishConnect(s, cXSockErrTimedOut);
            UpdatePoll(s);
        }
        else
            xPollWakeBy(s.connectDeadline + 1);
    }
}

int Fail(int err)
{
    sLastError = xSockErrnoToError(err);
    return -1;
}

bool ToSockaddr(const xSockAddrIn* in, int inLength, sockaddr_in* out)
{
    if (!in || inLength < static_cast<int>(sizeof(xSockAddrIn)))
        return false;
    std::memset(out, 0, sizeof *out);
    out->sin_family = in->family == cXSockFamilyInet ? AF_INET : AF_UNSPEC;
    std::memcpy(&out->sin_port, &in->port, 2);
    std::memcpy(&out->sin_addr, in->addr, 4);
    return true;
}

void FromSockaddr(const sockaddr_in& in, xSockAddrIn* out)
{
    std::memset(out, 0, sizeof *out);
    out->family = cXSockFamilyInet;
    std::memcpy(&out->port, &in.sin_port, 2);
    std::memcpy(out->addr, &in.sin_addr, 4);
}
int SendTls(Sock& s, const void* data, int length)
{
    xSockTls::Step step;
    long n = s.tls->Send(data, static_cast<size_t>(length), &step);
    if (n < static_cast<long>(length) || s.tls->FlushPending())
    {
        s.writeArmed = true;
        UpdatePoll(s);
    }
    if (n < 0)
    {
        if (step == xSockTls::eAgain)
            return Fail(EAGAIN);
        xTrace("ERROR: TLS write to %s failed: %s", s.tls->Peer().c_str(), s.tls->LastError());
        sLastError = eXSockTlsFailed;
        return -1;
    }
    sLastError = 0;
    return static_cast<int>(n);
}

int RecvTls(Sock& s, void* buffer, int size)
{
    xSockTls::Step step;
    long n = s.tls->Recv(buffer, static_cast<size_t>(size), &step);
    // Bytes already decrypted announce themselves at once: no socket readiness will come for them. The
    // session may also hold whole records it took from the socket; reading on finds those.
    if (s.tls->HasBuffered())
    {
        s.readArmed = false;
        Post(s, eXSockEventRead, 0);
    }
    else
    {
        s.readArmed = true;
        if (n > 0 && !s.closeNotified)
            ReadTls(s);
    }
    UpdatePoll(s);
    if (n < 0)
    {
        if (step == xSockTls::eAgain)
            return Fail(EAGAIN);
        xTrace("ERROR: TLS read from %s failed: %s", s.tls->Peer().c_str(), s.tls->LastError());
        sLastError = eXSockTlsFailed;
        return -1;
    }
    sLastError = 0;
    return static_cast<int>(n);
}
} // namespace

int xPlatSockLastError() { return sLastError; }
void xPlatSockSetLastError(int error) { sLastError = error; }

int xPlatSockStartup(uint16_t version, xSockStartupInfo* info)
{
    // Writing to a socket the peer has closed must report an error, never end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (info)
    {
        std::memset(info, 0, sizeof *info);
        info->version = version;
        info->highVersion = 0x0202;
        std::snprintf(info->description, sizeof info->description, "%s", "POSIX sockets");
        std::snprintf(info->systemStatus, sizeof info->systemStatus, "%s", "Running");
        info->maxSockets = 1024;
        info->maxDatagram = 65467;
    }
    if (!sStarted)
    {
        xPollAddTick(&CheckConnectTimeouts, nullptr);
        sStarted = true;
    }
    sLastError = 0;
    return 0;
}

void xPlatSockCleanup()
{
    for (auto& [fd, s] : sSocks)
    {
        xPollRemove(fd);
        s.tls.reset();
        close(fd);
    }
    sSocks.clear();
    xPlatLookupCleanup();
    if (sStarted)
        xPollRemoveTick(&CheckConnectTimeouts, nullptr);
    sStarted = false;
}

xPlatSocket xPlatSockCreate(int family, int type, int protocol)
{
    if (family != cXSockFamilyInet)
    {
        sLastError = cXSockErrFamily;
        return cXPlatInvalidSocket;
    }
    int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (fd < 0)
    {
        Fail(errno);
        return cXPlatInvalidSocket;
    }
    Sock s{};
    s.fd = fd;
    s.generation = sNextGeneration++;
    if (sNextGeneration == 0)
        sNextGeneration = 1;
    s.type = type;
    // A datagram socket is ready for traffic at once.
    s.connected = type != cXSockTypeStream;
    s.readArmed = s.writeArmed = s.connected;
    sSocks[fd] = std::move(s);
    sLastError = 0;
    return ValueOf(sSocks[fd]);
}

int xPlatSockClose(xPlatSocket socket)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    int fd = s->fd;
    xPollRemove(fd);
    if (s->tls && s->connected)
        s->tls->Bye();
    sSocks.erase(fd);
    if (close(fd) != 0)
        return Fail(errno);
    sLastError = 0;
    return 0;
}

int xPlatSockConnect(xPlatSocket socket, const xSockAddrIn* address, int addressLength)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    sockaddr_in sa;
    if (!ToSockaddr(address, addressLength, &sa))
        return Fail(EFAULT);
    if (s->connecting)
        return Fail(EALREADY);
    if (s->connected && s->type == cXSockTypeStream)
        return Fail(EISCONN);
    int rc = connect(s->fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    int err = rc == 0 ? 0 : errno;
    if (s->type != cXSockTypeStream)
        return rc == 0 ? (sLastError = 0) : Fail(err);
    switch (err)
    {
    case 0:
    case EINPROGRESS:
    case EINTR:
        // The outcome always arrives as a connect notification, even when the connect finished at once.
        s->connecting = true;
        s->connectDeadline = xTickCount() + cConnectTimeoutMs;
        UpdatePoll(*s);
        return Fail(EINPROGRESS);
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNRESET:
        // Refusals found at once are reported the same way as the later ones.
        Post(*s, eXSockEventConnect, xSockErrnoToError(err));
        return Fail(EINPROGRESS);
    default:
        return Fail(err);
    }
}

int xPlatSockSetTls(xPlatSocket socket, const char* peer, xSockPinCheckProc check)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    if (!peer || s->type != cXSockTypeStream)
        return Fail(EINVAL);
    if (s->connecting || s->connected)
        return Fail(EISCONN);
    s->tls = std::make_unique<xSockTls>(s->fd, peer);
    if (!s->tls->Ready())
    {
        s->tls.reset();
        return Fail(ENOMEM);
    }
    s->pinCheck = check;
    sLastError = 0;
    return 0;
}

int xPlatSockAsyncSelect(xPlatSocket socket, xWindow window, uint32_t message, uint16_t events)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    s->window = window;
    s->message = message;
    s->mask = events;
    // A new selection re-enables the notifications, as the first one does.
    if (s->connected)
        s->readArmed = s->writeArmed = true;
    UpdatePoll(*s);
    sLastError = 0;
    return 0;
}

int xPlatSockSend(xPlatSocket socket, const void* data, int length, int flags)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    if (length < 0 || (!data && length > 0))
        return Fail(EFAULT);
    if (!s->connected)
        return Fail(ENOTCONN);
    if (s->tls)
        return SendTls(*s, data, length);
    ssize_t n = send(s->fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    int err = n < 0 ? errno : 0;
    // Linux often takes only part of a send; the rest goes out on the next write notification.
    if (n < length && (n >= 0 || err == EAGAIN || err == EWOULDBLOCK))
    {
        s->writeArmed = true;
        UpdatePoll(*s);
    }
    if (n < 0)
        return Fail(err);
    sLastError = 0;
    return static_cast<int>(n);
}

int xPlatSockSendTo(xPlatSocket socket, const void* data, int length, int flags, const xSockAddrIn* to,
                    int toLength)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    sockaddr_in sa;
    if (length < 0 || (!data && length > 0) || !ToSockaddr(to, toLength, &sa))
        return Fail(EFAULT);
    ssize_t n = sendto(s->fd, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT,
                       reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n < 0)
    {
        int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK)
        {
            s->writeArmed = true;
            UpdatePoll(*s);
        }
        return Fail(err);
    }
    sLastError = 0;
    return static_cast<int>(n);
}

int xPlatSockRecv(xPlatSocket socket, void* buffer, int size, int flags)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    if (size < 0 || (!buffer && size > 0))
        return Fail(EFAULT);
    if (!s->connected)
        return Fail(ENOTCONN);
    if (s->tls)
        return RecvTls(*s, buffer, size);
    ssize_t n = recv(s->fd, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT);
    int err = n < 0 ? errno : 0;
    s->readArmed = true;
    UpdatePoll(*s);
    if (n < 0)
        return Fail(err);
    sLastError = 0;
    return static_cast<int>(n);
}

int xPlatSockRecvFrom(xPlatSocket socket, void* buffer, int size, int flags, xSockAddrIn* from,
                      int* fromLength)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    if (size < 0 || (!buffer && size > 0))
        return Fail(EFAULT);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = recvfrom(s->fd, buffer, static_cast<size_t>(size), flags | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&sa), &len);
    int err = n < 0 ? errno : 0;
    s->readArmed = true;
    UpdatePoll(*s);
    if (n < 0)
        return Fail(err);
    if (from && fromLength && *fromLength >= static_cast<int>(sizeof(xSockAddrIn)))
    {
        FromSockaddr(sa, from);
        *fromLength = sizeof(xSockAddrIn);
    }
    sLastError = 0;
    return static_cast<int>(n);
}

int xPlatSockSetSockOpt(xPlatSocket socket, int level, int option, const void* value, int valueLength)
{
    Sock* s = Find(socket);
    if (!s)
        return Fail(ENOTSOCK);
    if (!value || valueLength < static_cast<int>(sizeof(int32_t)))
        return Fail(EFAULT);
    int32_t v;
    std::memcpy(&v, value, sizeof v);
    int rc = -1;
    if (level == cXSockLevelSocket)
    {
        switch (option)
        {
        case cXSockOptDontLinger: {
            // A true value turns lingering off: close returns at once and the system sends what is left.
            linger l{v ? 0 : 1, 0};
            rc = setsockopt(s->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            break;
        }
        case cXSockOptLinger: {
            // Two 16-bit fields: on/off and the time in seconds.
            uint16_t f[2] = {0, 0};
            std::memcpy(f, value, sizeof f);
            linger l{f[0] ? 1 : 0, f[1]};
            rc = setsockopt(s->fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            break;
        }
        case cXSockOptReuseAddr:
            rc = setsockopt(s->fd, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v);
            break;
        case cXSockOptKeepAlive:
            rc = setsockopt(s->fd, SOL_SOCKET, SO_KEEPALIVE, &v, sizeof v);
            break;
        case cXSockOptSendBuffer:
            rc = setsockopt(s->fd, SOL_SOCKET, SO_SNDBUF, &v, sizeof v);
            break;
        case cXSockOptReceiveBuffer:
            rc = setsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &v, sizeof v);
            break;
        default:
            return Fail(ENOPROTOOPT);
        }
    }
    else if (level == cXSockProtoTCP && option == cXSockOptTcpNoDelay)
        rc = setsockopt(s->fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
    else
        return Fail(ENOPROTOOPT);
    if (rc != 0)
        return Fail(errno);
    sLastError = 0;
    return 0;
}
