// HTTP client: requests, the engine's notifications for GETs and POSTs, time-outs and the owner's
// notifications.
#include "GameClient/HTTP/HTTPClient.h"
#include "GameClient/Config/SecureTransport.h"
#include "GameClient/Config/ServerPins.h"
#include "XPlat/X/Sound/Mixer.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xFileSystem.h"
#include "XPlat/X/xTrace.h"
#include "XPlat/X/xUnzip.h"
#include <cstdio>
#include <cstring>

namespace
{
// The time given to xMixerCheckpoint for each written GET data piece and each decompressed output
// buffer.
constexpr uint32_t cCheckpointMs = 250;
// The size sent with the destination path in GET done notifications and events.
constexpr intptr_t cFileSpecBytes = xFileSpec::cMaxPath + 1;

// An engine error in this range, reported with the eSockQRetry state, is not passed to the owner,
// because the engine tries the request again.
bool IsRecoverable(int32_t code) { return code >= eSockQErrConnect && code <= eSockQErrWatchdog; }
} // namespace

// One record per engine request, keyed by its id in m_requests. GET fields stream the body into
// the destination file, and POST fields fill the owner's buffer. A record lives on after its final
// notification until Reap deletes it outside the handlers.
struct HTTPClient::Request : public xObject
{
    int16_t type = eHTTPRequestGet;
    xSockQRequest id = 0;
    uint32_t lastActivity = 0;
    bool hasActivity = false;
    // Set by Cancel or the destructor; OnEngine then only cleans up and tells the owner nothing.
    int16_t canceled = 0;
    // The final notification has gone out: anything the engine still says about it is ignored.
    bool finished = false;

    xFileSpec destination;
    // The destination file while it is being written; cFileClosed when none is open.
    xFileHandle m_hResponseClientFile = cFileClosed;
    // Only the first data piece checks the announced content length against cUnzipMaxOutput.
    int16_t dataSeen = 0;
    // Nonzero while an unzip stream is open for this download, with m_hZip holding its handle.
    int16_t compressed = 0;
    int16_t m_hZip = 0;
    // The first bytes are held back until four are in, to tell a "ZIP " container from plain content.
    char head[4] = {};
    int headCount = 0;
    bool decided = false;
    // Plain body bytes written so far, checked against cUnzipMaxOutput.
    uint64_t written = 0;

    // The owner's response buffer, which is not freed here; stored counts the bytes copied into
    // it, up to capacity.
    char* m_pResponseClientBuffer = nullptr;
    int32_t capacity = 0;
    int32_t stored = 0;
};

HTTPClient::HTTPClient(EventHandler* pParent) : EventHandler(pParent) { SetName("HTTPClient"); }

// Each unfinished request is marked canceled and finished before its release, so anything the
// engine still reports is ignored. m_depth is reset to 0 so that Reap deletes every record.
HTTPClient::~HTTPClient()
{
    for (auto& [id, r] : m_requests)
        if (!r->finished)
        {
            r->canceled = 1;
            r->finished = true;
            xSockQRelease(id);
            if (r->type == eHTTPRequestGet)
                CleanupCanceledFile(*r);
        }
    m_depth = 0;
    Reap();
    RemoveContentServices();
    if (m_queue)
        xSockQDestroy(m_queue);
    delete[] m_pUnzipBuffer;
}

// Must run before AddContentService, Get and Post, which all use m_queue. If the queue cannot be
// created, cNoQueueCode is thrown. The unzip buffer is allocated once and shared by all downloads.
void HTTPClient::Init(const char* pcszUserAgent)
{
    xAssert(pcszUserAgent);
    std::snprintf(m_userAgent, sizeof m_userAgent, "%s", pcszUserAgent ? pcszUserAgent : "");
    xSockQHandle queue = 0;
    int16_t code = xProtected([&] { queue = xSockQCreate(cMaxRequests, MAX_SERVER_COUNT); });
    if (code != 0 || queue <= 0)
    {
        xTrace(
            "ERROR: HTTPClient could not create an xSockQ server queue.  Have you called xSockQStartup()?");
        xThrow(cNoQueueCode);
        return;
    }
    m_queue = queue;
    if (!m_pUnzipBuffer)
        m_pUnzipBuffer = new char[ZIP_DECOMPRESS_BUFFER_SIZE];
}

