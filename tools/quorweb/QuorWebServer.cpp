// quorweb's HTTP server.
#include "QuorWebServer.h"
#include "SiteFiles.h"
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

struct QuorWebServer::Upload
{
    std::string body;
    bool tooLarge = false;
};

namespace
{
MHD_Result Request(void* self, MHD_Connection* connection, const char* url, const char* method,
                   const char* version, const char* data, size_t* size, void** state)
{
    auto* server = static_cast<QuorWebServer*>(self);
    std::lock_guard<std::mutex> one(server->RequestLock());
    server->SetRequestVersion(version);
    return server->OnRequest(connection, url, method, data, size, state) ? MHD_YES : MHD_NO;
}

MHD_Result Admit(void* self, const sockaddr* address, socklen_t)
{
    return static_cast<QuorWebServer*>(self)->Admit(address) ? MHD_YES : MHD_NO;
}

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

void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    QuorWebServer::OnCompleted(state);
}
} // namespace

QuorWebServer::~QuorWebServer() { Stop(); }

void QuorWebServer::AddPost(const std::string& target, PostHandler handler)
{
    m_posts[target] = std::move(handler);
}

MHD_Daemon* QuorWebServer::StartDaemon(uint16_t port, const std::string& text)
{
    sockaddr_in address{};
    sockaddr_in6 address6{};
    const sockaddr* bound = reinterpret_cast<const sockaddr*>(&address);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL;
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
    return MHD_start_daemon(
        flags, port, &::Admit, this, &Request, this, MHD_OPTION_SOCK_ADDR, bound, MHD_OPTION_CONNECTION_LIMIT,
        cMaxConnections, MHD_OPTION_CONNECTION_MEMORY_LIMIT, cConnectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
        m_idleSeconds, MHD_OPTION_NOTIFY_COMPLETED, &Completed, this, MHD_OPTION_NOTIFY_CONNECTION, &Notify,
        this, MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr, MHD_OPTION_END);
}

bool QuorWebServer::Start(uint16_t port, const std::string& listen)
{
    // The wildcard address covers loopback: both cannot be bound to one port.
    std::string first = listen == "0.0.0.0" ? listen : "127.0.0.1";
    m_daemons[0] = StartDaemon(port, first);
    if (!m_daemons[0])
        return false;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemons[0], MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : port;
    if (!listen.empty() && listen != first && listen != "127.0.0.1")
    {
        m_daemons[1] = StartDaemon(m_port, listen);
        if (!m_daemons[1])
        {
            Stop();
            return false;
        }
    }
    return true;
}

void QuorWebServer::Stop()
{
    for (MHD_Daemon*& daemon : m_daemons)
    {
        if (daemon)
            MHD_stop_daemon(daemon);
        daemon = nullptr;
    }
}

std::string QuorWebServer::AddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address && address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

bool QuorWebServer::Admit(const sockaddr* address)
{
    std::string text = AddressText(address);
    std::lock_guard<std::mutex> one(m_peerLock);
    auto found = m_peers.find(text);
    if (found == m_peers.end() || found->second.open < cMaxPerAddress)
        return true;
    Peer& peer = found->second;
    ++peer.refused;
    if (PowerOfTen(peer.refused))
        std::fprintf(stderr, "quorweb: refused a connection from %s: %u open already (%lu refused)\n",
                     text.c_str(), peer.open, peer.refused);
    return false;
}

void QuorWebServer::Opened(MHD_Connection* connection, void** context)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    auto* text = new std::string(AddressText(info ? info->client_addr : nullptr));
    *context = text;
    std::lock_guard<std::mutex> one(m_peerLock);
    ++m_peers[*text].open;
}

void QuorWebServer::Closed(void** context)
{
    auto* text = static_cast<std::string*>(*context);
    if (!text)
        return;
    {
        std::lock_guard<std::mutex> one(m_peerLock);
        auto found = m_peers.find(*text);
        // An address without open connections is forgotten, refusals and all: the map stays small.
        if (found != m_peers.end() && --found->second.open == 0)
            m_peers.erase(found);
    }
    delete text;
    *context = nullptr;
}

bool QuorWebServer::Answer(MHD_Connection* connection, unsigned status, const std::string& body)
{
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
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

bool QuorWebServer::OnRequest(MHD_Connection* connection, const char* url, const char* method,
                              const char* data, size_t* size, void** state)
{
    QuorWebServer* server = this;
    // Answers go out on the request's last call, once its body is read: an answer queued earlier makes
    // the library close the connection instead of keeping it alive.
    auto* upload = static_cast<Upload*>(*state);
    if (!upload)
    {
        *state = new Upload();
        return true;
    }
    if (*size != 0)
    {
        if (upload->body.size() + *size > cMaxBody)
            upload->tooLarge = true;
        else
            upload->body.append(data, *size);
        *size = 0;
        return true;
    }
    if (std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0)
        return AnswerFile(connection, method, url);
    if (std::strcmp(method, "POST") != 0)
    {
        std::fprintf(stderr, "quorweb: %s %s 405\n", method, url);
        return server->Answer(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "Method not allowed\n");
    }
    // The client puts "/" before a command that may start with its own '/': "//accounts/x" is "/accounts/x".
    std::string target = SiteFiles::NormalizedText(url);
    auto route = server->m_posts.find(target);
    if (route == server->m_posts.end())
    {
        std::fprintf(stderr, "quorweb: %s %s 404\n", method, url);
        return server->Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
    }
    if (upload->tooLarge)
    {
        std::fprintf(stderr, "quorweb: POST %s 413\n", url);
        return server->Answer(connection, MHD_HTTP_CONTENT_TOO_LARGE, "Too large\n");
    }
    int result = -1;
    std::string answer = route->second(upload->body, result);
    std::fprintf(stderr, "quorweb: POST %s Result=%d\n", url, result);
    return server->Answer(connection, MHD_HTTP_OK, answer);
}

bool QuorWebServer::AnswerFile(MHD_Connection* connection, const char* method, const char* url)
{
    std::string path;
    SiteFiles::Lookup found = m_files ? m_files->Resolve(url, path) : SiteFiles::Lookup::NotFound;
    if (found == SiteFiles::Lookup::BadTarget)
    {
        std::fprintf(stderr, "quorweb: %s %s 400\n", method, url);
        return Answer(connection, MHD_HTTP_BAD_REQUEST, "Bad request\n");
    }
    int fd = found == SiteFiles::Lookup::Found ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        close(fd);
        fd = -1;
    }
    if (fd < 0)
    {
        std::fprintf(stderr, "quorweb: %s %s 404\n", method, url);
        return Answer(connection, MHD_HTTP_NOT_FOUND, "Not found\n");
    }
    // The library sends the file from its descriptor in pieces and closes it.
    MHD_Response* response = MHD_create_response_from_fd(static_cast<uint64_t>(info.st_size), fd);
    if (!response)
    {
        close(fd);
        return false;
    }
    std::fprintf(stderr, "quorweb: %s %s 200 %lld\n", method, url, static_cast<long long>(info.st_size));
    return Queue(connection, MHD_HTTP_OK, response);
}

void QuorWebServer::OnCompleted(void** state)
{
    delete static_cast<Upload*>(*state);
    *state = nullptr;
}
