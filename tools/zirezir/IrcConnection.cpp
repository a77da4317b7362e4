// The host's IRC connection.
#include "IrcConnection.h"
#include "HostWords.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A numeric address with port into address; its length, 0 when text is no numeric address.
socklen_t NumericAddress(const std::string& text, uint16_t port, sockaddr_storage& address)
{
    // The storage is zeroed so that fields left unset, such as sin_zero or the IPv6 scope, are
    // zero. Both pointers alias the same storage, and IPv4 is tried before IPv6.
    address = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1)
    {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        return sizeof *v4;
    }
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1)
    {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        return sizeof *v6;
    }
    return 0;
}

// A stand-in for a taken nickname: its start and four random hexadecimal digits.
std::string StandIn(const std::string& nick, int attempt)
{
    // The bytes start from the attempt number and the low byte of the process id, and getrandom
    // overwrites them when it succeeds.
    unsigned char bytes[2] = {static_cast<unsigned char>(attempt), static_cast<unsigned char>(getpid())};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes))
        bytes[0] = static_cast<unsigned char>(attempt);
    static const char digits[] = "0123456789abcdef";
    // At most 8 characters of the nickname, a dash and four hex digits: "Bot" with bytes 0x3a and
    // 0x07 gives "Bot-3a07".
    std::string out = nick.substr(0, 8) + "-";
    for (unsigned char b : bytes)
        out += {digits[b >> 4], digits[b & 15]};
    return out;
}
} // namespace

const std::string& IrcConnection::Message::Param(size_t index) const
{
    static const std::string empty;
    return index < params.size() ? params[index] : empty;
}

// Only a last parameter that came after ':' counts as text, so "PART #r" has an empty Text while
// ":PART #r :bye" has "bye".
const std::string& IrcConnection::Message::Text() const
{
    static const std::string empty;
    return trailing && !params.empty() ? params.back() : empty;
}

// m_wantedNick keeps the nickname asked for, and Close and KeepNick return to it. m_nick follows
// whatever name the server has actually given.
IrcConnection::IrcConnection(std::string nick, std::string user, std::string realName)
    : m_wantedNick(nick), m_nick(std::move(nick)), m_user(std::move(user)), m_realName(std::move(realName))
{
}

IrcConnection::~IrcConnection() { Close(); }

void IrcConnection::Close()
{
    // Close resets every per-connection state, including the nickname and the reclaim timers. It
    // keeps m_messages and m_error, so the caller can still read what arrived and why the
    // connection ended.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connecting = m_registered = m_operator = m_awaiting = false;
    m_nick = m_wantedNick;
    m_standIns = 0;
    m_reclaimAt = m_awaitUntil = 0;
    m_reclaimMs = cReclaimFirstMs;
    m_holder = eUnasked;
    m_in.clear();
    m_out.clear();
}

void IrcConnection::Fail(const std::string& error)
{
    // The error is set before Close, because Close does not clear it.
    m_error = error;
    Close();
}

bool IrcConnection::Open(const std::string& host, uint16_t port, const std::string& password)
{
    Close();
    // Nothing read on an earlier connection crosses into this one.
    m_messages.clear();
    m_error.clear();
    m_password = password;
    sockaddr_storage address{};
    // Only numeric addresses are read and no name lookup is made, so "localhost" is the one name
    // accepted.
    socklen_t length = NumericAddress(host == "localhost" ? "127.0.0.1" : host, port, address);
    if (!length)
    {
        m_error = "not a numeric address: " + host;
        return false;
    }
    // The socket is non-blocking, so connect usually returns EINPROGRESS, and the poll loop then
    // waits for POLLOUT through PollEvents.
    m_fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
    {
        m_error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // From the chosen local address when it has the server's family; the system's choice when it cannot
    // be bound.
    sockaddr_storage local{};
    socklen_t localLength = m_localAddress.empty() ? 0 : NumericAddress(m_localAddress, 0, local);
    if (localLength && local.ss_family == address.ss_family)
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), localLength);
    // A connect that completes at once, as it can on loopback, registers without waiting for poll.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
        Register();
    else if (errno == EINPROGRESS)
        m_connecting = true;
    else
    {
        Fail(std::string("connect: ") + std::strerror(errno));
        return false;
    }
    return true;
}

void IrcConnection::Register()
{
    m_connecting = false;
    // PASS, when given, must come before NICK and USER for the server to accept it.
    if (!m_password.empty())
        Send("PASS " + m_password);
    Send("NICK " + m_nick);
    Send("USER " + m_user + " 0 * :" + m_realName);
}

short IrcConnection::PollEvents() const
{
    if (m_fd < 0)
        return 0;
    // POLLIN is always asked for while the socket is open. POLLOUT is asked for while connecting,
    // because completion shows as writable, and while lines wait in m_out.
    return static_cast<short>(POLLIN | ((m_connecting || !m_out.empty()) ? POLLOUT : 0));
}

