// Test kit for the IRC client.
#include "IrcTestKit.h"
#include "GameClient/IRC/IRCClient.h"
#include "LoopbackListen.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xPump.h"
#include "XPlat/X/xExcept.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
long NowMs()
{
    using namespace std::chrono;
    // steady_clock is monotonic, so a change of the wall clock cannot stretch or cut short a
    // watchdog.
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

int16_t RecordingParent::Handle(Event& event)
{
    // 0xFFFF marks a kind that was never read. Events other than ET_IRCMessage keep these
    // defaults, and only their type is recorded.
    Received r{event.GetType(), 0xFFFF, "", "", 0, ""};
    if (event.GetType() == ET_IRCMessage)
    {
        event.GetParam(0, r.sender);
        event.GetParam(1, r.kind);
        // Parameter 2 may be text or a number. Whichever type it has fills its own field, and the
        // other field keeps its default.
        if (event.GetParamType(2) == ePTString)
            event.GetParam(2, r.text);
        else if (event.GetParamType(2) == ePTUShort)
            event.GetParam(2, r.number);
        if (event.GetParamType(3) == ePTString)
            event.GetParam(3, r.extra);
    }
    events.push_back(r);
    // Every event is accepted with 1.
    return 1;
}

int RecordingParent::Count(uint32_t type) const
{
    int n = 0;
    for (const Received& r : events)
        n += r.type == type;
    return n;
}

int RecordingParent::IndexOf(uint32_t type) const
{
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].type == type)
            return static_cast<int>(i);
    // Returns -1 when no event of that type was recorded.
    return -1;
}

bool RunUntil(EventHandler& root, const std::function<bool()>& done, int16_t* code, int watchdogMs)
{
    // The deadline is fixed once. done() is checked before every step, so a condition that is
    // already true returns true without stepping.
    long end = NowMs() + watchdogMs;
    if (code)
        *code = 0;
    while (!done())
    {
        if (NowMs() > end)
            return false;
        int16_t c = LoopStep(root);
        // A non-zero code from a step ends the run with true even though done() is false. Callers
        // that care read code to tell the two cases apart.
        if (c)
        {
            if (code)
                *code = c;
            return true;
        }
    }
    return true;
}

// The listening socket is non-blocking, so accept4 in Accept returns at once while the client is
// still connecting through the loop.
ScriptedServer::ScriptedServer() { m_listen = ListenOnLoopback(4, SOCK_NONBLOCK, &m_port); }

ScriptedServer::~ScriptedServer()
{
    Close();
    close(m_listen);
}

bool ScriptedServer::Accept(EventHandler& root)
{
    // The connection is accepted once, and later passes keep the one already held.
    return RunUntil(root, [&] {
        if (m_conn < 0)
            m_conn = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
        return m_conn >= 0;
    });
}

bool ScriptedServer::Send(const std::string& bytes)
{
    size_t done = 0;
    long end = NowMs() + 5000;
    while (done < bytes.size() && NowMs() < end)
    {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. EAGAIN on the
        // non-blocking socket is retried until the 5-second limit.
        ssize_t n = send(m_conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN)
            return false;
    }
    // This is also false when the time ran out with only part of the bytes sent.
    return done == bytes.size();
}

void ScriptedServer::Drain()
{
    char buf[4096];
    ssize_t n;
    // The accepted socket is non-blocking, so recv ends the loop with -1 once nothing is pending,
    // or with 0 when the client has closed. Everything read is appended to m_got and never
    // cleared.
    while (m_conn >= 0 && (n = recv(m_conn, buf, sizeof buf, 0)) > 0)
        m_got.append(buf, static_cast<size_t>(n));
}

bool ScriptedServer::WaitFor(EventHandler& root, const std::string& fragment)
{
    return RunUntil(root, [&] {
        Drain();
        // The whole accumulated text is searched, so a fragment split across two reads is still
        // found.
        return m_got.find(fragment) != std::string::npos;
    });
}

void ScriptedServer::Close()
{
    if (m_conn >= 0)
        close(m_conn);
    // -1 marks that there is no connection, so a second Close, such as the one from the
    // destructor, closes nothing.
    m_conn = -1;
}

IRCSettings TestSettings(const char* nickname)
{
    IRCSettings s;
    // snprintf truncates to the field's size and always terminates the string.
    std::snprintf(s.nickname, sizeof s.nickname, "%s", nickname);
    std::snprintf(s.userName, sizeof s.userName, "%s", "player");
    std::snprintf(s.fullName, sizeof s.fullName, "%s", "TestPlayer");
    return s;
}

bool JoinScripted(EventHandler& root, IRCClient& client, ScriptedServer& server, const char* channel)
{
    Event start(ET_Startup);
    root.SendTo(&client, start);
    Event join(ET_IRCJoinChannel);
    join.SetParam(0, "127.0.0.1");
    join.SetParam(1, server.Port());
    join.SetParam(2, channel);
    // Startup is handled at once, while the join request is posted so that it runs inside the loop
    // that Accept drives.
    root.PostTo(&client, join);
    char nick[64];
    client.GetNickname(nick, sizeof nick);
    if (!server.Accept(root) || !server.WaitFor(root, "USER "))
        return false;
    // Reply 255 to the generated nickname stands in for the server's answer to the logon.
    server.Send(std::string(":srv 255 ") + nick + " :I have 1 clients and 0 servers\r\n");
    if (!server.WaitFor(root, std::string("JOIN #") + channel + "\n"))
        return false;
    // The JOIN echo carries the client's own nickname as its prefix, and RunUntil then waits for
    // the client to reach eInChannel.
    server.Send(std::string(":") + nick + "!u@h JOIN :#" + channel + "\r\n");
    if (!RunUntil(root, [&] { return client.GetState() == IRCClient::eInChannel; }))
        return false;
    // One more pass: the parent handles the "done" events posted to it.
    return LoopStep(root, 0) == 0;
}