// Returns the new service count, or 0 when MAX_SERVER_COUNT services are already added or the
// engine refuses the service.
int HTTPClient::AddContentService(const char* pszServerName, int port)
{
    if (!xVerify(m_nContentServiceCount < MAX_SERVER_COUNT))
        return 0;
    char url[XSOCKQ_MAXSERVICENAME + XSOCKQ_MAXSERVERFILEPATH + 16];
    std::snprintf(url, sizeof url, "%s:%d", pszServerName ? pszServerName : "", port);
    // A port the dispatch file marks as TLS is reached over TLS, with the server's key pinned.
    m_aContentServices[m_nContentServiceCount] =
        SecureTransport::HttpUsesTls(static_cast<uint16_t>(port))
            ? xSockQServiceAddTls(m_queue, url, m_userAgent, &ServerPins::Check)
            : xSockQServiceAdd(m_queue, url, m_userAgent);
    if (!xVerify(m_aContentServices[m_nContentServiceCount] != 0))
        return 0;
    return ++m_nContentServiceCount;
}

// Removes the services in the reverse of their adding order and clears each slot.
void HTTPClient::RemoveContentServices()
{
    while (m_nContentServiceCount > 0)
    {
        --m_nContentServiceCount;
        xSockQServiceRemove(m_aContentServices[m_nContentServiceCount]);
        m_aContentServices[m_nContentServiceCount] = 0;
    }
}

// Once a proc is set, NotifyParent calls it instead of posting events to the parent.
void HTTPClient::SetNotifyProc(HTTPNotifyProc pNotifyProc, void* user)
{
    xAssert(pNotifyProc);
    m_pNotifyProc = pNotifyProc;
    m_notifyUser = user;
}

// The record is added only after the engine accepts the request; on failure the owner gets a
// failure with no request type, and 0 is returned. The destination file is not opened until four
// body bytes are in or the request is done.
xSockQRequest HTTPClient::Get(const xFileSpec& destination, const xFileSpec& command)
{
    xSockQRequest id = 0;
    int16_t code = xProtected([&] {
        id = xSockQHTTPGet(m_queue, command.c_str(), nullptr, nullptr, &HTTPClient::XSockQNotifyProc, this);
    });
    if (code != 0 || id == 0)
    {
        xTrace("ERROR: HTTPClient::Get() got failure from xSockQHTTPGet().");
        NotifyParent(eHTTPNotifyFailure, eHTTPRequestNone, 0, 0, 0);
        return 0;
    }
    Request* r = xNew Request();
    r->type = eHTTPRequestGet;
    r->id = id;
    r->destination = destination;
    m_requests[id] = r;
    return id;
}

// The response buffer must stay valid until the final notification. A negative capacity counts as
// 0, so any response data then ends the request with an error.
xSockQRequest HTTPClient::Post(const char* command, const char* customHeader, const char* body,
                               char* responseBuffer, int32_t capacity)
{
    xSockQRequest id = 0;
    int16_t code = xProtected([&] {
        id = xSockQHTTPPost(m_queue, command ? command : "", customHeader, body,
                            &HTTPClient::XSockQNotifyProc, this);
    });
    if (code != 0 || id == 0)
    {
        xTrace("ERROR: HTTPClient::Post() got failure from xSockQHTTPPost().");
        NotifyParent(eHTTPNotifyFailure, eHTTPRequestNone, 0, 0, 0);
        return 0;
    }
    Request* r = xNew Request();
    r->type = eHTTPRequestPost;
    r->id = id;
    r->m_pResponseClientBuffer = responseBuffer;
    r->capacity = capacity < 0 ? 0 : capacity;
    m_requests[id] = r;
    return id;
}

