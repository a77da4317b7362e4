// The HTTP request engine: queues, services and their connections, the request and connection machines,
// request sending and response reading.
#include "XPlat/X/xSockQ.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xDEQList.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xSockQParse.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Runs HTTP requests over asynchronous sockets, driven by repeated xSockQIdle calls and by socket
// and lookup notifications. Each queue holds a fixed array of request slots and a list of Service
// objects, one per server. Request and service handles carry the queue handle in their high 16
// bits and a list ref in their low 16. Each idle turn, RunRequests advances every request's state
// and pairs waiting requests with ready services; RunConnection then moves each service through
// resolving, connecting and closing. SocketNotify updates service states, flushes unsent request
// text and reads responses into the request's callback; states set there, such as Finishing or
// Retry, are acted on by the next idle turn.
constexpr uint16_t cSelectEvents = eXSockEventRead | eXSockEventWrite | eXSockEventConnect | eXSockEventClose;
// SocketNotify tells a lookup completion from a socket event only by this message number, so the
// two values must differ.
constexpr uint32_t cSocketMessage = 0;
constexpr uint32_t cLookupMessage = 2;
// Once a service reaches this many connect errors it is marked failed for good and no longer
// counts as usable.
constexpr int16_t cMaxConnectFailures = 32;
// Ports are kept in network order; these defaults go through NetworkOrder when a URL gives no
// port.
constexpr uint16_t cDefaultProxyPort = 8080;
constexpr uint16_t cDefaultPort = 80;
constexpr size_t cMaxURL = XSOCKQ_MAXSERVICENAME + XSOCKQ_MAXSERVERFILEPATH;

// Address machine of a service: Idle until resolved, Lookup while an asynchronous lookup runs,
// Valid once an address is known, Failed for good, which makes the service unusable.
enum AddrState
{
    eAddrIdle = 0,
    eAddrLookup = 1,
    eAddrValid = 2,
    eAddrFailed = 3,
};
// Idle has no socket; Open has a socket whose connect is not yet accepted; Pending waits for the
// connect notification; Closing means the peer closed; Failed is permanent.
enum ConnectState
{
    eConnectIdle = 0,
    eConnectOpen = 1,
    eConnectPending = 2,
    eConnectValid = 3,
    eConnectClosing = 4,
    eConnectFailed = 5,
};
// Ready is set only by a write notification, and IsReady requires it, so a request goes to a
// service only after its socket reports it can be written.
enum WriteState
{
    eWriteIdle = 0,
    eWriteBlocked = 1,
    eWriteReady = 2,
    eWriteError = 3,
};
enum ReadState
{
    eReadIdle = 0,
    eReadWaiting = 1,
    eReadReady = 2,
    eReadError = 3,
};

struct Service;

// One slot of a queue's fixed request array; the slot for list ref n is items[n - 1], and handle
// packs the queue handle over that ref.
struct xSockRequestItem
{
    xSockQRequest handle = 0;
    bool inUse = false;
    // Paired with Service::itsRequest pointing back; Detach clears both sides.
    Service* service = nullptr;
    // The service of the latest failed attempt; FindReady passes it over while another usable
    // service exists.
    Service* lastService = nullptr;
    // Failed attempts so far, checked against cXSockQMaxAttempts by FailAttempt.
    int16_t attempts = 0;
    xSockQNotifyProc proc = nullptr;
    void* userData = nullptr;
    // Set once the response headers are parsed; cleared on retry so the next attempt parses its
    // own headers.
    int16_t headersParsed = 0;
    int16_t hasCustomHeader = 0;
    // Counted in the queue's busy requests (between starting and finishing an attempt).
    bool busy = false;
    std::string command;
    std::string customHeader;
    std::string body;
    // 0 for GET and 1 for POST, as set by xSockQHTTPGet and xSockQHTTPPost.
    int method = 0;
    // Returned by xSockQGetStatus and passed to every notification of the request.
    xSockQStatus itsStatus{};
};

struct Queue;

// One server of a queue with its own connection; it carries at most one request at a time, through
// itsRequest.
struct Service : public xObject
{
    xSockQService handle = 0;
    Queue* queue = nullptr;
    int itsAddrState = eAddrIdle;
    int itsConnectState = eConnectIdle;
    int itsWriteState = eWriteIdle;
    int itsReadState = eReadIdle;
    char host[XSOCKQ_MAXSERVICENAME] = "";
    char userAgent[XSOCKQ_MAXSERVICENAME] = "";
    char path[XSOCKQ_MAXSERVERFILEPATH] = "";
    // -1 while there is no connection.
    xSockHandle itsSocket = -1;
    // The port is in network order and is the proxy's port when the service goes through the
    // proxy.
    xSockAddrIn address{};
    uint16_t urlPort = 0;
    // Set for a TLS server: the stream is encrypted and the server's key checked.
    xSockPinCheckProc pinCheck = nullptr;
    // The running lookup's task; cleared when its notification arrives, cancelled by
    // DestroyService.
    xSockHandle itsTask = 0;
    // The lookup writes an xHostEnt and its data here; the 8-byte alignment lets OnLookup read the
    // start as an xHostEnt.
    alignas(8) char lookupBuffer[1024];
    // Counts connect errors reported by notifications; nothing in this code resets it.
    int16_t connectFailures = 0;
    xSockRequestItem* itsRequest = nullptr;
    // Response bytes; while headers are incomplete they pile up here, and once parsed, buffered
    // returns to 0 after each read.
    char buffer[cXSockQReceiveBuffer];
    int buffered = 0;
    // Tick of the close notification; the close grace is counted from here by RunConnection and
    // xSockQGetDueTime.
    uint32_t closeTime = 0;
    uint32_t lastEventTime = 0;
    // The request text not yet taken by the socket; the rest goes on the next write notification.
    std::string out;
    // Bytes of out already taken by the socket.
    size_t outSent = 0;
};

