// The HTTP/1.0 request engine: queues of GET and POST requests, each served by one or more servers
// ("services") over asynchronous sockets, with retries, a response-header parser and progress reported
// through a notification procedure. Driven by xSockQIdle from the main loop and by socket notifications.
#pragma once
#include "XPlat/X/xSock.h"
#include <cstddef>
#include <cstdint>

constexpr int XSOCKQ_MAXSERVICENAME = 100;
constexpr int XSOCKQ_MAXSERVERFILEPATH = 256;
constexpr int XSOCKQ_MAXSERVERARGS = 512;
constexpr int cXSockQReceiveBuffer = 16384;
constexpr int cXSockQMaxAttempts = 5;
// After the server closed, an unfinished response gets this long before the attempt fails.
constexpr uint32_t cXSockQCloseGraceMs = 10000;

using xSockQHandle = int16_t;
using xSockQRequest = uint32_t;
using xSockQService = uint32_t;

enum xSockQState : int32_t
{
    eSockQIdle = 0,
    eSockQStarting = 1,
    eSockQActive = 2,
    eSockQFinishing = 3,
    eSockQDone = 4,
    eSockQReleased = 5,
    eSockQRetry = 6,
    eSockQServiceErr = 7,
};

enum xSockQNotify : uint16_t
{
    eSockQNotifyStart = 1,
    eSockQNotifyData = 2,
    eSockQNotifyDone = 3,
    eSockQNotifyCancel = 4,
    eSockQNotifyError = 5,
};

enum : int32_t
{
    eSockQErrConnect = 15001,
    eSockQErrRead = 15002,
    eSockQErrWrite = 15003,
    eSockQErrClose = 15004,
    eSockQErrRepeatable = 15005,
    eSockQErrWatchdog = 15006,
    eSockQErrAttempts = 15007,
    eSockQErrNoService = 15008,
};

struct xSockQStatus
{
    int32_t state;
    int32_t contentLength; // -1 until the headers give it
    int32_t bytesReceived;
    int32_t errorCode;
};
static_assert(sizeof(xSockQStatus) == 16);

using xSockQNotifyProc = void (*)(xSockQRequest request, uint16_t type, void* userData, xSockQStatus* status,
                                  const char* data, int32_t length);

// The first start-up clears the engine; a proxy URL ("host[:port]", port 8080 by default) sends every
// request through that proxy. Every call counts; the last cleanup destroys every queue.
int16_t xSockQStartup(int16_t maxQueues, const char* proxyURL, uint32_t notificationTimeoutMs,
                      int16_t unused);
int16_t xSockQCleanup();

// Raises 1 when no queue can be made.
xSockQHandle xSockQCreate(int16_t maxRequests, int16_t maxServices);
void xSockQDestroy(xSockQHandle queue);
// True when the text can stand in a request line or a Host line as it is: printable ASCII without spaces
// (a control byte would end the line early and let the rest be read as a header of its own).
bool xSockQIsRequestWord(const char* text);

// url is "host[:port][/path]" without a scheme. Returns 0 (nothing added) for a host over 99 or a path over
// 255 characters, and for a host or path that is not a request word (a user agent with a control byte
// too).
xSockQService xSockQServiceAdd(xSockQHandle queue, const char* url, const char* userAgent);
// The same for a server that speaks TLS and must present a key check accepts (never through the proxy,
// which would see only the encrypted stream and could not route it).
xSockQService xSockQServiceAddTls(xSockQHandle queue, const char* url, const char* userAgent,
                                  xSockPinCheckProc check);
void xSockQServiceRemove(xSockQService service);

// The texts are copied. Returns 0 for a command of 256 characters or more or one that is not a request
// word, or a custom header of 512 or more; raises 1 when every request item of the queue is in use.
xSockQRequest xSockQHTTPGet(xSockQHandle queue, const char* cmd, const char* customHeader, const char* body,
                            xSockQNotifyProc proc, void* userData);
xSockQRequest xSockQHTTPPost(xSockQHandle queue, const char* cmd, const char* customHeader, const char* body,
                             xSockQNotifyProc proc, void* userData);
void xSockQGetStatus(xSockQRequest request, xSockQStatus* status);
// Ends the caller's interest: an unfinished request is told eSockQNotifyCancel; the item goes at the next
// idle turn.
void xSockQRelease(xSockQRequest request);

// Runs every queue's request and connection machines, then the watchdog (which raises 15006).
int16_t xSockQIdle();
// Arms the watchdog that many milliseconds from now; 0x7FFFFFFF disarms it.
void xSockQTriggerNotificationTimeout(int32_t milliseconds);

// For the main loop's decision to sleep: true while a request or connection of the queue has a step to
// take at the next idle turn; the earliest time a waiting step comes due (grace after a close, watchdog).
bool xSockQHasPendingWork(xSockQHandle queue);
bool xSockQGetDueTime(xSockQHandle queue, uint32_t* due);