// The request is marked finished before its release, so the owner gets no notification for it. A
// second Cancel of the same id returns quietly, and a partial GET file is deleted.
void HTTPClient::Cancel(xSockQRequest id)
{
    if (id == 0)
    {
        xTrace("ERROR: HTTPClient::CancelGetRequest() was passed an invalid request ID.");
        return;
    }
    auto it = m_requests.find(id);
    if (it == m_requests.end())
    {
        xTrace("ERROR: HTTPClient::Cancel() can not find specified request ID.");
        NotifyParent(eHTTPNotifyFailure, eHTTPRequestNone, 0, 0, 0);
        return;
    }
    Request* r = it->second;
    if (r->finished)
        return;
    r->canceled = 1;
    r->finished = true;
    // The engine answers the release with a cancel notification, which is not passed on.
    xSockQRelease(id);
    if (r->type == eHTTPRequestGet)
        CleanupCanceledFile(*r);
    Reap();
}

// Called at the end of each entry point, so finished records are deleted once no handler is
// running.
void HTTPClient::Reap()
{
    // Records are deleted only outside the handlers, which may still be using them.
    if (m_depth > 0)
        return;
    for (auto it = m_requests.begin(); it != m_requests.end();)
    {
        if (!it->second->finished)
        {
            ++it;
            continue;
        }
        delete it->second;
        it = m_requests.erase(it);
    }
}

// The engine's single callback. An unknown id is reported to the owner as a failure, and finished
// requests are ignored. Every notification counts as activity for the time-out. m_depth stays
// raised while the request is handled, so a Finish inside cannot lead to its record being deleted.
void HTTPClient::XSockQNotifyProc(xSockQRequest id, uint16_t type, void* userData, xSockQStatus* status,
                                  const char* data, int32_t length)
{
    HTTPClient* self = static_cast<HTTPClient*>(userData);
    if (!self)
    {
        xTrace("ERROR: HTTPClient::XSockQNotifyProc() was passed an invalid \"this\" pointer.");
        return;
    }
    auto it = self->m_requests.find(id);
    if (it == self->m_requests.end())
    {
        xTrace("ERROR: HTTPClient cannot find specified get request ID.");
        xTrace("ERROR: HTTPClient::XSockQNotifyProc() got an invalid Request pointer.");
        self->NotifyParent(eHTTPNotifyFailure, eHTTPRequestNone, 0, 0, 0);
        return;
    }
    Request& r = *it->second;
    if (r.finished)
        return;
    r.lastActivity = xTickCount();
    r.hasActivity = true;
    ++self->m_depth;
    self->OnEngine(r, type, *status, data, length);
    --self->m_depth;
    self->Reap();
}

// A canceled GET only has its partial file and stream discarded.
void HTTPClient::OnEngine(Request& r, uint16_t type, const xSockQStatus& status, const char* data,
                          int32_t length)
{
    if (r.canceled)
    {
        if (r.type == eHTTPRequestGet)
            CleanupCanceledFile(r);
        return;
    }
    if (r.type == eHTTPRequestGet)
        GetRequestEventHandler(r, type, status, data, length);
    else if (r.type == eHTTPRequestPost)
        PostRequestEventHandler(r, type, status, data, length);
    else
        xTrace("ERROR: HTTPClient::XSockQNotifyProc() got an unknown RequestType.");
}