// The data items of itsServiceList are Service objects owned by the queue; requests only hands out
// refs into items.
struct Queue : public xObject
{
    xSockQHandle handle = 0;
    xDEQList* requests = nullptr;
    std::vector<xSockRequestItem> items;
    xDEQList* itsServiceList = nullptr;
    // Number of requests whose busy flag is set.
    int16_t itsNBusy = 0;
};

// State shared by every queue; startupCount counts xSockQStartup calls not yet matched by
// xSockQCleanup.
struct Engine
{
    int16_t startupCount = 0;
    xDEQList* pQList = nullptr;
    // Requests released by the caller but not yet freed by an idle turn.
    int16_t releasedCount = 0;
    uint16_t proxyPort = 0; // network order; 0: no proxy
    bool proxyAddressKnown = false;
    // Resolved once and then reused by every service that goes through the proxy.
    uint8_t proxyAddress[4] = {};
    char proxyHost[XSOCKQ_MAXSERVICENAME] = "";
    // Watchdog period: while the watchdog is armed, each notification moves its deadline to now
    // plus this.
    uint32_t timeoutMs = 0;
    bool watchdogArmed = false;
    uint32_t watchdogDeadline = 0;
};
Engine _xSockQ;

// Swaps the two bytes, so it converts both ways: 8080 (0x1F90) becomes 0x901F and back.
uint16_t NetworkOrder(uint16_t port) { return static_cast<uint16_t>((port >> 8) | (port << 8)); }

// Queue handles are list refs kept below 0x8000 so they fit the high half of request and service
// handles; yields null before startup or for an out-of-range handle.
Queue* QueueOf(int handle)
{
    if (!_xSockQ.pQList || handle <= 0 || handle > 0x7FFF)
        return nullptr;
    return reinterpret_cast<Queue*>(_xSockQ.pQList->GetDataItem(static_cast<xDEQRef>(handle)));
}

// Example: handle 0x00030002 names queue 3 and slot ref 2, that is items[1]; a freed slot gives
// null.
xSockRequestItem* RequestOf(xSockQRequest request)
{
    Queue* q = QueueOf(static_cast<int>(request >> 16));
    uint32_t slot = request & 0xFFFF;
    if (!q || slot == 0 || slot > q->items.size() || !q->items[slot - 1].inUse)
        return nullptr;
    return &q->items[slot - 1];
}

// The low half is looked up in the queue's service list, which yields null for a removed service.
Service* ServiceOf(xSockQService service)
{
    Queue* q = QueueOf(static_cast<int>(service >> 16));
    if (!q)
        return nullptr;
    return reinterpret_cast<Service*>(q->itsServiceList->GetDataItem(static_cast<xDEQRef>(service & 0xFFFF)));
}

// Walks from tail to head and takes the previous ref before calling f, so the walk survives f
// releasing the current entry.
template <class F> void ForEachService(Queue& q, F&& f)
{
    for (xDEQRef ref = q.itsServiceList->GetInUseTail(); ref;)
    {
        xDEQRef prev = q.itsServiceList->GetPrev(ref);
        if (Service* s = reinterpret_cast<Service*>(q.itsServiceList->GetDataItem(ref)))
            f(*s);
        ref = prev;
    }
}

// Both failed states are permanent; a usable service may still be resolving or connecting.
bool IsUsable(const Service& s)
{
    return s.itsAddrState != eAddrFailed && s.itsConnectState != eConnectFailed;
}

bool IsReady(const Service& s)
{
    return s.itsAddrState == eAddrValid && s.itsConnectState == eConnectValid &&
           s.itsWriteState == eWriteReady;
}

// When this is zero, RunRequests fails a waiting request with eSockQErrNoService instead of
// letting it wait.
int CountUsable(Queue& q)
{
    int n = 0;
    ForEachService(q, [&](Service& s) { n += IsUsable(s); });
    return n;
}

// The first ready service without a request; the one the request last failed on only when it is the
// queue's only usable service.
Service* FindReady(Queue& q, const xSockRequestItem& r, int usable, bool* anyReady)
{
    Service* found = nullptr;
    *anyReady = false;
    ForEachService(q, [&](Service& s) {
        if (found || !IsUsable(s) || s.itsRequest || !IsReady(s))
            return;
        *anyReady = true;
        // anyReady is already set, so a caller learns that a free ready service exists even when
        // it was skipped; with services A and B, the request last failed on A, A ready and B busy,
        // the result is null and the request waits for B.
        if (&s == r.lastService && usable > 1)
            return;
        found = &s;
    });
    return found;
}

// The callback may change or release the request, which is why callers recheck the state after
// Notify.
void Notify(xSockRequestItem& r, uint16_t type, const char* data = nullptr, int32_t length = 0)
{
    if (r.proc)
        r.proc(r.handle, type, r.userData, &r.itsStatus, data, length);
}

void Detach(xSockRequestItem& r)
{
    if (r.service && r.service->itsRequest == &r)
        r.service->itsRequest = nullptr;
    r.service = nullptr;
}

// The busy flag keeps a request counted once however many paths end its attempt.
void EndBusy(Queue& q, xSockRequestItem& r)
{
    if (!r.busy)
        return;
    r.busy = false;
    xAssert(q.itsNBusy);
    if (q.itsNBusy > 0)
        --q.itsNBusy;
}

// Deselects and closes the socket; the service may connect again later (unless it has failed for good).
void CloseConnection(Service& s)
{
    if (s.itsSocket != -1)
    {
        // A zero mask stops the socket's notifications before it is closed.
        xSockSelect(s.itsSocket, nullptr, 0, 0, nullptr);
        if (xSockClose(s.itsSocket) != 0)
            xTrace("ERROR: xSockQ failed to close a socket (xSock error #%d).", xSockGetError());
        s.itsSocket = -1;
    }
    // A failed service stays failed so it is never counted usable again.
    if (s.itsConnectState != eConnectFailed)
        s.itsConnectState = eConnectIdle;
    s.itsReadState = eReadIdle;
    s.itsWriteState = eWriteIdle;
    // Held response bytes and unsent request text belong to the dropped connection and are
    // discarded.
    s.buffered = 0;
    s.out.clear();
    s.outSent = 0;
}

