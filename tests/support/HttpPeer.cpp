// Scripted loopback HTTP server.
#include "HttpPeer.h"
#include "LoopbackListen.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Steady-clock milliseconds. Only differences between values are used, for the pause deadlines.
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

// The socket is non-blocking, so the accept4 loop in Step ends as soon as no connection is
// pending.
HttpPeer::HttpPeer() { m_listen = ListenOnLoopback(8, SOCK_NONBLOCK, &m_port); }

HttpPeer::~HttpPeer()
{
    CloseConnections();
    if (m_listen >= 0)
        close(m_listen);
}

void HttpPeer::CloseConnections()
{
    for (Connection& c : m_connections)
        if (c.fd >= 0)
            close(c.fd);
    m_connections.clear();
}

std::string HttpPeer::Ok(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool HttpPeer::TakeRequest(Connection& c)
{
    // A request is complete only once the blank line after the headers and Content-Length more
    // bytes have arrived.
    size_t end = c.in.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    size_t bodyLength = 0;
    // Each header line is checked just after its newline, so the request line is never taken for a
    // header. If there are several Content-Length lines, the last one wins. Offset 16 is the 15
    // characters of the name plus one.
    for (size_t at = 0; (at = c.in.find('\n', at)) != std::string::npos && at < end; ++at)
        if (strncasecmp(c.in.c_str() + at + 1, "content-length:", 15) == 0)
            bodyLength = std::stoul(c.in.substr(at + 16));
    size_t total = end + 4 + bodyLength;
    if (c.in.size() < total)
        return false;
    m_requests.push_back(c.in.substr(0, total));
    c.in.erase(0, total);
    // With no scripted answer left, the request is still recorded, and the connection stays idle.
    if (m_answers.empty())
        return true;
    HttpAnswer a = m_answers.front();
    m_answers.pop_front();
    c.out = a.bytes;
    c.sent = 0;
    c.piece = a.piece;
    c.cutAfter = a.cutAfter;
    c.closeAfter = a.closeAfter;
    c.firstPiece = a.firstPiece;
    c.pauseMs = a.pauseAfterFirstMs;
    c.resumeAt = 0;
    c.answering = true;
    return true;
}

void HttpPeer::Serve(Connection& c)
{
    char buf[65536];
    // Example: a read limit of 10 takes at most 10 bytes per step, even when more are waiting.
    size_t room = m_readLimit && m_readLimit < sizeof buf ? m_readLimit : sizeof buf;
    ssize_t n = recv(c.fd, buf, room, MSG_DONTWAIT);
    if (n > 0)
        c.in.append(buf, static_cast<size_t>(n));
    else if (n == 0)
    {
        close(c.fd);
        c.fd = -1;
        return;
    }
    if (!c.answering)
        TakeRequest(c);
    if (!c.answering)
        return;
    // Writing waits until the pause after the first piece is over.
    if (c.resumeAt && NowMs() < c.resumeAt)
        return;
    // Example: a 100-byte answer with cutAfter 40 and piece 16 sends 16, 16, then 8, and then
    // closes because 40 < 100.
    size_t limit = c.cutAfter < c.out.size() ? c.cutAfter : c.out.size();
    size_t want = limit - c.sent;
    if (c.piece && c.piece < want)
        want = c.piece;
    // firstPiece shapes only the very first write, and it starts the pause clock.
    if (c.sent == 0 && c.firstPiece && c.firstPiece < want)
    {
        want = c.firstPiece;
        c.resumeAt = NowMs() + c.pauseMs;
    }
    if (want > 0)
    {
        ssize_t w = send(c.fd, c.out.data() + c.sent, want, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0)
            c.sent += static_cast<size_t>(w);
    }
    // The connection closes either at the cut point or after a full answer marked closeAfter.
    if (c.sent == limit && (limit < c.out.size() || c.closeAfter))
    {
        close(c.fd);
        c.fd = -1;
        return;
    }
    // Another request on this connection is taken only after the whole answer is out.
    if (c.sent == c.out.size())
        c.answering = false;
}

void HttpPeer::Step()
{
    for (;;)
    {
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
        if (fd < 0)
            break;
        ++m_accepts;
        m_connections.push_back(Connection{fd, "", ""});
    }
    for (Connection& c : m_connections)
        if (c.fd >= 0)
            Serve(c);
    // Closed connections are removed only after the serving loop, never while it iterates.
    std::erase_if(m_connections, [](const Connection& c) { return c.fd < 0; });
}
