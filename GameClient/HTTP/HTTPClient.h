// The event-handler face of the HTTP engine: one queue with its content services; GETs stream into a file
// (unpacked on the way when the body is a "ZIP " container), POSTs fill the owner's buffer; progress goes
// to the owner through a notification procedure or as ET_HTTPClient events to the parent.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/xFileSpec.h"
#include "XPlat/X/xSockQ.h"
#include <cstdint>
#include <map>

enum HTTPNotifyType : int16_t
{
    eHTTPNotifyStarted = 0,
    eHTTPNotifyData = 1,
    eHTTPNotifyDone = 2,
    eHTTPNotifyCanceled = 3,
    eHTTPNotifyError = 4,
    eHTTPNotifyTimeout = 5,
    eHTTPNotifyFailure = 6,
};

enum HTTPRequestType : int16_t
{
    eHTTPRequestGet = 0,
    eHTTPRequestPost = 1,
    eHTTPRequestNone = 2, // a failure before a request existed
};

// Called as proc(type, request type, request ID, user value, a, b). For a GET's Done, a points to the
// destination's xFileSpec and b is 260; for a POST's Done, a is the owner's buffer and b the bytes stored.
// A GET's Error from a local failure (its file could not be written) carries the raised code in a and the
// system's error number in b; other Errors carry 0 and 0.
using HTTPNotifyProc = void (*)(int16_t type, int16_t requestType, xSockQRequest id, void* user, intptr_t a,
                                intptr_t b);

class HTTPClient : public EventHandler
{
public:
    static constexpr int MAX_SERVER_COUNT = 16;
    static constexpr size_t ZIP_DECOMPRESS_BUFFER_SIZE = 56384;
    static constexpr int16_t cMaxRequests = 100;
    static constexpr uint32_t cRequestTimeoutMs = 60000;
    static constexpr int16_t cNoQueueCode = 27;

    explicit HTTPClient(EventHandler* pParent);
    ~HTTPClient() override;

    // Raises 27 when the engine has no room for a queue (or was not started).
    void Init(const char* pcszUserAgent);
    // Adds "name:port"; returns the number of services, 0 when none could be added.
    int AddContentService(const char* pszServerName, int port);
    void RemoveContentServices();
    void SetNotifyProc(HTTPNotifyProc pNotifyProc, void* user);

    // Request IDs are never 0; 0 means the request could not be made (the owner got eHTTPNotifyFailure).
    xSockQRequest Get(const xFileSpec& destination, const xFileSpec& command);
    xSockQRequest Post(const char* command, const char* customHeader, const char* body, char* responseBuffer,
                       int32_t capacity);
    // The event queue's Post stays callable beside the form post.
    using EventHandler::Post;
    // Ends a request without a notification to the owner; a partial file is deleted.
    void Cancel(xSockQRequest id);

    void HandleEvents() override;
    int16_t Handle(Event& event) override;
    size_t GetRequestCount() const;

protected:
    bool HasOwnPendingWork(uint32_t now) const override;
    bool GetOwnDueTime(uint32_t& due) const override;

private:
    struct Request;
    static void XSockQNotifyProc(xSockQRequest id, uint16_t type, void* userData, xSockQStatus* status,
                                 const char* data, int32_t length);
    void OnEngine(Request& r, uint16_t type, const xSockQStatus& status, const char* data, int32_t length);
    void GetRequestEventHandler(Request& r, uint16_t type, const xSockQStatus& status, const char* data,
                                int32_t length);
    void PostRequestEventHandler(Request& r, uint16_t type, const xSockQStatus& status, const char* data,
                                 int32_t length);
    void ReceiveGetData(Request& r, const xSockQStatus& status, const char* data, int32_t length);
    void DecideCompression(Request& r);
    void WriteBody(Request& r, const char* data, size_t length);
    bool FinishDecompressing(Request& r);
    void OpenFile(Request& r);
    void CleanupCanceledFile(Request& r);
    // The request's final notification: the owner is told, the engine releases it and the record goes.
    void Finish(Request& r, int16_t type, intptr_t a = 0, intptr_t b = 0);
    void NotifyParent(int16_t type, int16_t requestType, xSockQRequest id, intptr_t a, intptr_t b,
                      const xFileSpec* destination = nullptr);
    void CheckTimeouts();
    // Deletes the records of finished requests unless a handler is still running.
    void Reap();

    HTTPNotifyProc m_pNotifyProc = nullptr;
    void* m_notifyUser = nullptr;
    xSockQHandle m_queue = 0;
    xSockQService m_aContentServices[MAX_SERVER_COUNT] = {};
    int m_nContentServiceCount = 0;
    char m_userAgent[XSOCKQ_MAXSERVICENAME] = "";
    std::map<xSockQRequest, Request*> m_requests;
    char* m_pUnzipBuffer = nullptr;
    int m_depth = 0;
};