// A failed attempt: 15005 allows five sendings in all, the socket errors a sixth.
void FailAttempt(xSockRequestItem& r, int32_t code)
{
    // Only an attempt that is still starting or active is failed, so a second error reported for
    // the same attempt, such as a read error followed by a close, counts once.
    if (r.itsStatus.state != eSockQActive && r.itsStatus.state != eSockQStarting)
        return;
    // A repeatable code may retry only while attempts + 1 stays below cXSockQMaxAttempts; any
    // other code while attempts stays below it.
    bool repeatable =
        code == eSockQErrRepeatable ? r.attempts + 1 < cXSockQMaxAttempts : r.attempts < cXSockQMaxAttempts;
    ++r.attempts;
    // Recorded before Detach clears service, so the retry prefers another server.
    r.lastService = r.service;
    Detach(r);
    if (repeatable)
    {
        r.itsStatus.errorCode = code;
        r.itsStatus.state = eSockQRetry;
    }
    else
    {
        r.itsStatus.errorCode = eSockQErrAttempts;
        r.itsStatus.state = eSockQServiceErr;
    }
}

// The request fails before the connection closes; CloseConnection alone leaves the request bound.
void FailAndClose(Service& s, int32_t code)
{
    if (s.itsRequest)
        FailAttempt(*s.itsRequest, code);
    CloseConnection(s);
}

// Form passwords never reach the trace: the values of "Password" and "PasswordOriginal" show as stars.
std::string MaskPasswords(const std::string& text)
{
    std::string shown = text;
    for (const char* field : {"Password=", "PasswordOriginal="})
    {
        size_t length = std::strlen(field);
        for (size_t at = shown.find(field); at != std::string::npos; at = shown.find(field, at + 1))
        {
            // Only a field at the start of the text or after &, ?, a newline or a space is masked,
            // so "OldPassword=" stays as it is.
            if (at > 0 && std::strchr("&?\n ", shown[at - 1]) == nullptr)
                continue;
            size_t start = at + length;
            // The value runs to the next &, CR, LF or space; example: "a=1&Password=abc&b=2"
            // becomes "a=1&Password=********&b=2".
            size_t end = shown.find_first_of("&\r\n ", start);
            if (end == std::string::npos)
                end = shown.size();
            shown.replace(start, end - start, "********");
        }
    }
    return shown;
}

// Sends until the socket takes everything or would block; a blocked write waits for the next write
// notification, whose handler calls Flush again.
void Flush(Service& s)
{
    while (s.outSent < s.out.size())
    {
        int n = xSockSend(s.itsSocket, s.out.data() + s.outSent, static_cast<int>(s.out.size() - s.outSent),
                          0, nullptr, 0);
        if (n > 0)
        {
            s.outSent += static_cast<size_t>(n);
            continue;
        }
        int error = xSockGetError();
        // A send that takes no bytes is treated like would-block and left for the next write
        // notification.
        if (n == 0 || error == cXSockErrWouldBlock)
        {
            s.itsWriteState = eWriteBlocked;
            return;
        }
        xTrace("ERROR: xSockQ failed to send (xSock error #%d).", error);
        s.itsWriteState = eWriteError;
        FailAndClose(s, eSockQErrWrite);
        return;
    }
    s.out.clear();
    s.outSent = 0;
}

// A TLS server is always reached directly.
bool ViaProxy(const Service& s) { return _xSockQ.proxyPort != 0 && !s.pinCheck; }

// Builds method, target, header and body in one string; example: GET, path "api", command "x?y=1",
// no proxy gives "GET /api/x?y=1 HTTP/1.0\r\n..." followed by the headers.
std::string BuildRequest(const xSockRequestItem& r, const Service& s)
{
    bool proxy = ViaProxy(s);
    bool post = r.method == 1;
    std::string header;
    // A custom header replaces the whole generated text after the target, so it must carry the
    // version, the header lines and the blank line itself.
    if (!r.customHeader.empty())
        header = r.customHeader;
    else
    {
        header = "HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: ";
        header += s.userAgent;
        header += "\r\nHost: ";
        header += s.host;
        header += "\r\nAccept: ";
        header += post || proxy ? "text/plain" : "*/*";
        header += "\r\n";
        if (post)
            header += "Content-length: " + std::to_string(r.body.size()) + "\r\n";
        if (proxy)
            header += "CacheControl: max-age=0\r\n";
        header += "\r\n";
    }
    std::string text = post ? "POST " : "GET ";
    if (proxy)
        text += std::string("http://") + s.host + ":80";
    text += "/";
    if (s.path[0])
        text += std::string(s.path) + "/";
    text += r.command + " " + header + r.body;
    return text;
}

void Read(Service& s);

void Send(xSockRequestItem& r, Service& s)
{
    // Any earlier unsent text is replaced; the request text is built anew for each attempt.
    s.out = BuildRequest(r, s);
    s.outSent = 0;
    xTrace("xSockSend()");
    // Passwords in the request text are starred before tracing.
    xTrace("%s", MaskPasswords(s.out).c_str());
    Flush(s);
    // Bytes that arrived before the request went out are read now: no further read notice comes for them.
    if (s.itsRequest == &r && s.itsReadState == eReadReady)
        Read(s);
}

