// Posting a form to the account server.
#include "AccountRequest.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

AccountRequest::~AccountRequest()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string AccountRequest::Escape(const std::string& text)
{
    // Unreserved characters pass through, and every other byte becomes %XX in upper-case hex: a
    // space becomes "%20" and "a&b" becomes "a%26b".
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int AccountRequest::ParseResult(const std::string& answer)
{
    // Only an answer that starts with an HTTP/1.0 or 1.1 status line whose code is 200 counts.
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 && answer.compare(0, 9, "HTTP/1.0 ") != 0)
        return -1;
    if (answer.compare(9, 3, "200") != 0)
        return -1;
    // The body starts after the first blank line, and it must begin exactly with "Result=".
    size_t body = answer.find("\r\n\r\n");
    if (body == std::string::npos)
        return -1;
    body += 4;
    if (answer.compare(body, 7, "Result=") != 0)
        return -1;
    int result = 0;
    size_t i = body + 7, digits = 0;
    // At most six digits are read, stopping at the first non-digit: "Result=42\r\n" gives 42, and
    // "Result=x" gives -1.
    for (; i < answer.size() && answer[i] >= '0' && answer[i] <= '9' && digits < 6; ++i, ++digits)
        result = result * 10 + (answer[i] - '0');
    return digits ? result : -1;
}

bool AccountRequest::Start(uint16_t port, const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + Escape(name) + "=" + Escape(value);
    m_out = "POST " + path +
            " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // The socket is non-blocking, so connect usually reports EINPROGRESS, and Handle learns the
    // outcome once the socket becomes writable.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An immediate connect leaves m_connecting false, and PollEvents still asks for POLLOUT
    // because the request has not been sent.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
    {
        Finish();
        return false;
    }
    m_connecting = true;
    return true;
}

short AccountRequest::PollEvents() const
{
    if (m_done || m_fd < 0)
        return 0;
    // Write readiness is wanted while connecting or while request bytes remain, and read readiness
    // after that.
    return static_cast<short>(m_connecting || !m_out.empty() ? POLLOUT : POLLIN);
}

void AccountRequest::Finish()
{
    m_done = true;
    // The result is parsed from whatever was received, so a failed connect or an answer cut short
    // gives -1.
    m_result = ParseResult(m_in);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // The form carried a password: forget it.
    m_out.assign(m_out.size(), '\0');
    m_out.clear();
}

void AccountRequest::Handle(short revents)
{
    if (m_done || m_fd < 0 || !revents)
        return;
    if (m_connecting)
    {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error)
            return Finish();
        m_connecting = false;
    }
    while (!m_out.empty())
    {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A partial send drops the sent
        // bytes, and the loop retries until the send would block.
        ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
        if (n > 0)
            m_out.erase(0, static_cast<size_t>(n));
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        else
            return Finish();
    }
    // Reading continues until recv would block. recv returning 0 means the server closed the
    // connection, which ends an HTTP/1.0 answer and calls Finish.
    char buffer[2048];
    for (;;)
    {
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0)
        {
            // Only up to cMaxAnswer bytes are kept; reaching that limit finishes the request with
            // what was read.
            m_in.append(buffer, static_cast<size_t>(
                                    std::min<size_t>(static_cast<size_t>(n), cMaxAnswer - m_in.size())));
            if (m_in.size() >= cMaxAnswer)
                return Finish();
        }
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        else
            return Finish();
    }
}
