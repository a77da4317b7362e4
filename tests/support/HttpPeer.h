// A scripted HTTP server for tests on a free loopback port, stepped from the test's own loop (no thread):
// it collects each complete request and answers it with exact bytes, whole or in pieces, cut short, with
// surplus, silent or closing, as the test scripted it. It also serves as a proxy (it answers whatever
// target it is given).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct HttpAnswer
{
    std::string bytes;
    // Bytes written per step (0: as many as the socket takes).
    size_t piece = 0;
    // Close the connection once this many bytes are out (npos: never cut).
    size_t cutAfter = std::string::npos;
    // Close the connection after the whole answer.
    bool closeAfter = false;
    // The first write holds at most this many bytes (0: no limit of its own).
    size_t firstPiece = 0;
    // Nothing more is written until the first piece has been read by the client (real time, in ms).
    int pauseAfterFirstMs = 0;
};

class HttpPeer
{
public:
    HttpPeer();
    ~HttpPeer();
    uint16_t Port() const { return m_port; }
    // Answers, one per complete request in order; a request without an answer is left unanswered.
    void Add(const HttpAnswer& answer) { m_answers.push_back(answer); }
    void Add(const std::string& bytes) { m_answers.push_back(HttpAnswer{bytes}); }
    // Bytes read per step from a connection (0: all that is there).
    void SetReadLimit(size_t bytes) { m_readLimit = bytes; }
    // Accepts, reads and writes whatever can be done now without waiting.
    void Step();
    int Accepts() const { return m_accepts; }
    const std::vector<std::string>& Requests() const { return m_requests; }
    void CloseConnections();

    // "HTTP/1.0 200 OK" with Content-Length and the body.
    static std::string Ok(const std::string& body);

private:
    struct Connection
    {
        int fd;
        std::string in;
        std::string out;
        size_t sent = 0;
        size_t piece = 0;
        size_t cutAfter = std::string::npos;
        bool closeAfter = false;
        size_t firstPiece = 0;
        int pauseMs = 0;
        long resumeAt = 0;
        bool answering = false;
    };
    void Serve(Connection& c);
    bool TakeRequest(Connection& c);

    int m_listen = -1;
    uint16_t m_port = 0;
    size_t m_readLimit = 0;
    int m_accepts = 0;
    std::deque<HttpAnswer> m_answers;
    std::vector<Connection> m_connections;
    std::vector<std::string> m_requests;
};
