// quorweb's HTTP side on libmicrohttpd: a poll thread on 127.0.0.1 (and one on a second address when
// asked), with hard limits on connections, connections per client address, memory per connection and idle
// time. The loopback listener keeps its own connections, so the LAN cannot fill them; when the second
// address is the wildcard one that covers loopback too, the LAN may hold only cMaxConnections of them and
// cHostConnections stay for the host. POST targets are routed to handlers that answer 200 with a text
// body; bodies over 4 KB are refused with 413. Handlers run on a small worker pool, the host's requests
// first, while their connection waits suspended, so slow password hashes hold up neither files nor other
// connections. GET and HEAD answer the pages added (made on the poll thread; a page for the host only is 403
// to other machines), else the files of the SiteFiles given; a target it refuses is 400, other methods 405,
// everything else 404. One log line per request or refused connection, request text only as
// an argument.
#pragma once
#include "RotatingLogFile.h"
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct MHD_Daemon;
struct sockaddr;
struct MHD_Connection;
struct MHD_Response;

class SiteFiles;
class WorkerPool;

class QuorWebServer
{
public:
    static constexpr size_t cMaxBody = 4096;
    static constexpr unsigned cMaxConnections = 64;
    // Connections kept for the host's own address on a wildcard listener.
    static constexpr unsigned cHostConnections = 16;
    // Open connections one client address may hold; the next one is closed at once.
    static constexpr unsigned cMaxPerAddress = 16;
    // Request heads over this are refused.
    static constexpr size_t cConnectionMemory = 8 * 1024;
    static constexpr unsigned cIdleSeconds = 120;
    static constexpr unsigned cWorkers = 2;

    struct PostRequest
    {
        std::string body;
        // The client's address as text.
        std::string address;
        // From the host's own loopback address (127.0.0.1 or ::1).
        bool host = false;
    };
    struct PostReply
    {
        std::string body;
        // The number written to the log line, with the note when there is one.
        int result = -1;
        std::string note;
    };
    using PostHandler = std::function<PostReply(const PostRequest& request)>;
    struct Page
    {
        std::string type;
        std::string body;
    };
    using PageHandler = std::function<Page()>;

    QuorWebServer();
    ~QuorWebServer();
    void AddPost(const std::string& target, PostHandler handler);
    // A page GET and HEAD answer at target (as SiteFiles::NormalizedText writes it); with hostOnly only
    // clients on the host's own loopback address get it.
    void AddPage(const std::string& target, PageHandler handler, bool hostOnly);
    // The files GET and HEAD serve (none: every GET is 404); kept by the caller.
    void SetFiles(const SiteFiles* files) { m_files = files; }
    // Where the log lines go (standard error when not set); kept by the caller.
    void SetLog(RotatingLogFile* log) { m_log = log ? log : &m_standardError; }
    // Seconds before an idle connection is closed, before Start.
    void SetIdleSeconds(unsigned seconds) { m_idleSeconds = seconds; }
    // Port 0 lets the system choose; listen is a numeric IPv4 or IPv6 address served on the same port
    // besides 127.0.0.1 ("0.0.0.0" serves every IPv4 address, loopback too). False when the server cannot
    // start.
    bool Start(uint16_t port, const std::string& listen = "");
    // An HTTPS listener with the PEM key and certificate on 127.0.0.1 and listen as Start does, after
    // Start; port 0 lets the system choose. False when it cannot start.
    bool StartTls(uint16_t port, const std::string& listen, const std::string& keyPem,
                  const std::string& certificatePem);
    void Stop();
    uint16_t Port() const { return m_port; }
    uint16_t TlsPort() const { return m_tlsPort; }

    // The library's calls: one request (in pieces of body) and the end of a request.
    bool OnRequest(MHD_Connection* connection, const char* url, const char* method, const char* data,
                   size_t* size, void** state);
    static void OnCompleted(void** state);
    // Serialises the requests of both poll threads.
    std::mutex& RequestLock() { return m_requestLock; }
    // The library's calls around a connection: whether to take it (shared: on the wildcard listener), its
    // start and its end.
    bool Admit(const sockaddr* address, bool shared);
    void Opened(MHD_Connection* connection, void** context);
    void Closed(void** context);
    // The text form of a client address ("?" when it is neither IPv4 nor IPv6).
    static std::string AddressText(const sockaddr* address);
    // Whether an address text is the host's own loopback address.
    static bool HostAddress(const std::string& text);
    // The version of the request being handled (set by the poll thread before each call).
    void SetRequestVersion(const char* version)
    {
        m_oldVersion = version && std::strcmp(version, "HTTP/1.0") == 0;
    }
    // One listening address: the library's admission call comes with it.
    struct Listener
    {
        QuorWebServer* server = nullptr;
        MHD_Daemon* daemon = nullptr;
        bool shared = false;
    };

private:
    struct Upload;
    bool Answer(MHD_Connection* connection, unsigned status, const std::string& body);
    // Queues and releases the response.
    bool Queue(MHD_Connection* connection, unsigned status, MHD_Response* response);
    bool AnswerFile(MHD_Connection* connection, const char* method, const char* url);
    // False when no page is at the target; else answered is what queueing the answer returned.
    bool AnswerPage(MHD_Connection* connection, const char* method, const char* url, bool& answered);
    // Hands a routed POST to the workers; the connection waits suspended until its answer is ready.
    bool Submit(MHD_Connection* connection, const PostHandler& handler, Upload* upload);
    MHD_Daemon* StartDaemon(uint16_t port, const std::string& address, Listener& listener, bool tls = false);

    struct Peer
    {
        unsigned open = 0;
        unsigned long refused = 0;
    };
    Listener m_listeners[2];
    Listener m_tlsListeners[2];
    // The library reads them while it runs.
    std::string m_tlsKey;
    std::string m_tlsCertificate;
    uint16_t m_tlsPort = 0;
    std::unique_ptr<WorkerPool> m_workers;
    std::mutex m_requestLock;
    std::mutex m_peerLock;
    std::map<std::string, Peer> m_peers;
    // Open connections from addresses other than the host's, and refusals for lack of room.
    unsigned m_lanOpen = 0;
    unsigned long m_lanRefused = 0;
    uint16_t m_port = 0;
    bool m_oldVersion = false;
    unsigned m_idleSeconds = cIdleSeconds;
    const SiteFiles* m_files = nullptr;
    RotatingLogFile m_standardError;
    RotatingLogFile* m_log = &m_standardError;
    std::map<std::string, PostHandler> m_posts;
    struct PageRoute
    {
        PageHandler handler;
        bool hostOnly = true;
    };
    std::map<std::string, PageRoute> m_pages;
};
