// The scripted ZireZir: the game host's IRC connection, driven with bounded waits.
#include "ZireZirPeer.h"
#include "IrcConnection.h"
#include <chrono>
#include <poll.h>

namespace
{
long NowMs()
{
    using namespace std::chrono;
    // Uses the steady clock, so waits are not affected when the wall clock changes.
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

ZireZirPeer::ZireZirPeer(std::string nickname)
    : m_nickname(std::move(nickname)),
      m_irc(std::make_unique<IrcConnection>(m_nickname, "zirezir", "Game host"))
{
}

ZireZirPeer::~ZireZirPeer() { Close(); }

void ZireZirPeer::Close() { m_irc->Close(); }

bool ZireZirPeer::Connect(uint16_t port, int watchdogMs)
{
    // When the connection cannot be opened, the call fails at once without waiting.
    if (!m_irc->Open("127.0.0.1", port))
        return false;
    // 001 welcomes a registered client.
    return WaitForLine("001", "", watchdogMs);
}

bool ZireZirPeer::Join(const std::string& channel, int watchdogMs)
{
    m_irc->Join(channel);
    // The confirmation is the server's JOIN line sent from our own nickname.
    return WaitForLine("JOIN", m_nickname, watchdogMs);
}

bool ZireZirPeer::WaitForLine(const std::string& command, const std::string& from, int watchdogMs)
{
    long end = NowMs() + watchdogMs;
    // seen starts at 0, so a matching line collected before this call also counts.
    size_t seen = 0;
    while (NowMs() < end && m_irc->IsOpen())
    {
        // The connection chooses which events to wait for. Handle runs after at most 20 ms, even
        // with no events (revents 0).
        pollfd p{m_irc->Fd(), m_irc->PollEvents(), 0};
        ::poll(&p, 1, 20);
        m_irc->Handle(p.revents);
        Collect();
        // seen moves forward, so each line is checked only once per call.
        for (; seen < m_lines.size(); ++seen)
            if (m_lines[seen].command == command && (from.empty() || m_lines[seen].from == from))
                return true;
    }
    return false;
}

void ZireZirPeer::Pump()
{
    if (!m_irc->IsOpen())
        return;
    pollfd p{m_irc->Fd(), m_irc->PollEvents(), 0};
    ::poll(&p, 1, 0);
    m_irc->Handle(p.revents);
    Collect();
}

void ZireZirPeer::Collect()
{
    for (const IrcConnection::Message& m : m_irc->TakeMessages())
    {
        Line l;
        l.from = m.from;
        l.command = m.command;
        l.text = m.Text();
        // The target is the first parameter, unless there are no parameters or the only one is the
        // trailing text. "PRIVMSG #room :hi" gives target "#room" and text "hi"; "JOIN :#room"
        // gives an empty target.
        l.target = m.params.empty() || (m.trailing && m.params.size() == 1) ? "" : m.params[0];
        // A JOIN whose only parameter is trailing takes its channel from the text, so the target
        // holds the channel in either form.
        if (l.command == "JOIN" && l.target.empty())
            l.target = l.text;
        m_lines.push_back(l);
    }
}

void ZireZirPeer::Say(const std::string& target, const std::string& text)
{
    Raw("PRIVMSG " + target + " :" + text);
}

void ZireZirPeer::Raw(const std::string& line)
{
    // Send only queues the line. The loop below flushes it.
    m_irc->Send(line);
    // Bounded: the line leaves within 2 s or stays queued.
    long end = NowMs() + 2000;
    // Each round waits up to 10 ms for the socket to take more and flushes. It stops when the
    // queue is empty, the connection closes, or 2 s have passed.
    while (m_irc->IsOpen() && !m_irc->Idle() && NowMs() < end)
    {
        pollfd p{m_irc->Fd(), POLLOUT, 0};
        ::poll(&p, 1, 10);
        m_irc->Flush();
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