void IrcConnection::Handle(short revents)
{
    if (m_fd < 0)
        return;
    if (m_connecting)
    {
        if (!(revents & (POLLOUT | POLLERR | POLLHUP)))
            return;
        int error = 0;
        // The outcome of a non-blocking connect is read from SO_ERROR once the socket reports
        // writable, an error or a hangup.
        socklen_t size = sizeof error;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error)
            return Fail(std::string("connect: ") + std::strerror(error));
        Register();
    }
    // Hangups and errors also go to Read, where recv returns 0 or fails and Fail records the
    // reason.
    if (revents & (POLLIN | POLLHUP | POLLERR))
        Read();
    // This Flush also sends the registration lines that Register queued.
    Flush();
}

void IrcConnection::Read()
{
    char buffer[4096];
    // At most 16 reads of 4096 bytes are made per call, so one busy connection cannot hold up the
    // others. Data left in the socket is read on the next poll.
    for (int rounds = 0; rounds < 16 && m_fd >= 0; ++rounds)
    {
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n == 0)
            return Fail("the server closed the connection");
        if (n < 0)
        {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Fail(std::string("recv: ") + std::strerror(errno));
            break;
        }
        m_in.append(buffer, static_cast<size_t>(n));
        size_t eol;
        // Lines end at '\n' and a '\r' before it is dropped. Lines that Parse rejects are skipped.
        while ((eol = m_in.find('\n')) != std::string::npos)
        {
            std::string line = m_in.substr(0, eol);
            m_in.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Message message;
            if (!Parse(line, message))
                continue;
            // PING is answered here and never reaches the caller through TakeMessages.
            if (message.command == "PING")
            {
                Send("PONG :" + message.Param(0));
                continue;
            }
            Track(message);
            m_messages.push_back(std::move(message));
        }
        // A partial line longer than cMaxPending with no newline yet is thrown away.
        if (m_in.size() > cMaxPending)
            m_in.clear();
    }
}

void IrcConnection::Track(const Message& message)
{
    const std::string& command = message.command;
    if (command == "001")
    {
        m_registered = true;
        // The server's own word for the name we registered under.
        if (!message.Param(0).empty())
            m_nick = message.Param(0);
    }
    else if ((command == "433" || command == "437") && !m_registered)
    {
        // Before registration a taken name is replaced by up to 5 StandIn names, and then the
        // error is recorded. After registration the same numerics only end a wait, further below.
        if (m_keepNick && m_standIns < 5)
        {
            m_nick = StandIn(m_wantedNick, ++m_standIns);
            Send("NICK " + m_nick);
        }
        else
            m_error = "nickname " + m_nick + " is in use";
    }
    else if (command == "381")
    {
        // An operator takes the nickname at once.
        m_operator = true;
        m_awaiting = false;
        m_reclaimAt = 0;
    }
    else if (command == "433" || command == "437" || command == "464" || command == "491")
        m_awaiting = false;
    else if (command == "302" && m_holder == eAsking)
    {
        // "Nick[*]=+user@host" for each nickname asked about that is in use; '*' marks an IRC operator.
        m_holder = eNoHolder;
        // Each reply word looks like "Bot*=+u@h". The text before '=' is "Bot*", the '*' marks an
        // operator, and "Bot" is compared with the wanted name ignoring case. When the wanted name
        // is not listed, it is held by no one.
        HostWords replies(message.Text());
        for (size_t i = 0; i < replies.Count(); ++i)
        {
            std::string nick = replies.Word(i).substr(0, replies.Word(i).find('='));
            bool op = !nick.empty() && nick.back() == '*';
            if (op)
                nick.pop_back();
            if (HostWords::SameIgnoringCase(nick, m_wantedNick))
                m_holder = op ? eOperatorHolds : ePlayerHolds;
        }
        m_awaiting = false;
    }
    else if (command == "NICK" && HostWords::SameIgnoringCase(message.from, m_nick) &&
             !message.Param(0).empty())
    {
        m_nick = message.Param(0);
        m_awaiting = false;
        if (HoldsNick())
            m_reclaimMs = cReclaimFirstMs;
    }
}

bool IrcConnection::HoldsNick() const
{
    return m_registered && HostWords::SameIgnoringCase(m_nick, m_wantedNick);
}

