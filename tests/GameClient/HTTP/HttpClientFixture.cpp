// HTTP client test fixture.
#include "HttpClientFixture.h"
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xUnzip.h"
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Wall-clock milliseconds for the watchdog, apart from the fake m_clock the client sees.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

void HttpClientFixture::SetUp()
{
    char pattern[] = "/tmp/quor-http-XXXXXX";
    // mkdtemp fills the XXXXXX of the local pattern in place and returns it; m_folder keeps the
    // resulting name.
    m_folder = mkdtemp(pattern);
    // Subsystems start in this order, and TearDown cleans them up in reverse.
    xFileStartup(100);
    xPlatLookupSetFilesOnly(true);
    xSockStartupInfo info{};
    xSockStartup(nullptr, 0x0101, &info, 12);
    xSockQStartup(16, nullptr, 60000, 0);
    xUnzipStartup();
}

void HttpClientFixture::TearDown()
{
    // The client goes first, while the subsystems it was built on are still running.
    delete m_client;
    m_client = nullptr;
    xUnzipCleanup();
    xSockQCleanup();
    xSockCleanup();
    xFileCleanup();
    std::filesystem::remove_all(m_folder);
}

HTTPClient& HttpClientFixture::Client(bool procedure)
{
    // Each call builds a new client on the fixture's root handler.
    m_client = new HTTPClient(&m_root);
    m_client->Init("QRM/1.0");
    if (procedure)
        m_client->SetNotifyProc(&HttpClientFixture::Proc, this);
    // The client is handed a startup event directly, before any request is made.
    Event startup(ET_Startup);
    m_client->Handle(startup);
    return *m_client;
}

void HttpClientFixture::AddPeer(const HttpPeer& peer)
{
    m_client->AddContentService("127.0.0.1", peer.Port());
}

bool HttpClientFixture::FileExists(const std::string& name) const
{
    return std::filesystem::exists(Path(name));
}

std::string HttpClientFixture::FileText(const std::string& name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

xSockQRequest HttpClientFixture::Get(const std::string& name, const std::string& command)
{
    xSockQRequest id = m_client->Get(xFileSpec(Path(name).c_str()), xFileSpec(command.c_str()));
    // Request IDs are reused once free: what an earlier request with this ID got is forgotten.
    std::erase_if(m_notices, [id](const OwnerNotice& n) { return n.id == id; });
    return id;
}

// Each turn checks done, then the watchdog, then steps the peer, moves the fake clock by advanceMs
// and runs one loop step. A nonzero loop code is stored in m_code and ends the run with true; only
// the watchdog returns false.
bool HttpClientFixture::Run(HttpPeer* peer, const std::function<bool()>& done, uint32_t advanceMs,
                            int watchdogMs)
{
    long end = NowMs() + watchdogMs;
    while (!done())
    {
        if (NowMs() > end)
            return false;
        if (peer)
            peer->Step();
        if (advanceMs)
            m_clock.Advance(advanceMs);
        m_code = LoopStep(m_root, 1);
        if (m_code)
            return true;
    }
    return true;
}

bool HttpClientFixture::RunToFinal(HttpPeer* peer, xSockQRequest id, uint32_t advanceMs)
{
    return Run(
        peer, [&] { return Final(id) != nullptr; }, advanceMs);
}

int HttpClientFixture::Count(int16_t type) const
{
    int n = 0;
    for (const OwnerNotice& o : m_notices)
        n += o.type == type;
    return n;
}

// Returns the first notice for id whose type lies from eHTTPNotifyDone through eHTTPNotifyTimeout;
// data and started notices are skipped.
const OwnerNotice* HttpClientFixture::Final(xSockQRequest id) const
{
    for (const OwnerNotice& o : m_notices)
        if (o.id == id && o.type >= eHTTPNotifyDone && o.type <= eHTTPNotifyTimeout)
            return &o;
    return nullptr;
}

void HttpClientFixture::Proc(int16_t type, int16_t requestType, xSockQRequest id, void* user, intptr_t a,
                             intptr_t b)
{
    auto* self = static_cast<HttpClientFixture*>(user);
    OwnerNotice n{type, requestType, id, a, b, ""};
    // For a finished GET, a points to the local file spec; for a finished POST, a points to b
    // bytes of body. Either way the text is copied into the notice.
    if (type == eHTTPNotifyDone && requestType == eHTTPRequestGet)
        n.text = reinterpret_cast<const xFileSpec*>(a)->c_str();
    else if (type == eHTTPNotifyDone && requestType == eHTTPRequestPost)
        n.text.assign(reinterpret_cast<const char*>(a), static_cast<size_t>(b));
    self->m_notices.push_back(n);
}

std::string Zeros(size_t n) { return std::string(n, '\0'); }
