// quorweb's HTTP server.
#include "QuorWebServer.h"
#include "SiteFiles.h"
#include "WorkerPool.h"
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

// Per-request state, created on the request's first callback and deleted in OnCompleted.
struct QuorWebServer::Upload
{
    std::string body;
    bool tooLarge = false;
    // Set by the worker before it resumes the connection.
    std::atomic<bool> answered{false};
    // Set only when the job is cancelled; every other reply goes out with OK.
    unsigned status = MHD_HTTP_OK;
    PostReply reply;
};

namespace
{
// One lock serves every listener, so requests are handled one at a time. That way the version
// stored by SetRequestVersion is the one Queue uses for this request's answer.
MHD_Result Request(void* self, MHD_Connection* connection, const char* url, const char* method,
                   const char* version, const char* data, size_t* size, void** state)
{
    auto* server = static_cast<QuorWebServer*>(self);
    std::lock_guard<std::mutex> one(server->RequestLock());
    server->SetRequestVersion(version);
    return server->OnRequest(connection, url, method, data, size, state) ? MHD_YES : MHD_NO;
}

// Each daemon has its own Listener as context, so Admit knows whether the connection arrived on
// the shared wildcard socket.
MHD_Result Admit(void* self, const sockaddr* address, socklen_t)
{
    auto* listener = static_cast<QuorWebServer::Listener*>(self);
    return listener->server->Admit(address, listener->shared) ? MHD_YES : MHD_NO;
}

// Any code other than STARTED is taken as the connection closing.
void Notify(void* self, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode code)
{
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
        static_cast<QuorWebServer*>(self)->Opened(connection, context);
    else
        static_cast<QuorWebServer*>(self)->Closed(context);
}

// A refusal is logged the 1st, 10th, 100th ... time for one address: a flood cannot fill the log.
bool PowerOfTen(unsigned long n)
{
    while (n % 10 == 0 && n > 1)
        n /= 10;
    return n == 1;
}

// Targets reach the handler as sent: SiteFiles decodes them by its own rules.
size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

// The library calls this when it is done with a request, however the request ended.
void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    QuorWebServer::OnCompleted(state);
}
} // namespace

QuorWebServer::QuorWebServer() = default;

QuorWebServer::~QuorWebServer() { Stop(); }

// A later handler for the same target replaces the earlier one.
void QuorWebServer::AddPost(const std::string& target, PostHandler handler)
{
    m_posts[target] = std::move(handler);
}

void QuorWebServer::AddPage(const std::string& target, PageHandler handler, bool hostOnly)
{
    m_pages[target] = {std::move(handler), hostOnly};
}

// The text is tried as IPv6 first, then as IPv4; anything else starts nothing and returns null.
// MHD_ALLOW_SUSPEND_RESUME is needed by Submit.
MHD_Daemon* QuorWebServer::StartDaemon(uint16_t port, const std::string& text, Listener& listener, bool tls)
{
    sockaddr_in address{};
    sockaddr_in6 address6{};
    const sockaddr* bound = reinterpret_cast<const sockaddr*>(&address);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_ALLOW_SUSPEND_RESUME;
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET6, text.c_str(), &address6.sin6_addr) == 1)
    {
        // Only IPv6: 127.0.0.1 has a socket of its own.
        address6.sin6_family = AF_INET6;
        address6.sin6_port = htons(port);
        bound = reinterpret_cast<const sockaddr*>(&address6);
        flags |= MHD_USE_IPv6;
    }
    else if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1)
        return nullptr;
    listener.server = this;
    listener.shared = text == "0.0.0.0";
    // The wildcard listener also carries the host's own connections, so it gets cHostConnections
    // more than the limit Admit enforces on other machines.
    unsigned limit = cMaxConnections + (listener.shared ? cHostConnections : 0);
    // TLS 1.2 and later only.
    static const char* cPriorities = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";
    MHD_OptionItem tlsOptions[] = {
        {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_tlsKey.c_str())},
        {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(m_tlsCertificate.c_str())},
        {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(cPriorities)},
        {MHD_OPTION_END, 0, nullptr},
    };
    if (tls)
        flags |= MHD_USE_TLS;
    // tlsOptions + 3 points at the closing entry alone, so a plain listener passes no TLS options.
    listener.daemon = MHD_start_daemon(
        flags, port, &::Admit, &listener, &Request, this, MHD_OPTION_ARRAY, tls ? tlsOptions : tlsOptions + 3,
        MHD_OPTION_SOCK_ADDR, bound, MHD_OPTION_CONNECTION_LIMIT, limit, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        cConnectionMemory, MHD_OPTION_CONNECTION_TIMEOUT, m_idleSeconds, MHD_OPTION_NOTIFY_COMPLETED,
        &Completed, this, MHD_OPTION_NOTIFY_CONNECTION, &Notify, this, MHD_OPTION_UNESCAPE_CALLBACK,
        &KeepEscapes, nullptr, MHD_OPTION_END);
    return listener.daemon;
}