// Exceptions raised inside, such as cFileErrCreate from OpenFile, are caught by xProtected and
// turned into an error notification when the request has not yet finished.
void HTTPClient::GetRequestEventHandler(Request& r, uint16_t type, const xSockQStatus& status,
                                        const char* data, int32_t length)
{
    bool done = false;
    int16_t code = xProtected([&] {
        switch (type)
        {
        // Start can come again after a retry, so any partial file is removed and the held-back
        // head is reset for a fresh download.
        case eSockQNotifyStart:
            CleanupCanceledFile(r);
            r.dataSeen = 0;
            r.headCount = 0;
            r.decided = false;
            r.written = 0;
            NotifyParent(eHTTPNotifyStarted, eHTTPRequestGet, r.id, -1, 0);
            break;
        case eSockQNotifyData:
            if (length > 0)
                ReceiveGetData(r, status, data, length);
            break;
        case eSockQNotifyDone:
            // A body shorter than four bytes is only decided here. DecideCompression may itself
            // finish the request with an error, which the check below catches.
            if (!r.decided)
                DecideCompression(r);
            if (r.finished)
                break;
            if (r.compressed && !FinishDecompressing(r))
            {
                xTrace("ERROR: HTTPClient::GetRequestEventHandler() cannot finish decompressing file.");
                CleanupCanceledFile(r);
                Finish(r, eHTTPNotifyError);
                break;
            }
            // Ensures that an empty body still creates the destination file before it is closed.
            OpenFile(r);
            // The file is closed and marked cFileClosed before Finish, so the cleanup in Finish
            // does not delete the finished download.
            xFileClose(r.m_hResponseClientFile);
            r.m_hResponseClientFile = cFileClosed;
            // Like finished, done keeps the exception path below from reporting an error after the
            // done notification.
            done = true;
            Finish(r, eHTTPNotifyDone, reinterpret_cast<intptr_t>(&r.destination), cFileSpecBytes);
            break;
        case eSockQNotifyCancel:
            CleanupCanceledFile(r);
            xTrace("Attention: HTTPClient::GetRequestEventHandler() got a cancel from xSockQ.");
            Finish(r, eHTTPNotifyCanceled);
            break;
        case eSockQNotifyError:
            CleanupCanceledFile(r);
            // On a retry the partial file is deleted and the request stays open for the engine's
            // next Start.
            if (IsRecoverable(status.errorCode) && status.state == eSockQRetry)
            {
                xTrace(
                    "Attention: HTTPClient::GetRequestEventHandler() got a recoverable error from xSockQ.  "
                    "xSockQ will retry.");
                break;
            }
            xTrace("ERROR: HTTPClient::GetRequestEventHandler() got an unrecoverable error from xSockQ.");
            Finish(r, eHTTPNotifyError);
            break;
        default:
            break;
        }
    });
    if (code != 0 && !done && !r.finished)
    {
        xTrace("ERROR: HTTPClient::GetRequestEventHandler() caught an exception during a callback.");
        // The owner learns the raised code and the system's reason (a local write that failed).
        unsigned long reason = xFileSysLastError();
        CleanupCanceledFile(r);
        Finish(r, eHTTPNotifyError, code, static_cast<intptr_t>(reason));
    }
}

// For example, a first piece of 2 bytes goes wholly into head and the call returns without a data
// notification. On a next piece of 10 bytes, 2 more fill the head, DecideCompression writes the
// four, and WriteBody writes the remaining 8. An unknown or negative content length passes the
// size check.
void HTTPClient::ReceiveGetData(Request& r, const xSockQStatus& status, const char* data, int32_t length)
{
    if (!r.dataSeen)
    {
        r.dataSeen = 1;
        if (static_cast<uint64_t>(status.contentLength > 0 ? status.contentLength : 0) > cUnzipMaxOutput)
        {
            xTrace("ERROR: HTTPClient::GetRequestEventHandler() refuses a download of %d bytes.",
                   status.contentLength);
            Finish(r, eHTTPNotifyError);
            return;
        }
    }
    size_t used = 0;
    if (!r.decided)
    {
        while (r.headCount < 4 && used < static_cast<size_t>(length))
            r.head[r.headCount++] = data[used++];
        if (r.headCount < 4)
            return;
        DecideCompression(r);
        if (r.finished)
            return;
    }
    WriteBody(r, data + used, static_cast<size_t>(length) - used);
    if (r.finished)
        return;
    xMixerCheckpoint(cCheckpointMs);
    // Carries the announced content length and this piece's full length, held-back head bytes
    // included.
    NotifyParent(eHTTPNotifyData, eHTTPRequestGet, r.id, status.contentLength, length);
}

