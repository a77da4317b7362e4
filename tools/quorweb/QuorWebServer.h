// quorweb's HTTP side on libmicrohttpd: one poll thread on 127.0.0.1 with hard limits on connections,
// memory per connection and idle time. POST targets are routed to handlers that answer 200 with a text
// body; bodies over 4 KB are refused with 413; everything else is 404. Handlers run on the poll thread
// only. One log line per request on stderr, request text only as an argument.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct MHD_Daemon;
struct MHD_Connection;

class QuorWebServer
{
public:
    static constexpr size_t cMaxBody = 4096;
    static constexpr unsigned cMaxConnections = 64;
    static constexpr size_t cConnectionMemory = 32 * 1024;
    static constexpr unsigned cIdleSeconds = 30;

    // Answers a body; result is the number written to the log line.
    using PostHandler = std::function<std::string(const std::string& body, int& result)>;

    ~QuorWebServer();
    void AddPost(const std::string& target, PostHandler handler);
    // Port 0 lets the system choose; false when the server cannot start.
    bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const { return m_port; }

    // The library's calls: one request (in pieces of body) and the end of a request.
    bool OnRequest(MHD_Connection* connection, const char* url, const char* method, const char* data,
                   size_t* size, void** state);
    static void OnCompleted(void** state);

private:
    struct Upload;
    bool Answer(MHD_Connection* connection, unsigned status, const std::string& body);

    MHD_Daemon* m_daemon = nullptr;
    uint16_t m_port = 0;
    std::map<std::string, PostHandler> m_posts;
};