void Read(Service& s)
{
    xSockRequestItem* r = s.itsRequest;
    if (!r || r->itsStatus.state != eSockQActive || s.itsSocket == -1)
        return;
    // New bytes go after those held from an earlier read, so headers split over several reads are
    // parsed as one block.
    int n =
        xSockRecv(s.itsSocket, s.buffer + s.buffered, cXSockQReceiveBuffer - s.buffered, 0, nullptr, nullptr);
    // Waiting until the next read notification; Send reads early bytes only while the state is
    // still Ready.
    s.itsReadState = eReadWaiting;
    if (n < 0)
    {
        int error = xSockGetError();
        if (error == cXSockErrWouldBlock)
            return;
        xTrace("ERROR: xSockQ failed to receive (xSock error #%d).", error);
        s.itsReadState = eReadError;
        FailAndClose(s, eSockQErrRead);
        return;
    }
    // Zero bytes means nothing is delivered here; the close notification handles the end of the
    // connection.
    if (n == 0)
        return;
    s.buffered += n;
    const char* body = s.buffer;
    size_t available = static_cast<size_t>(s.buffered);
    if (!r->headersParsed)
    {
        xSockQHeaders headers;
        xSockQParseResult result = xSockQParseHeaders(s.buffer, available, &headers);
        // Incomplete headers wait for more data while the buffer has room; a full buffer without a
        // header end fails the attempt.
        if (result == eSockQHeadersIncomplete && s.buffered < cXSockQReceiveBuffer)
            return;
        if (result != eSockQHeadersDone)
        {
            if (result == eSockQHeadersIncomplete)
                xTrace("ERROR: xSockQ got %d bytes without the end of the response headers.", s.buffered);
            // The rest of a refused response would be read as the next one: the connection goes.
            FailAndClose(s, eSockQErrRepeatable);
            return;
        }
        r->headersParsed = 1;
        // From here the content length drives xSockQAccountBody; -1 means unknown.
        r->itsStatus.contentLength = headers.contentLength;
        body += headers.headerLength;
        available -= headers.headerLength;
        if (headers.contentLength == 0)
            xTrace("xSockQ: The response is empty (Content-Length: 0).");
    }
    // Body bytes are delivered straight from the buffer, so nothing stays held after the headers
    // are parsed.
    s.buffered = 0;
    // Splits the bytes on hand into content to deliver, whether the content is complete, and
    // whether extra bytes follow it.
    xSockQBodyStep step =
        xSockQAccountBody(r->itsStatus.contentLength, r->itsStatus.bytesReceived, available);
    if (step.deliver > 0)
    {
        r->itsStatus.bytesReceived += step.deliver;
        Notify(*r, eSockQNotifyData, body, step.deliver);
    }
    // Checked again because the data callback may have released the request or moved it on;
    // Finishing is completed by the next idle turn.
    if (step.finished && r->itsStatus.state == eSockQActive && s.itsRequest == r)
        r->itsStatus.state = eSockQFinishing;
    if (step.surplus)
    {
        xTrace("Attention: xSockQ dropped %zu bytes after the end of the content.", available - step.deliver);
        CloseConnection(s);
    }
}

const char* EventName(uint16_t event)
{
    switch (event)
    {
    case eXSockEventRead:
        return "FD_READ";
    case eXSockEventWrite:
        return "FD_WRITE";
    case eXSockEventConnect:
        return "FD_CONNECT";
    case eXSockEventClose:
        return "FD_CLOSE";
    default:
        return "unknown";
    }
}

void OnSocketEvent(Service& s, uint16_t event, uint16_t error)
{
    xSockRequestItem* r = s.itsRequest;
    if (error != 0)
    {
        xTrace("ERROR: xSockQ: Asynchronous request failed.  event=%d(%s) error=%d", event, EventName(event),
               error);
        int32_t code = eSockQErrClose;
        // Example: a connect error bumps connectFailures and retries later; a close error or
        // unknown event marks the service failed for good.
        switch (event)
        {
        case eXSockEventRead:
            s.itsReadState = eReadError;
            code = eSockQErrRead;
            break;
        case eXSockEventWrite:
            s.itsWriteState = eWriteError;
            code = eSockQErrWrite;
            break;
        case eXSockEventConnect:
            code = eSockQErrConnect;
            // A server whose key is refused, or that does not speak TLS, is not asked again.
            if (++s.connectFailures >= cMaxConnectFailures || error == eXSockTlsKeyRefused ||
                error == eXSockTlsFailed)
                s.itsConnectState = eConnectFailed;
            break;
        default:
            s.itsConnectState = eConnectFailed;
            break;
        }
        FailAndClose(s, code);
        return;
    }
    xTrace("xSockQ: Asynchronous request completed.  message=%d event=%d(%s)", cSocketMessage, event,
           EventName(event));
    switch (event)
    {
    case eXSockEventConnect:
        // Only a pending connect becomes valid; the service is ready for a request once a write
        // notification also arrives.
        if (s.itsConnectState == eConnectPending)
            s.itsConnectState = eConnectValid;
        break;
    case eXSockEventWrite:
        s.itsWriteState = eWriteReady;
        // Resumes request text left unsent when an earlier write blocked.
        if (s.outSent < s.out.size())
            Flush(s);
        break;
    case eXSockEventRead:
        s.itsReadState = eReadReady;
        if (r && r->itsStatus.state == eSockQActive)
            Read(s);
        break;
    case eXSockEventClose:
        s.itsConnectState = eConnectClosing;
        s.closeTime = xTickCount();
        // A response with no bytes yet is retried at once; one already under way is left to the
        // close grace in RunConnection.
        if (r && r->itsStatus.state == eSockQActive && r->itsStatus.bytesReceived == 0)
            FailAndClose(s, eSockQErrRepeatable);
        break;
    default:
        break;
    }
}

void OnLookup(Service& s, uint16_t event, uint16_t error)
{
    // The task is done whatever the outcome, so DestroyService will not cancel it.
    s.itsTask = 0;
    if (error != 0)
    {
        xTrace("ERROR: xSockQ: Host lookup of %s failed (error %d).", s.host, error);
        s.itsAddrState = eAddrFailed;
        return;
    }
    xTrace("xSockQ: Asynchronous request completed.  message=%d event=%d(%s)", cLookupMessage, event,
           EventName(event));
    const xHostEnt* he = reinterpret_cast<const xHostEnt*>(s.lookupBuffer);
    if (!he->addrList || !he->addrList[0])
    {
        s.itsAddrState = eAddrFailed;
        return;
    }
    // Only the first address of the lookup result is used.
    std::memcpy(s.address.addr, he->addrList[0], 4);
    // A proxy address found by one service is kept for every other service that goes through the
    // proxy.
    if (ViaProxy(s))
    {
        std::memcpy(_xSockQ.proxyAddress, he->addrList[0], 4);
        _xSockQ.proxyAddressKnown = true;
    }
    s.itsAddrState = eAddrValid;
}