// Opens an unzip stream when the four head bytes mark a container, and fails the request if no
// stream is free. The file is then opened and the held-back bytes go through WriteBody, which
// decompresses them when compressed.
void HTTPClient::DecideCompression(Request& r)
{
    r.decided = true;
    r.compressed = xUnzipIsContainer(r.head, static_cast<size_t>(r.headCount)) ? 1 : 0;
    if (r.compressed)
    {
        r.m_hZip = xUnzipOpen();
        if (!r.m_hZip)
        {
            xTrace("ERROR: HTTPClient::GetRequestEventHandler() has no free decompression stream.");
            r.compressed = 0;
            CleanupCanceledFile(r);
            Finish(r, eHTTPNotifyError);
            return;
        }
    }
    OpenFile(r);
    WriteBody(r, r.head, static_cast<size_t>(r.headCount));
}

// Does nothing when the file is already open. A failed create throws cFileErrCreate, which the
// handler's xProtected turns into an error.
void HTTPClient::OpenFile(Request& r)
{
    if (r.m_hResponseClientFile != cFileClosed)
        return;
    r.m_hResponseClientFile = xFileOpen(r.destination, eFileModeCreate | eFileModeWrite);
    xAssert(r.m_hResponseClientFile);
    if (!r.m_hResponseClientFile)
        xThrow(cFileErrCreate);
}

// A plain piece is counted before it is written, so a piece that crosses cUnzipMaxOutput writes
// none of its bytes, and the partial file is deleted.
void HTTPClient::WriteBody(Request& r, const char* data, size_t length)
{
    if (length == 0 || r.finished)
        return;
    if (!r.compressed)
    {
        r.written += length;
        if (r.written > cUnzipMaxOutput)
        {
            xTrace("ERROR: HTTPClient::GetRequestEventHandler() got more than a download may hold.");
            CleanupCanceledFile(r);
            Finish(r, eHTTPNotifyError);
            return;
        }
        xFileWrite(r.m_hResponseClientFile, data, static_cast<uint32_t>(length));
        return;
    }
    // Each full output buffer is written and the stream called again with the rest of the piece.
    size_t offset = 0;
    for (;;)
    {
        size_t produced = ZIP_DECOMPRESS_BUFFER_SIZE;
        size_t used = 0;
        bool ok =
            xUnzipDecompress(r.m_hZip, m_pUnzipBuffer, &produced, data + offset, length - offset, &used);
        offset += used;
        if (produced > 0)
        {
            xMixerCheckpoint(cCheckpointMs);
            xFileWrite(r.m_hResponseClientFile, m_pUnzipBuffer, static_cast<uint32_t>(produced));
        }
        if (!ok)
        {
            xTrace("ERROR: HTTPClient::GetRequestEventHandler() cannot decompress the download.");
            CleanupCanceledFile(r);
            Finish(r, eHTTPNotifyError);
            return;
        }
        // A full output buffer means the stream may hold more, so the loop ends only when all
        // input is used and the last call filled less than a buffer.
        if (offset >= length && produced < ZIP_DECOMPRESS_BUFFER_SIZE)
            return;
    }
}

// Returns what xUnzipClose reports when the stream is closed without discarding. The handle is
// cleared so that the later cleanup does not close it again.
bool HTTPClient::FinishDecompressing(Request& r)
{
    // Output the stream still holds comes out with no further input.
    for (;;)
    {
        size_t produced = ZIP_DECOMPRESS_BUFFER_SIZE;
        size_t used = 0;
        bool ok = xUnzipDecompress(r.m_hZip, m_pUnzipBuffer, &produced, "", 0, &used);
        if (produced > 0)
            xFileWrite(r.m_hResponseClientFile, m_pUnzipBuffer, static_cast<uint32_t>(produced));
        if (!ok)
            break;
        if (produced < ZIP_DECOMPRESS_BUFFER_SIZE)
            break;
    }
    bool complete = xUnzipClose(r.m_hZip, false);
    r.m_hZip = 0;
    r.compressed = 0;
    return complete;
}