void IrcConnection::KeepNick(long nowMs)
{
    // KeepNick acts only after registration, while the wanted name is held by someone else.
    if (!m_keepNick || !m_registered || HoldsNick())
        return;
    bool answered = true;
    if (m_awaiting)
    {
        // A wait starts counting cAnswerMs from the first call that sees it. After that time the
        // question or NICK counts as unanswered, and the code goes on.
        if (m_awaitUntil == 0)
            m_awaitUntil = nowMs + cAnswerMs;
        if (nowMs - m_awaitUntil < 0)
            return;
        answered = false;
    }
    // A question left unanswered is asked again at the next attempt.
    if (m_holder == eAsking)
        m_holder = eUnasked;
    // With no answer in hand, a new attempt waits for m_reclaimAt. A known holder (no one, a
    // player or an operator) lets the next step happen at once.
    if (m_holder == eUnasked && m_reclaimAt != 0 && nowMs - m_reclaimAt < 0)
        return;
    // An operator first asks who holds the name: a player loses it by KILL, another IRC operator (another
    // game host of the network, which would kill back without end) keeps it. Without the last answer our
    // own NICK may yet arrive: no question, and no KILL, then.
    if (m_operator && answered && m_holder == eUnasked)
    {
        Send("USERHOST " + m_wantedNick);
        m_holder = eAsking;
        m_awaiting = true;
        m_awaitUntil = 0;
        return;
    }
    // Only a player holder is killed. An operator holder gets a plain NICK, which the server may
    // refuse.
    if (m_holder == ePlayerHolds)
        Send("KILL " + m_wantedNick + " :This nickname belongs to the game host");
    m_holder = eUnasked;
    Send("NICK " + m_wantedNick);
    m_awaiting = true;
    m_awaitUntil = 0;
    m_reclaimAt = nowMs + m_reclaimMs;
    // Attempts then come after cReclaimFirstMs, twice that, four times that and so on, up to
    // cReclaimMaxMs.
    m_reclaimMs = std::min(m_reclaimMs * 2, cReclaimMaxMs);
}

bool IrcConnection::Parse(const std::string& raw, Message& out)
{
    // The output is reset first, so a rejected line leaves no stale fields.
    out = Message{};
    // ":ann!u@h PRIVMSG #r :hi there" gives from "ann", host "h", command PRIVMSG and params "#r"
    // and "hi there" with trailing set. A prefix with no space after it, or an empty command,
    // fails.
    std::string line = raw.substr(0, cMaxLine + 2);
    size_t i = 0;
    if (!line.empty() && line[0] == ':')
    {
        size_t space = line.find(' ');
        if (space == std::string::npos)
            return false;
        std::string prefix = line.substr(1, space - 1);
        out.from = prefix.substr(0, prefix.find('!'));
        if (size_t at = prefix.find('@'); at != std::string::npos)
            out.host = prefix.substr(at + 1);
        i = space + 1;
    }
    while (i < line.size() && line[i] == ' ')
        ++i;
    size_t end = line.find(' ', i);
    out.command = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (out.command.empty())
        return false;
    i = end == std::string::npos ? line.size() : end;
    // At most 15 parameters are read. A ':' ends the scan, and the rest of the line, spaces
    // included, becomes the last one.
    while (i < line.size() && out.params.size() < 15)
    {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == ':')
        {
            out.params.push_back(line.substr(i + 1));
            out.trailing = true;
            break;
        }
        end = line.find(' ', i);
        out.params.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return true;
}

void IrcConnection::Send(const std::string& line)
{
    if (m_fd < 0)
        return;
    std::string clean;
    // CR, LF and NUL are removed, so no text passed in can start a second IRC line.
    for (char c : line)
        if (c != '\r' && c != '\n' && c != '\0')
            clean += c;
    if (clean.size() > cMaxLine)
        clean.resize(cMaxLine);
    // A queue that would exceed cMaxQueued closes the connection instead of growing. Fail also
    // empties m_out.
    if (m_out.size() + clean.size() > cMaxQueued)
        return Fail("the server does not take our lines");
    m_out += clean + "\r\n";
    // While connecting, lines only queue; Handle sends them after Register.
    if (!m_connecting)
        Flush();
}

void IrcConnection::Flush()
{
    while (m_fd >= 0 && !m_connecting && !m_out.empty())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error, not SIGPIPE. A partial send
        // removes only the bytes written.
        ssize_t n = ::send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
        if (n > 0)
            m_out.erase(0, static_cast<size_t>(n));
        else
        {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Fail(std::string("send: ") + std::strerror(errno));
            // On EAGAIN the remainder stays queued, and PollEvents then asks for POLLOUT.
            return;
        }
    }
}

void IrcConnection::Join(const std::string& channel, const std::string& key)
{
    // The channel is given without '#', and the key, when present, follows after a space.
    Send("JOIN #" + channel + (key.empty() ? "" : " " + key));
}

void IrcConnection::Part(const std::string& channel) { Send("PART #" + channel); }

void IrcConnection::Privmsg(const std::string& target, const std::string& text)
{
    Send("PRIVMSG " + target + " :" + text);
}

void IrcConnection::Quit(const std::string& text) { Send("QUIT :" + text); }

void IrcConnection::Oper(const std::string& name, const std::string& password)
{
    Send("OPER " + name + " " + password);
    // KeepNick waits for the answer to OPER (381, 464 or 491) before trying the name again.
    m_awaiting = true;
    m_awaitUntil = 0;
}

std::vector<IrcConnection::Message> IrcConnection::TakeMessages()
{
    std::vector<Message> out;
    // The swap hands every queued message to the caller and leaves the queue empty for the next
    // reads.
    out.swap(m_messages);
    return out;
}