void SocketNotify(uint32_t message, uint16_t event, void* userData, uint16_t error)
{
    // userData is the Service passed to xSockSelect or xSockGetHostByName.
    Service* s = static_cast<Service*>(userData);
    if (!s)
        return;
    uint32_t now = xTickCount();
    s->lastEventTime = now;
    if (_xSockQ.watchdogArmed)
        _xSockQ.watchdogDeadline = now + _xSockQ.timeoutMs;
    if (message == cLookupMessage)
        OnLookup(*s, event, error);
    else
        OnSocketEvent(*s, event, error);
}

void TraceAddress(const Service& s)
{
    xTrace("    address: %d.%d.%d.%d", s.address.addr[0], s.address.addr[1], s.address.addr[2],
           s.address.addr[3]);
}

// Tries, in order, the saved proxy address, a dotted address, then an asynchronous lookup whose
// result arrives through OnLookup.
void Resolve(Service& s)
{
    bool proxy = ViaProxy(s);
    const char* name = proxy ? _xSockQ.proxyHost : s.host;
    s.address.family = cXSockFamilyInet;
    s.address.port = proxy ? _xSockQ.proxyPort : s.urlPort;
    if (proxy && _xSockQ.proxyAddressKnown)
    {
        std::memcpy(s.address.addr, _xSockQ.proxyAddress, 4);
        s.itsAddrState = eAddrValid;
        return;
    }
    if (xSockParseDotted(name, s.address.addr))
    {
        xTrace("xSockQ: IP address used.");
        TraceAddress(s);
        if (proxy)
        {
            std::memcpy(_xSockQ.proxyAddress, s.address.addr, 4);
            _xSockQ.proxyAddressKnown = true;
        }
        s.itsAddrState = eAddrValid;
        return;
    }
    xTrace("xSockQ: Asynchronous DNS lookup.  message=%d", cLookupMessage);
    xTrace("    name: %s", name);
    s.itsAddrState = eAddrLookup;
    s.itsTask =
        xSockGetHostByName(name, s.lookupBuffer, sizeof s.lookupBuffer, &SocketNotify, cLookupMessage, &s);
    // Checking the state as well as the task covers a lookup that completed or failed during the
    // call; a lookup that could not start leaves the service Idle and throws.
    if (!s.itsTask && s.itsAddrState == eAddrLookup)
    {
        s.itsAddrState = eAddrIdle;
        xThrow(1);
    }
}

// Sockets are created only while some request of the queue is waiting; the connect result comes
// later through OnSocketEvent.
void RunConnection(Service& s, bool anyWaiting)
{
    if (s.itsAddrState == eAddrIdle)
        Resolve(s);
    if (s.itsAddrState != eAddrValid)
        return;
    switch (s.itsConnectState)
    {
    case eConnectIdle:
        if (!anyWaiting)
            return;
        xTrace("xSockQ: Create socket.");
        s.itsSocket = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
        if (s.itsSocket == -1)
            xThrow(xSockGetError());
        xTrace("xSockQ: Create socket success.");
        if (xSockSelect(s.itsSocket, &SocketNotify, cSelectEvents, cSocketMessage, &s) != 0)
        {
            // The socket is closed before throwing so no half-set connection stays open.
            int16_t error = xSockGetError();
            CloseConnection(s);
            xThrow(error ? error : 1);
        }
        if (s.pinCheck)
        {
            char peer[XSOCKQ_MAXSERVICENAME + 8];
            // The TLS peer is the URL's own host and port, which ViaProxy guarantees is reached
            // directly.
            std::snprintf(peer, sizeof peer, "%s:%u", s.host, static_cast<unsigned>(NetworkOrder(s.urlPort)));
            if (xSockSetTls(s.itsSocket, peer, s.pinCheck) != 0)
            {
                int16_t error = xSockGetError();
                CloseConnection(s);
                xThrow(error ? error : 1);
            }
        }
        s.itsConnectState = eConnectOpen;
        [[fallthrough]];
    case eConnectOpen: {
        xTrace("xSockQ: Asynchronous connect socket.  message=%d", cSocketMessage);
        TraceAddress(s);
        xTrace("    port: %d", NetworkOrder(s.address.port));
        int rc = xSockConnect(s.itsSocket, &s.address, sizeof s.address);
        // Any other failure leaves the socket open; the connect is tried again on the next turn.
        if (rc == 0 || rc == cXSockErrWouldBlock)
            s.itsConnectState = eConnectPending;
        break;
    }
    case eConnectClosing:
        if (s.itsRequest && s.itsRequest->itsStatus.state == eSockQActive)
        {
            // Unsigned tick subtraction survives wrap; example: grace 500 and closeTime 1000 keep
            // waiting through tick 1499, and at tick 1500 the request is retried.
            if (xTickCount() - s.closeTime <= cXSockQCloseGraceMs - 1)
                return;
            FailAttempt(*s.itsRequest, eSockQErrRepeatable);
        }
        else if (s.itsRequest)
            xAssert(s.itsRequest->itsStatus.state == eSockQFinishing);
        CloseConnection(s);
        break;
    default:
        break;
    }
}

// Clears the slot's strings so a reused slot holds no text from the last request, then returns the
// ref to the list.
void FreeRequest(Queue& q, xDEQRef ref)
{
    xSockRequestItem& r = q.items[ref - 1];
    r.inUse = false;
    r.command.clear();
    r.customHeader.clear();
    r.body.clear();
    q.requests->ReleaseRef(ref, 1);
}