// Discards an open stream, then closes and deletes the partial file with exception tracing off.
// Each step is protected, so a failed close still lets the delete run. Handles are cleared
// afterwards, so a repeated call finds nothing more to do.
void HTTPClient::CleanupCanceledFile(Request& r)
{
    if (r.type != eHTTPRequestGet)
    {
        xTrace("ERROR: HTTPClient::CleanupCanceledFile() was not passed a GetRequest.");
        return;
    }
    if (r.m_hZip)
        xUnzipClose(r.m_hZip, true);
    if (r.m_hResponseClientFile != cFileClosed)
    {
        int16_t trace = xGetExceptionTrace();
        xSetExceptionTrace(0);
        xProtected([&] { xFileClose(r.m_hResponseClientFile); });
        xProtected([&] { xFileDelete(r.destination); });
        xSetExceptionTrace(trace);
    }
    r.m_hResponseClientFile = cFileClosed;
    r.compressed = 0;
    r.m_hZip = 0;
}

// Each piece is appended to the owner's buffer, and a piece that does not fit ends the request:
// capacity 100 with 90 stored fails on a 20-byte piece.
void HTTPClient::PostRequestEventHandler(Request& r, uint16_t type, const xSockQStatus& status,
                                         const char* data, int32_t length)
{
    int16_t code = xProtected([&] {
        switch (type)
        {
        case eSockQNotifyStart:
            r.stored = 0;
            NotifyParent(eHTTPNotifyStarted, eHTTPRequestPost, r.id, -1, 0);
            break;
        case eSockQNotifyData:
            xAssert(r.m_pResponseClientBuffer);
            if (length < 0 || length > r.capacity - r.stored || !r.m_pResponseClientBuffer)
            {
                xTrace("ERROR: HTTPClient::PostRequestEventHandler() post reponse buffer too short.");
                Finish(r, eHTTPNotifyError);
                break;
            }
            std::memcpy(r.m_pResponseClientBuffer + r.stored, data, static_cast<size_t>(length));
            r.stored += length;
            NotifyParent(eHTTPNotifyData, eHTTPRequestPost, r.id, status.contentLength, length);
            break;
        case eSockQNotifyDone:
            // The done notification carries the buffer's address as a and the stored byte count as
            // b.
            Finish(r, eHTTPNotifyDone, reinterpret_cast<intptr_t>(r.m_pResponseClientBuffer), r.stored);
            break;
        case eSockQNotifyCancel:
            xTrace("Attention: HTTPClient::PostRequestEventHandler() got a cancel from xSockQ.");
            r.stored = 0;
            Finish(r, eHTTPNotifyCanceled);
            break;
        case eSockQNotifyError:
            if (IsRecoverable(status.errorCode) && status.state == eSockQRetry)
            {
                // The retried response overwrites the buffer from its start.
                r.stored = 0;
                xTrace(
                    "Attention: HTTPClient::PostRequestEventHandler() got a recoverable error from xSockQ.  "
                    "xSockQ will retry.");
                break;
            }
            xTrace("ERROR: HTTPClient::PostRequestEventHandler() got an unrecoverable error from xSockQ.");
            Finish(r, eHTTPNotifyError);
            break;
        default:
            break;
        }
    });
    if (code != 0 && !r.finished)
    {
        xTrace("ERROR: HTTPClient::PostRequestEventHandler() caught an exception during a callback.");
        Finish(r, eHTTPNotifyError);
    }
}

// finished is set first, so later engine notifications, including the one the release brings, are
// ignored. m_depth is raised so that Reap cannot delete r during the owner's notification.
void HTTPClient::Finish(Request& r, int16_t type, intptr_t a, intptr_t b)
{
    r.finished = true;
    ++m_depth;
    NotifyParent(type, r.type, r.id, a, b,
                 type == eHTTPNotifyDone && r.type == eHTTPRequestGet ? &r.destination : nullptr);
    // The engine's cancel notification for this release is not passed on: the request has finished.
    xSockQRelease(r.id);
    if (r.type == eHTTPRequestGet)
        CleanupCanceledFile(r);
    --m_depth;
}

