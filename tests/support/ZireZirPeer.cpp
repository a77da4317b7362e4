// The scripted ZireZir's own IRC client.
#include "ZireZirPeer.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
long NowMs()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

ZireZirPeer::ZireZirPeer(std::string nickname) : m_nickname(std::move(nickname))
{
}

ZireZirPeer::~ZireZirPeer()
{
    Close();
}

void ZireZirPeer::Close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

bool ZireZirPeer::Connect(uint16_t port, int watchdogMs)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    Raw("NICK " + m_nickname);
    Raw("USER zirezir 0 * :Game host");
    // 001 welcomes a registered client.
    return WaitForLine("001", "", watchdogMs);
}

bool ZireZirPeer::Join(const std::string& channel, int watchdogMs)
{
    Raw("JOIN #" + channel);
    return WaitForLine("JOIN", m_nickname, watchdogMs);
}

bool ZireZirPeer::WaitForLine(const std::string& command, const std::string& from, int watchdogMs)
{
    long end = NowMs() + watchdogMs;
    size_t seen = 0;
    while (NowMs() < end)
    {
        pollfd p{m_socket, POLLIN, 0};
        ::poll(&p, 1, 20);
        Pump();
        for (; seen < m_lines.size(); ++seen)
            if (m_lines[seen].command == command && (from.empty() || m_lines[seen].from == from))
                return true;
    }
    return false;
}

void ZireZirPeer::Pump()
{
    if (m_socket < 0)
        return;
    char buf[4096];
    for (;;)
    {
        ssize_t n = ::recv(m_socket, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        m_pending.append(buf, static_cast<size_t>(n));
    }
    size_t eol;
    while ((eol = m_pending.find('\n')) != std::string::npos)
    {
        std::string line = m_pending.substr(0, eol);
        m_pending.erase(0, eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        HandleLine(line);
    }
}

void ZireZirPeer::HandleLine(const std::string& line)
{
    Line l;
    std::string rest = line;
    if (!rest.empty() && rest[0] == ':')
    {
        size_t sp = rest.find(' ');
        std::string prefix = rest.substr(1, sp == std::string::npos ? std::string::npos : sp - 1);
        l.from = prefix.substr(0, prefix.find('!'));
        rest = sp == std::string::npos ? "" : rest.substr(sp + 1);
    }
    size_t trailing = rest.find(" :");
    if (trailing != std::string::npos)
    {
        l.text = rest.substr(trailing + 2);
        rest = rest.substr(0, trailing);
    }
    size_t sp = rest.find(' ');
    l.command = rest.substr(0, sp);
    if (sp != std::string::npos)
    {
        std::string params = rest.substr(sp + 1);
        l.target = params.substr(0, params.find(' '));
    }
    if (l.command == "PING")
    {
        Raw("PONG :" + (l.text.empty() ? l.target : l.text));
        return;
    }
    if (l.command == "JOIN" && l.target.empty())
        l.target = l.text;
    m_lines.push_back(l);
}

void ZireZirPeer::Say(const std::string& target, const std::string& text)
{
    Raw("PRIVMSG " + target + " :" + text);
}

void ZireZirPeer::Raw(const std::string& line)
{
    if (m_socket < 0)
        return;
    std::string out = line + "\r\n";
    size_t sent = 0;
    long end = NowMs() + 2000;
    while (sent < out.size() && NowMs() < end)
    {
        ssize_t n = ::send(m_socket, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        else
        {
            pollfd p{m_socket, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
}

std::vector<std::string> ZireZirPeer::PrivateTexts() const
{
    std::vector<std::string> out;
    for (const Line& l : m_lines)
        if (l.command == "PRIVMSG" && l.target == m_nickname)
            out.push_back(l.text);
    return out;
}

std::vector<std::string> ZireZirPeer::ChannelTexts() const
{
    std::vector<std::string> out;
    for (const Line& l : m_lines)
        if (l.command == "PRIVMSG" && !l.target.empty() && l.target[0] == '#')
            out.push_back(l.text);
    return out;
}