// Moves every request one step; a request released in a callback is freed only here, so handles
// seen inside notifications stay valid.
void RunRequests(Queue& q, bool* anyWaiting)
{
    bool noneReady = false;
    for (xDEQRef ref = q.requests->GetInUseTail(); ref;)
    {
        xDEQRef prev = q.requests->GetPrev(ref);
        xSockRequestItem& r = q.items[ref - 1];
        switch (r.itsStatus.state)
        {
        case eSockQIdle: {
            *anyWaiting = true;
            // Once no free ready service exists, later waiting requests skip the search this turn.
            if (noneReady)
                break;
            int usable = CountUsable(q);
            if (usable == 0)
            {
                r.itsStatus.errorCode = eSockQErrNoService;
                r.itsStatus.state = eSockQServiceErr;
                break;
            }
            bool anyReady = false;
            Service* s = FindReady(q, r, usable, &anyReady);
            if (!s)
            {
                // Waiting only because the last failed service was skipped does not stop the
                // search for later requests.
                noneReady = noneReady || !anyReady;
                break;
            }
            r.service = s;
            s->itsRequest = &r;
            r.itsStatus.state = eSockQStarting;
            [[fallthrough]];
        }
        case eSockQStarting:
            // The start notification sees fresh counters; its callback may release the request or
            // change its state, which stops the send.
            r.itsStatus.bytesReceived = 0;
            r.itsStatus.contentLength = -1;
            Notify(r, eSockQNotifyStart);
            if (r.itsStatus.state != eSockQStarting || !r.service)
                break;
            r.itsStatus.state = eSockQActive;
            r.busy = true;
            ++q.itsNBusy;
            Send(r, *r.service);
            break;
        case eSockQFinishing:
            // The response is complete; the service is freed for the next request while the
            // connection stays open.
            Detach(r);
            r.itsStatus.state = eSockQDone;
            EndBusy(q, r);
            Notify(r, eSockQNotifyDone);
            break;
        case eSockQRetry:
            EndBusy(q, r);
            r.headersParsed = 0;
            Notify(r, eSockQNotifyError);
            // Back to Idle for another assignment, unless the error callback changed the state.
            if (r.itsStatus.state == eSockQRetry)
                r.itsStatus.state = eSockQIdle;
            break;
        case eSockQServiceErr:
            EndBusy(q, r);
            Notify(r, eSockQNotifyError);
            if (r.itsStatus.state == eSockQServiceErr)
                r.itsStatus.state = eSockQDone;
            break;
        case eSockQReleased:
            // A request still bound to its service may have part of a response pending, which is
            // why its connection closes.
            if (r.service && r.service->itsRequest == &r)
            {
                // Released in the middle of its response: the rest would be read as the next response.
                Service* s = r.service;
                Detach(r);
                CloseConnection(*s);
            }
            Detach(r);
            EndBusy(q, r);
            FreeRequest(q, ref);
            --_xSockQ.releasedCount;
            break;
        default:
            break;
        }
        ref = prev;
    }
}

// Clears every pointer to the service before deleting it and cancels any lookup, so no result is
// written to a freed buffer.
void DestroyService(Queue& q, xDEQRef ref)
{
    Service* s = reinterpret_cast<Service*>(q.itsServiceList->GetDataItem(ref));
    if (!s)
        return;
    if (s->itsRequest)
    {
        s->itsRequest->service = nullptr;
        s->itsRequest = nullptr;
    }
    for (xSockRequestItem& r : q.items)
        if (r.lastService == s)
            r.lastService = nullptr;
    if (s->itsTask)
        xSockCancelAsyncRequest(s->itsTask);
    CloseConnection(*s);
    q.itsServiceList->ReleaseRef(ref, 1);
    delete s;
}

// Services go first, since they point at request slots that FreeRequest clears.
void DestroyQueue(Queue* q)
{
    while (xDEQRef ref = q->itsServiceList->GetInUseHead())
        DestroyService(*q, ref);
    while (xDEQRef ref = q->requests->GetInUseHead())
        FreeRequest(*q, ref);
    delete q->itsServiceList;
    delete q->requests;
    delete q;
}

xSockQRequest AddRequest(xSockQHandle queue, int method, const char* cmd, const char* customHeader,
                         const char* body, xSockQNotifyProc proc, void* userData)
{
    Queue* q = QueueOf(queue);
    xAssert(q);
    if (!q)
        return 0;
    xAssert(cmd);
    if (!cmd || !xVerify(strlen(cmd) < XSOCKQ_MAXSERVERFILEPATH))
        return 0;
    if (!xSockQIsRequestWord(cmd))
    {
        xTrace("ERROR: xSockQ refused a request target with a control byte, space or non-ASCII character.");
        return 0;
    }
    if (!xVerify(customHeader == NULL || strlen(customHeader) < XSOCKQ_MAXSERVERARGS))
        return 0;
    if (q->requests->IsFull())
    {
        xTrace("ERROR: xSockQ: Every request of the queue is in use.");
        xThrow(1);
        return 0;
    }
    // The new ref picks the slot: ref n uses items[n - 1].
    xDEQRef ref = q->requests->ReserveRef(0, 0, 1);
    if (ref == 0 || ref > q->items.size())
    {
        xThrow(1);
        return 0;
    }
    xSockRequestItem& r = q->items[ref - 1];
    // The slot is reset fully so nothing of a former request carries over.
    r = xSockRequestItem{};
    r.inUse = true;
    r.handle = (static_cast<uint32_t>(q->handle) << 16) | ref;
    r.proc = proc;
    r.userData = userData;
    r.method = method;
    r.command = cmd;
    // An empty custom header counts as none and the generated header is used.
    r.hasCustomHeader = customHeader && customHeader[0] ? 1 : 0;
    if (r.hasCustomHeader)
        r.customHeader = customHeader;
    if (body)
        r.body = body;
    r.itsStatus = {eSockQIdle, -1, 0, 0};
    return r.handle;
}
} // namespace

// Refuses any byte up to 0x20, which covers control bytes and space, and any from 0x7F up; an
// empty string passes.
bool xSockQIsRequestWord(const char* text)
{
    if (!text)
        return false;
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) <= 0x20 || static_cast<unsigned char>(*c) >= 0x7F)
            return false;
    return true;
}

