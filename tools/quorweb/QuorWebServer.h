// quorweb's HTTP side on libmicrohttpd: a poll thread on 127.0.0.1 (and one on a second address when
// asked), with hard limits on connections, connections per client address, memory per connection and idle
// time. POST targets are routed to handlers that answer 200 with a text
// body; bodies over 4 KB are refused with 413. GET and HEAD answer the files of the SiteFiles given;
// a target it refuses is 400, other methods 405, everything else 404. Handlers run on the poll thread
// only, one request at a time. One log line per request or refused connection on stderr, request text only
// as an argument.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct MHD_Daemon;
struct sockaddr;
struct MHD_Connection;
struct MHD_Response;

class SiteFiles;

class QuorWebServer
{
public:
    static constexpr size_t cMaxBody = 4096;
    static constexpr unsigned cMaxConnections = 64;
    // Open connections one client address may hold; the next one is closed at once.
    static constexpr unsigned cMaxPerAddress = 16;
    // Request heads over this are refused.
    static constexpr size_t cConnectionMemory = 8 * 1024;
    static constexpr unsigned cIdleSeconds = 120;

    // Answers a body; result is the number written to the log line.
    using PostHandler = std::function<std::string(const std::string& body, int& result)>;

    ~QuorWebServer();
    void AddPost(const std::string& target, PostHandler handler);
    // The files GET and HEAD serve (none: every GET is 404); kept by the caller.
    void SetFiles(const SiteFiles* files) { m_files = files; }
    // Seconds before an idle connection is closed, before Start.
    void SetIdleSeconds(unsigned seconds) { m_idleSeconds = seconds; }
    // Port 0 lets the system choose; listen is a numeric IPv4 or IPv6 address served on the same port
    // besides 127.0.0.1 ("0.0.0.0" serves every IPv4 address, loopback too). False when the server cannot
    // start.
    bool Start(uint16_t port, const std::string& listen = "");
    void Stop();
    uint16_t Port() const { return m_port; }

    // The library's calls: one request (in pieces of body) and the end of a request.
    bool OnRequest(MHD_Connection* connection, const char* url, const char* method, const char* data,
                   size_t* size, void** state);
    static void OnCompleted(void** state);
    // Serialises the requests of both poll threads.
    std::mutex& RequestLock() { return m_requestLock; }
    // The library's calls around a connection: whether to take it, its start and its end.
    bool Admit(const sockaddr* address);
    void Opened(MHD_Connection* connection, void** context);
    void Closed(void** context);
    // The text form of a client address ("?" when it is neither IPv4 nor IPv6).
    static std::string AddressText(const sockaddr* address);
    // The version of the request being handled (set by the poll thread before each call).
    void SetRequestVersion(const char* version)
    {
        m_oldVersion = version && std::strcmp(version, "HTTP/1.0") == 0;
    }

private:
    struct Upload;
    bool Answer(MHD_Connection* connection, unsigned status, const std::string& body);
    // Queues and releases the response.
    bool Queue(MHD_Connection* connection, unsigned status, MHD_Response* response);
    bool AnswerFile(MHD_Connection* connection, const char* method, const char* url);
    MHD_Daemon* StartDaemon(uint16_t port, const std::string& address);

    struct Peer
    {
        unsigned open = 0;
        unsigned long refused = 0;
    };
    MHD_Daemon* m_daemons[2] = {nullptr, nullptr};
    std::mutex m_requestLock;
    std::mutex m_peerLock;
    std::map<std::string, Peer> m_peers;
    uint16_t m_port = 0;
    bool m_oldVersion = false;
    unsigned m_idleSeconds = cIdleSeconds;
    const SiteFiles* m_files = nullptr;
    std::map<std::string, PostHandler> m_posts;
};