bool QuorWebServer::Start(uint16_t port, const std::string& listen)
{
    // Created before any daemon, since a request may arrive as soon as the first one starts.
    m_workers = std::make_unique<WorkerPool>(cWorkers);
    // The wildcard address covers loopback: both cannot be bound to one port.
    std::string first = listen == "0.0.0.0" ? listen : "127.0.0.1";
    if (!StartDaemon(port, first, m_listeners[0]))
    {
        Stop();
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_listeners[0].daemon, MHD_DAEMON_INFO_BIND_PORT);
    // Read back from the library so a port the system picked, when port 0 was asked, is the one
    // the second listener uses.
    m_port = info ? info->port : port;
    if (!listen.empty() && listen != first && listen != "127.0.0.1" &&
        !StartDaemon(m_port, listen, m_listeners[1]))
    {
        Stop();
        return false;
    }
    return true;
}

bool QuorWebServer::StartTls(uint16_t port, const std::string& listen, const std::string& keyPem,
                             const std::string& certificatePem)
{
    m_tlsKey = keyPem;
    m_tlsCertificate = certificatePem;
    std::string first = listen == "0.0.0.0" ? listen : "127.0.0.1";
    if (!StartDaemon(port, first, m_tlsListeners[0], true))
        return false;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_tlsListeners[0].daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_tlsPort = info ? info->port : port;
    // On a failure here, the first TLS listener keeps running until Stop.
    return listen.empty() || listen == first || listen == "127.0.0.1" ||
           StartDaemon(m_tlsPort, listen, m_tlsListeners[1], true);
}

void QuorWebServer::Stop()
{
    // Every waiting request is answered (and its connection resumed) before the library may stop.
    if (m_workers)
        m_workers->Stop();
    for (Listener& listener : m_listeners)
    {
        if (listener.daemon)
            MHD_stop_daemon(listener.daemon);
        // Cleared so a second Stop, as from the destructor, does nothing.
        listener.daemon = nullptr;
    }
    for (Listener& listener : m_tlsListeners)
    {
        if (listener.daemon)
            MHD_stop_daemon(listener.daemon);
        listener.daemon = nullptr;
    }
    // The pool is dropped only after every daemon has stopped, so no callback can submit to it.
    m_workers.reset();
}

std::string QuorWebServer::AddressText(const sockaddr* address)
{
    // Stays "?" for a null address, another family or a failed conversion.
    char text[INET6_ADDRSTRLEN] = "?";
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address && address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

bool QuorWebServer::HostAddress(const std::string& text)
{
    return text == "127.0.0.1" || text == "::1" || text == "::ffff:127.0.0.1";
}

bool QuorWebServer::Admit(const sockaddr* address, bool shared)
{
    std::string text = AddressText(address);
    std::lock_guard<std::mutex> one(m_peerLock);
    auto found = m_peers.find(text);
    // The per-address limit holds on every listener. The refusal count survives only while the
    // address has connections open, since Closed erases its entry.
    if (found != m_peers.end() && found->second.open >= cMaxPerAddress)
    {
        Peer& peer = found->second;
        ++peer.refused;
        if (PowerOfTen(peer.refused))
            m_log->Printf("quorweb: refused a connection from %s: %u open already (%lu refused)",
                          text.c_str(), peer.open, peer.refused);
        return false;
    }
    // Only the shared listener limits other machines as a group, and the host is exempt. Admit
    // counts nothing itself; Opened does.
    if (shared && !HostAddress(text) && m_lanOpen >= cMaxConnections)
    {
        ++m_lanRefused;
        if (PowerOfTen(m_lanRefused))
            m_log->Printf("quorweb: refused a connection from %s: %u open from other machines (%lu refused)",
                          text.c_str(), m_lanOpen, m_lanRefused);
        return false;
    }
    return true;
}

void QuorWebServer::Opened(MHD_Connection* connection, void** context)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // The connection's context owns this string until Closed, so Closed lowers the very key that
    // Opened raised.
    auto* text = new std::string(AddressText(info ? info->client_addr : nullptr));
    *context = text;
    std::lock_guard<std::mutex> one(m_peerLock);
    ++m_peers[*text].open;
    if (!HostAddress(*text))
        ++m_lanOpen;
}