// Counted: only the first call takes the settings, and later calls ignore their arguments until
// cleanup brings the count to zero.
int16_t xSockQStartup(int16_t maxQueues, const char* proxyURL, uint32_t notificationTimeoutMs, int16_t)
{
    if (_xSockQ.startupCount == 0)
    {
        _xSockQ = Engine{};
        _xSockQ.timeoutMs = notificationTimeoutMs;
        if (proxyURL && proxyURL[0])
        {
            // Prefixing "//" makes xSockURLSplit read the text as a host with an optional port.
            std::string url = std::string("//") + proxyURL;
            uint16_t port = 0;
            xSockURLSplit(url.c_str(), _xSockQ.proxyHost, sizeof _xSockQ.proxyHost, nullptr, 0, &port);
            _xSockQ.proxyPort = port ? port : NetworkOrder(cDefaultProxyPort);
        }
        _xSockQ.pQList = xNew xDEQList(maxQueues > 0 ? maxQueues : 1);
    }
    return ++_xSockQ.startupCount;
}

// Only the call that brings the count to zero destroys the queues and resets the engine.
int16_t xSockQCleanup()
{
    if (_xSockQ.startupCount <= 0)
        return 0;
    if (--_xSockQ.startupCount > 0)
        return _xSockQ.startupCount;
    while (xDEQRef ref = _xSockQ.pQList->GetInUseHead())
    {
        Queue* q = reinterpret_cast<Queue*>(_xSockQ.pQList->GetDataItem(ref));
        _xSockQ.pQList->ReleaseRef(ref, 1);
        if (q)
            DestroyQueue(q);
    }
    delete _xSockQ.pQList;
    _xSockQ = Engine{};
    return 0;
}

// Any throw while the parts are built is caught by xProtected, the partial queue is deleted, and
// the code is thrown again.
xSockQHandle xSockQCreate(int16_t maxRequests, int16_t maxServices)
{
    xAssert(maxRequests > 0);
    xAssert(maxServices > 0);
    if (!_xSockQ.pQList || maxRequests <= 0 || maxServices <= 0 || _xSockQ.pQList->IsFull())
    {
        xThrow(1);
        return 0;
    }
    Queue* q = xNew Queue();
    int16_t code = xProtected([&] {
        q->requests = xNew xDEQList(maxRequests);
        q->items.resize(static_cast<size_t>(maxRequests));
        q->itsServiceList = xNew xDEQList(maxServices);
        q->handle =
            static_cast<xSockQHandle>(_xSockQ.pQList->ReserveRef(reinterpret_cast<xDEQData>(q), 0, 1));
        if (q->handle <= 0)
            xThrow(1);
    });
    if (code != 0)
    {
        delete q->itsServiceList;
        delete q->requests;
        delete q;
        xThrow(code);
        return 0;
    }
    return q->handle;
}

void xSockQDestroy(xSockQHandle queue)
{
    Queue* q = QueueOf(queue);
    if (!xVerify(q))
        return;
    _xSockQ.pQList->ReleaseRef(static_cast<xDEQRef>(queue), 1);
    DestroyQueue(q);
}

// Refuses URLs whose parts are too long or hold bytes that would break the request line; returns 0
// on refusal.
xSockQService xSockQServiceAdd(xSockQHandle queue, const char* url, const char* userAgent)
{
    Queue* q = QueueOf(queue);
    if (!xVerify(q) || !xVerify(url))
        return 0;
    xAssert(strlen(url) < (XSOCKQ_MAXSERVICENAME + XSOCKQ_MAXSERVERFILEPATH));
    // Split into room for the whole URL first: a host or path too long for the service is refused, not cut.
    std::string full = std::string("//") + url;
    // Buffers sized for the whole URL let a long host or path be measured and refused rather than
    // cut.
    std::vector<char> host(full.size() + 1), path(full.size() + 1);
    uint16_t port = 0;
    xSockURLSplit(full.c_str(), host.data(), host.size(), path.data(), path.size(), &port);
    if (!xVerify(strlen(host.data()) < XSOCKQ_MAXSERVICENAME) ||
        !xVerify(strlen(path.data()) < XSOCKQ_MAXSERVERFILEPATH) || strlen(url) >= cMaxURL)
        return 0;
    // A user agent may contain spaces, unlike the host and path, because it is a header value.
    bool agentPlain = !userAgent || std::none_of(userAgent, userAgent + strlen(userAgent), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
    });
    if (!xSockQIsRequestWord(host.data()) || !xSockQIsRequestWord(path.data()) || !agentPlain)
    {
        xTrace(
            "ERROR: xSockQ refused a server with a control byte, space or non-ASCII character in its name, "
            "path or user agent.");
        return 0;
    }
    if (q->itsServiceList->IsFull())
    {
        xTrace("ERROR: xSockQ: The queue has no room for another service.");
        return 0;
    }
    Service* s = xNew Service();
    s->queue = q;
    std::snprintf(s->host, sizeof s->host, "%s", host.data());
    std::snprintf(s->path, sizeof s->path, "%s", path.data());
    std::snprintf(s->userAgent, sizeof s->userAgent, "%s", userAgent ? userAgent : "");
    s->urlPort = port ? port : NetworkOrder(cDefaultPort);
    s->address.family = cXSockFamilyInet;
    // Resolve sets the port again on each resolve, including after the TLS flag makes the service
    // direct.
    s->address.port = _xSockQ.proxyPort ? _xSockQ.proxyPort : s->urlPort;
    xDEQRef ref = q->itsServiceList->ReserveRef(reinterpret_cast<xDEQData>(s), 0, 1);
    s->handle = (static_cast<uint32_t>(q->handle) << 16) | ref;
    return s->handle;
}

