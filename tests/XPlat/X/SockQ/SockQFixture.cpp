// HTTP engine test fixture.
#include "SockQFixture.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xSock.h"

// Proc is the engine callback that Get and Post register with &m_rec as userData. It stores each
// notification's type and a copy of its status, appends body bytes, and releases the request on
// its final notification when releaseAtEnd is set.
void Recorder::Proc(xSockQRequest request, uint16_t type, void* userData, xSockQStatus* status,
                    const char* bytes, int32_t length)
{
    Recorder* self = static_cast<Recorder*>(userData);
    // operator[] creates the request's list on its first notification, so Count and Last see every
    // call in arrival order.
    self->calls[request].push_back({type, *status});
    if (type == eSockQNotifyData)
        self->data[request].append(bytes, static_cast<size_t>(length));
    // Only Done, or an Error whose state is eSockQServiceErr, counts as final here. Other errors
    // are recorded without releasing the request.
    bool final = type == eSockQNotifyDone || (type == eSockQNotifyError && status->state == eSockQServiceErr);
    if (final && self->releaseAtEnd)
        xSockQRelease(request);
}

// Wrapping the create call clears both maps for the returned handle before the run starts. Count,
// Finished and Last then only see this request's notifications.
xSockQRequest Recorder::Fresh(xSockQRequest request)
{
    calls.erase(request);
    data.erase(request);
    return request;
}

int Recorder::Count(xSockQRequest request, uint16_t type) const
{
    auto it = calls.find(request);
    // An unknown request gives 0. Each matching record adds the bool as 0 or 1.
    int n = 0;
    if (it != calls.end())
        for (const NotifyRecord& r : it->second)
            n += r.type == type;
    return n;
}

bool Recorder::Finished(xSockQRequest request) const
{
    const NotifyRecord* last = Last(request);
    // Cancel also ends a request here, besides the two final cases Proc releases on. A request
    // with no notifications is unfinished.
    return last && (last->type == eSockQNotifyDone || last->type == eSockQNotifyCancel ||
                    (last->type == eSockQNotifyError && last->status.state == eSockQServiceErr));
}

const NotifyRecord* Recorder::Last(xSockQRequest request) const
{
    auto it = calls.find(request);
    // The pointer aims into the request's vector, so a later notification for that request can
    // invalidate it.
    return it == calls.end() || it->second.empty() ? nullptr : &it->second.back();
}

void SockQFixture::Start(const char* proxy, int16_t maxRequests)
{
    xPlatLookupSetFilesOnly(true);
    xSockStartupInfo info{};
    // ASSERT_EQ returns from Start on failure, leaving m_started false so TearDown skips cleanup.
    ASSERT_EQ(xSockStartup(nullptr, 0x0101, &info, 12), 1);
    ASSERT_EQ(xSockQStartup(16, proxy, 60000, 0), 1);
    // This is set once both startups succeeded and before the queue exists, so TearDown still
    // cleans up when queue creation fails.
    m_started = true;
    m_queue = xSockQCreate(maxRequests, 4);
    ASSERT_GT(m_queue, 0);
}

void SockQFixture::TearDown()
{
    // Start was never called or failed in a startup: there is nothing to destroy or clean up.
    if (!m_started)
        return;
    xSockQDestroy(m_queue);
    EXPECT_EQ(xSockQCleanup(), 0);
    EXPECT_EQ(xSockCleanup(), 0);
}

xSockQService SockQFixture::AddPeer(const HttpPeer& peer, const std::string& path)
{
    std::string url = "127.0.0.1:" + std::to_string(peer.Port()) + (path.empty() ? "" : "/" + path);
    return xSockQServiceAdd(m_queue, url.c_str(), cUserAgent);
}

xSockQRequest SockQFixture::Get(const std::string& cmd)
{
    return m_rec.Fresh(xSockQHTTPGet(m_queue, cmd.c_str(), nullptr, nullptr, &Recorder::Proc, &m_rec));
}

xSockQRequest SockQFixture::Post(const std::string& cmd, const std::string& body)
{
    return m_rec.Fresh(xSockQHTTPPost(m_queue, cmd.c_str(), nullptr, body.c_str(), &Recorder::Proc, &m_rec));
}

bool SockQFixture::RunToEnd(xSockQRequest request, HttpPeer* peer, uint32_t advanceMs, int16_t* code)
{
    SockQRun run{peer, &m_clock, advanceMs};
    // The result is RunSockQ's, with Finished on this request as the stop condition.
    return RunSockQ(
        run, [&] { return m_rec.Finished(request); }, code);
}

std::string HundredByteAnswer()
{
    std::string body;
    // The bytes cycle a to z: i = 26 wraps back to 'a', and the last byte, i = 99, is 'v' (99 % 26
    // = 21).
    for (int i = 0; i < 100; ++i)
        body += static_cast<char>('a' + i % 26);
    return HttpPeer::Ok(body);
}