void QuorWebServer::Closed(void** context)
{
    auto* text = static_cast<std::string*>(*context);
    // A null context means nothing was counted for this connection.
    if (!text)
        return;
    {
        std::lock_guard<std::mutex> one(m_peerLock);
        auto found = m_peers.find(*text);
        // An address without open connections is forgotten, refusals and all: the map stays small.
        if (found != m_peers.end() && --found->second.open == 0)
            m_peers.erase(found);
        // The check on m_lanOpen keeps the count from wrapping below zero.
        if (!HostAddress(*text) && m_lanOpen > 0)
            --m_lanOpen;
    }
    delete text;
    *context = nullptr;
}

bool QuorWebServer::Answer(MHD_Connection* connection, unsigned status, const std::string& body)
{
    // MUST_COPY lets body be a temporary.
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return false;
    MHD_add_response_header(response, "Content-Type", "text/plain");
    return Queue(connection, status, response);
}

bool QuorWebServer::Queue(MHD_Connection* connection, unsigned status, MHD_Response* response)
{
    // An HTTP/1.0 client is answered in its own version, and kept alive when it asks.
    if (m_oldVersion)
        MHD_set_response_options(response, MHD_RF_HTTP_1_0_SERVER, MHD_RO_END);
    MHD_Result queued = MHD_queue_response(connection, status, response);
    // Destroying the response right after queueing only gives up this code's hold on it; the
    // library keeps a queued response until it is sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

bool QuorWebServer::OnRequest(MHD_Connection* connection, const char* url, const char* method,
                              const char* data, size_t* size, void** state)
{
    // Answers go out on the request's last call, once its body is read: an answer queued earlier makes
    // the library close the connection instead of keeping it alive.
    auto* upload = static_cast<Upload*>(*state);
    // The first call for a request only creates its Upload; the body arrives in later calls.
    if (!upload)
    {
        *state = new Upload();
        return true;
    }
    if (*size != 0)
    {
        // Past cMaxBody the body is still read to its end but dropped, so the 413 can go out on
        // the last call.
        if (upload->body.size() + *size > cMaxBody)
            upload->tooLarge = true;
        else
            upload->body.append(data, *size);
        *size = 0;
        return true;
    }
    // After the worker resumes the connection, the library calls once more with size 0; answered
    // marks that call as the one carrying the finished reply.
    if (upload->answered)
    {
        const PostReply& reply = upload->reply;
        if (upload->status == MHD_HTTP_OK)
            m_log->Printf("quorweb: POST %s Result=%d%s%s", url, reply.result, reply.note.empty() ? "" : " ",
                          reply.note.c_str());
        else
            m_log->Printf("quorweb: POST %s %u", url, upload->status);
        return Answer(connection, upload->status, reply.body);
    }
    // GET and HEAD never reach the POST routes. Pages are looked up before files.
    if (std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0)
    {
        bool answered = false;
        if (AnswerPage(connection, method, url, answered))
            return answered;
        return AnswerFile(connection, method, url);
    }
    if (std::strcmp(method, "POST") != 0)
    {
        m_log->Printf("quorweb: %s %s 405", method, url);
        return Answer(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method not allowed\n");
    }
    // The client puts "/" before a command that may start with its own '/': "//accounts/x" is "/accounts/x".
    std::string target = SiteFiles::NormalizedText(url);
    auto route = m_posts.find(target);
    if (route == m_posts.end())
    {
        m_log->Printf("quorweb: %s %s 404", method, url);
        return Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
    }
    if (upload->tooLarge)
    {
        m_log->Printf("quorweb: POST %s 413", url);
        return Answer(connection, MHD_HTTP_CONTENT_TOO_LARGE, "Too large\n");
    }
    // The POST is handed to a worker; the reply goes out on a later call.
    return Submit(connection, route->second, upload);
}

bool QuorWebServer::Submit(MHD_Connection* connection, const PostHandler& handler, Upload* upload)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    PostRequest request;
    request.body = std::move(upload->body);
    request.address = AddressText(info ? info->client_addr : nullptr);
    request.host = HostAddress(request.address);
    // Requests from this machine go ahead of the others in the worker queue.
    bool urgent = request.host;
    // Suspended first: the worker may resume the connection as soon as it has the job. The connection
    // and its upload stay alive while suspended.
    MHD_suspend_connection(connection);
    // The handler is taken by reference because it lives in m_posts. The request is moved in, so
    // the worker has its own body and address.
    auto job = [&handler, upload, connection, request = std::move(request)](bool cancelled) {
        if (cancelled)
        {
            upload->status = MHD_HTTP_SERVICE_UNAVAILABLE;
            upload->reply.body = "Stopping\n";
        }
        else
            upload->reply = handler(request);
        // Set after the reply is written and before the resume, so the next call sees the whole
        // reply.
        upload->answered = true;
        MHD_resume_connection(connection);
    };
    if (!m_workers->Submit(job, urgent))
        job(true);
    return true;
}

bool QuorWebServer::AnswerFile(MHD_Connection* connection, const char* method, const char* url)
{
    std::string path;
    // With no site files, every target is not found.
    SiteFiles::Lookup found = m_files ? m_files->Resolve(url, path) : SiteFiles::Lookup::NotFound;
    if (found == SiteFiles::Lookup::BadTarget)
    {
        m_log->Printf("quorweb: %s %s 400", method, url);
        return Answer(connection, MHD_HTTP_BAD_REQUEST, "Bad request\n");
    }
    int fd = found == SiteFiles::Lookup::Found ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    struct stat info;
    // fstat runs on the descriptor that was opened, so the size and the regular-file check belong
    // to the file that is sent; directories and devices get 404.
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        close(fd);
        fd = -1;
    }
    if (fd < 0)
    {
        m_log->Printf("quorweb: %s %s 404", method, url);
        return Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
    }
    // The library sends the file from its descriptor in pieces and closes it.
    MHD_Response* response = MHD_create_response_from_fd(static_cast<uint64_t>(info.st_size), fd);
    if (!response)
    {
        // The library did not take the descriptor, so it is closed here.
        close(fd);
        return false;
    }
    m_log->Printf("quorweb: %s %s 200 %lld", method, url, static_cast<long long>(info.st_size));
    return Queue(connection, MHD_HTTP_OK, response);
}