// Notifications with an unknown type or request type are dropped, and with neither a proc nor a
// parent nothing is sent.
void HTTPClient::NotifyParent(int16_t type, int16_t requestType, xSockQRequest id, intptr_t a, intptr_t b,
                              const xFileSpec* destination)
{
    if (type < eHTTPNotifyStarted || type > eHTTPNotifyFailure)
    {
        xTrace("ERROR: HTTPClient::NotifyParent() got an unknown NotifyType.");
        return;
    }
    if (requestType != eHTTPRequestGet && requestType != eHTTPRequestPost && requestType != eHTTPRequestNone)
    {
        xTrace("ERROR: HTTPClient::NotifyParent() got an unknown RequestType.");
        return;
    }
    if (m_pNotifyProc)
    {
        m_pNotifyProc(type, requestType, id, m_notifyUser, a, b);
        return;
    }
    if (!m_pParent)
        return;
    Event event(ET_HTTPClient);
    event.SetSource(this);
    event.SetParam(0, type);
    // A failure not tied to a request carries only its type.
    if (!(type == eHTTPNotifyFailure && requestType == eHTTPRequestNone))
    {
        event.SetParam(1, requestType);
        event.SetParam(2, static_cast<uint32_t>(id));
        if (destination)
            event.SetParam(3, static_cast<const void*>(destination->c_str()),
                           static_cast<uint16_t>(cFileSpecBytes));
        else if (type == eHTTPNotifyDone)
        {
            // The owner's buffer travels as its address.
            char* buffer = reinterpret_cast<char*>(a);
            event.SetParam(3, static_cast<const void*>(&buffer), static_cast<uint16_t>(sizeof buffer));
            event.SetParam(4, static_cast<int32_t>(b));
        }
        else
        {
            event.SetParam(3, static_cast<int32_t>(a));
            event.SetParam(4, static_cast<int32_t>(b));
        }
    }
    PostTo(m_pParent, event);
}

// Ends with a time-out each request that has had no notification for cRequestTimeoutMs. Requests
// that have had no notification yet are skipped. The unsigned difference keeps working across a
// tick wrap.
void HTTPClient::CheckTimeouts()
{
    uint32_t now = xTickCount();
    ++m_depth;
    for (const auto& [id, r] : m_requests)
        if (r->hasActivity && !r->finished && now - r->lastActivity >= cRequestTimeoutMs)
        {
            if (r->type == eHTTPRequestGet)
                CleanupCanceledFile(*r);
            Finish(*r, eHTTPNotifyTimeout, static_cast<intptr_t>(cRequestTimeoutMs), 0);
        }
    --m_depth;
    Reap();
}

// Counts only unfinished requests; finished records still waiting for Reap are left out.
size_t HTTPClient::GetRequestCount() const
{
    size_t n = 0;
    for (const auto& [id, r] : m_requests)
        n += !r->finished;
    return n;
}

// xSockQIdle runs first, so the notifications it delivers count as activity before time-outs are
// checked.
void HTTPClient::HandleEvents()
{
    xSockQIdle();
    if (!m_requests.empty())
        CheckTimeouts();
    EventHandler::HandleEvents();
}

// Startup makes the client active and Shutdown inactive; all other events go to the base handler.
int16_t HTTPClient::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        SetActive(1);
        return 1;
    case ET_Shutdown:
        SetActive(0);
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}

// There is work when the base handler or the engine queue has some, or when the earliest due time
// has come.
bool HTTPClient::HasOwnPendingWork(uint32_t now) const
{
    if (EventHandler::HasOwnPendingWork(now) || (m_queue && xSockQHasPendingWork(m_queue)))
        return true;
    uint32_t due = 0;
    return GetOwnDueTime(due) && xTimeHasCome(due, now);
}

// Picks the earlier of the queue's due time and each live request's time-out moment. It compares
// them through a signed difference, so the order holds across a tick wrap.
bool HTTPClient::GetOwnDueTime(uint32_t& due) const
{
    bool found = m_queue && xSockQGetDueTime(m_queue, &due);
    for (const auto& [id, r] : m_requests)
    {
        if (!r->hasActivity || r->finished)
            continue;
        // now - last >= 60000 is the moment the signed difference to last + 59999 turns positive.
        uint32_t when = r->lastActivity + cRequestTimeoutMs - 1;
        if (!found || static_cast<int32_t>(when - due) < 0)
            due = when;
        found = true;
    }
    return found;
}
