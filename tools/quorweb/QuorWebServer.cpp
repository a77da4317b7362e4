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
    static_cast<QuorWebServer*>(self)->SetRequestVersion(version);
    return static_cast<QuorWebServer*>(self)->OnRequest(connection, url, method, data, size, state) ? MHD_YES
                                                                                                    : MHD_NO;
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

bool QuorWebServer::Start(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_daemon =
        MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, port, nullptr, nullptr, &Request,
                         this, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_CONNECTION_LIMIT, cMaxConnections,
                         MHD_OPTION_CONNECTION_MEMORY_LIMIT, cConnectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
                         m_idleSeconds, MHD_OPTION_NOTIFY_COMPLETED, &Completed, this,
                         MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr, MHD_OPTION_END);
    if (!m_daemon)
        return false;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : port;
    return true;
}

void QuorWebServer::Stop()
{
    if (m_daemon)
        MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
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