bool QuorWebServer::AnswerPage(MHD_Connection* connection, const char* method, const char* url,
                               bool& answered)
{
    // Returns false only when no page route matches, and the caller then looks for a file;
    // answered tells whether an answer was queued.
    auto route = m_pages.find(SiteFiles::NormalizedText(url));
    if (route == m_pages.end())
        return false;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // A host-only page gets 403 for any address but the three loopback spellings.
    if (route->second.hostOnly && !HostAddress(AddressText(info ? info->client_addr : nullptr)))
    {
        m_log->Printf("quorweb: %s %s 403", method, url);
        answered = Answer(connection, MHD_HTTP_FORBIDDEN, "Forbidden: for this machine only\n");
        return true;
    }
    Page page = route->second.handler();
    MHD_Response* response = MHD_create_response_from_buffer(
        page.body.size(), const_cast<char*>(page.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return answered = false, true;
    MHD_add_response_header(response, "Content-Type", page.type.c_str());
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    m_log->Printf("quorweb: %s %s 200 %zu", method, url, page.body.size());
    answered = Queue(connection, MHD_HTTP_OK, response);
    return true;
}

void QuorWebServer::OnCompleted(void** state)
{
    // Deleting a null state does nothing; the pointer is cleared afterwards.
    delete static_cast<Upload*>(*state);
    *state = nullptr;
}