xSockQService xSockQServiceAddTls(xSockQHandle queue, const char* url, const char* userAgent,
                                  xSockPinCheckProc check)
{
    // The check is set before any idle turn, so the first resolve and connect already go direct
    // and use TLS.
    xSockQService handle = xSockQServiceAdd(queue, url, userAgent);
    Service* s = handle ? ServiceOf(handle) : nullptr;
    if (!s)
        return 0;
    s->pinCheck = check;
    return handle;
}

void xSockQServiceRemove(xSockQService service)
{
    Service* s = ServiceOf(service);
    if (!xVerify(s))
        return;
    DestroyService(*s->queue, static_cast<xDEQRef>(service & 0xFFFF));
}

xSockQRequest xSockQHTTPGet(xSockQHandle queue, const char* cmd, const char* customHeader, const char* body,
                            xSockQNotifyProc proc, void* userData)
{
    return AddRequest(queue, 0, cmd, customHeader, body, proc, userData);
}

xSockQRequest xSockQHTTPPost(xSockQHandle queue, const char* cmd, const char* customHeader, const char* body,
                             xSockQNotifyProc proc, void* userData)
{
    return AddRequest(queue, 1, cmd, customHeader, body, proc, userData);
}

// A freed or unknown handle reports Done with no data.
void xSockQGetStatus(xSockQRequest request, xSockQStatus* status)
{
    xSockRequestItem* r = RequestOf(request);
    if (!status)
        return;
    *status = r ? r->itsStatus : xSockQStatus{eSockQDone, -1, 0, 0};
}

void xSockQRelease(xSockQRequest request)
{
    xAssert(request & 0xffff0000);
    xSockRequestItem* r = RequestOf(request);
    if (!r || r->itsStatus.state == eSockQReleased)
        return;
    int32_t state = r->itsStatus.state;
    // A finished request gets no cancel notification; the slot is freed by the next idle turn.
    if (state != eSockQDone && state != eSockQServiceErr)
        Notify(*r, eSockQNotifyCancel);
    r->itsStatus.state = eSockQReleased;
    ++_xSockQ.releasedCount;
}

// Requests step before connections, so a request released or finished this turn frees its service
// before connections are run.
int16_t xSockQIdle()
{
    if (!_xSockQ.pQList)
        return 0;
    for (xDEQRef ref = _xSockQ.pQList->GetInUseTail(); ref;)
    {
        xDEQRef prev = _xSockQ.pQList->GetPrev(ref);
        if (Queue* q = reinterpret_cast<Queue*>(_xSockQ.pQList->GetDataItem(ref)))
        {
            bool anyWaiting = false;
            RunRequests(*q, &anyWaiting);
            ForEachService(*q, [&](Service& s) { RunConnection(s, anyWaiting); });
        }
        ref = prev;
    }
    // The watchdog is disarmed before throwing, so it fires once until
    // xSockQTriggerNotificationTimeout arms it again.
    if (_xSockQ.watchdogArmed && xTimeHasCome(_xSockQ.watchdogDeadline, xTickCount()))
    {
        _xSockQ.watchdogArmed = false;
        xTrace("ERROR: xSockQ: No socket notification within %u ms.", _xSockQ.timeoutMs);
        xThrow(eSockQErrWatchdog);
    }
    return 0;
}

void xSockQTriggerNotificationTimeout(int32_t milliseconds)
{
    // 0x7FFFFFFF disarms the watchdog; any other value arms it for that many milliseconds from
    // now.
    if (milliseconds == 0x7FFFFFFF)
    {
        _xSockQ.watchdogArmed = false;
        return;
    }
    _xSockQ.watchdogArmed = true;
    _xSockQ.watchdogDeadline = xTickCount() + static_cast<uint32_t>(milliseconds);
}

// Reports whether an idle turn would change anything for the queue, checking the same states that
// RunRequests and RunConnection act on.
bool xSockQHasPendingWork(xSockQHandle queue)
{
    Queue* q = QueueOf(queue);
    if (!q)
        return false;
    bool anyWaiting = false;
    bool step = false;
    int usable = CountUsable(*q);
    for (xDEQRef ref = q->requests->GetInUseHead(); ref && !step; ref = q->requests->GetNext(ref))
    {
        const xSockRequestItem& r = q->items[ref - 1];
        switch (r.itsStatus.state)
        {
        case eSockQIdle: {
            anyWaiting = true;
            bool anyReady = false;
            step = usable == 0 || FindReady(*q, r, usable, &anyReady) != nullptr;
            break;
        }
        case eSockQStarting:
        case eSockQFinishing:
        case eSockQRetry:
        case eSockQServiceErr:
        case eSockQReleased:
            step = true;
            break;
        default:
            break;
        }
    }
    ForEachService(*q, [&](Service& s) {
        if (s.itsAddrState == eAddrIdle)
            step = true;
        else if (s.itsAddrState == eAddrValid)
        {
            if ((s.itsConnectState == eConnectIdle || s.itsConnectState == eConnectOpen) && anyWaiting)
                step = true;
            if (s.itsConnectState == eConnectClosing &&
                !(s.itsRequest && s.itsRequest->itsStatus.state == eSockQActive))
                step = true;
        }
    });
    uint32_t due = 0;
    return step || (xSockQGetDueTime(queue, &due) && xTimeHasCome(due, xTickCount()));
}

// Earliest of the close-grace deadlines of active requests and the watchdog deadline, compared by
// signed difference so tick wrap is handled; example: 0xFFFFFFF0 stays before 0x10.
bool xSockQGetDueTime(xSockQHandle queue, uint32_t* due)
{
    Queue* q = QueueOf(queue);
    bool found = false;
    auto consider = [&](uint32_t when) {
        if (!found || static_cast<int32_t>(when - *due) < 0)
            *due = when;
        found = true;
    };
    if (q)
        ForEachService(*q, [&](Service& s) {
            if (s.itsConnectState == eConnectClosing && s.itsRequest &&
                s.itsRequest->itsStatus.state == eSockQActive)
                consider(s.closeTime + cXSockQCloseGraceMs - 1);
        });
    if (_xSockQ.watchdogArmed)
        consider(_xSockQ.watchdogDeadline);
    return found;
}
