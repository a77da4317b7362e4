// The IRC client: request handling, phases with their time-outs, and parsing of client message lines.
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/Config/SecureTransport.h"
#include "GameClient/Config/ServerPins.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/IRC/IRCClientQueue.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xToken.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr int cTextParamSize = 64;
constexpr size_t cLineSize = 513;

// Only A to Z are folded, so the result does not depend on the C locale the way std::tolower can.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Nicknames, channels, server names and keywords compare without regard to ASCII letter case.
bool SameText(const char* a, const char* b)
{
    // Walks both strings together and stops at the first differing letter or at the first
    // terminator.
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    // Equal only when both strings end at the same point, so "ab" and "abc" differ even though one
    // is a prefix of the other.
    return *a == *b;
}

// The text after the first '#', or null when there is none.
const char* ChannelOf(const char* word)
{
    // Example: "#Lobby" gives "Lobby". A word without '#' gives null, which the callers turn into
    // an empty channel and a trace.
    const char* p = std::strchr(word, '#');
    return p ? p + 1 : nullptr;
}

// A message's text is what follows the kind, the sender and a single space each, as it stands: the words
// are not re-read, so leading spaces and double quotes stay.
std::string MessageText(const char* line, size_t length)
{
    std::string text(line, length);
    size_t at = text.find_first_not_of(' ');
    // Skips the leading spaces, then passes two words with one space each. Example:
    // "IRC_PUBLIC_MSG nick  hi" ends with at = 20, so the text is " hi" with its extra space kept.
    for (int word = 0; word < 2 && at != std::string::npos; ++word)
    {
        at = text.find(' ', at);
        if (at != std::string::npos)
            ++at;
    }
    // A line with fewer than two separating spaces after the kind has no text and gives an empty
    // string.
    return at == std::string::npos ? "" : text.substr(at);
}
} // namespace

IRCClient::IRCClient(EventHandler* pParent) : EventHandler(pParent) {}

// Owns the queue and the timer that Init creates. Both stay null when Init never ran, and deleting
// null does nothing.
IRCClient::~IRCClient()
{
    delete m_pTimer;
    delete m_pQueue;
}

// Must run before any event is handled, because HandleEvents and the handlers use the queue and
// the timer it creates. The state is reset to eShutDown, so ET_Startup is the next valid request.
void IRCClient::Init(const IRCSettings& settings)
{
    m_state = eShutDown;
    m_connected = 0;
    m_pQueue = xNew IRCClientQueue();
    m_pQueue->Startup();
    m_settings = settings;
    // The copied fields are terminated at their last byte, so a caller's unterminated array cannot
    // run past its field in later formatting and comparisons.
    m_settings.serverName[sizeof m_settings.serverName - 1] = '\0';
    m_settings.nickname[sizeof m_settings.nickname - 1] = '\0';
    m_settings.userName[sizeof m_settings.userName - 1] = '\0';
    m_settings.fullName[sizeof m_settings.fullName - 1] = '\0';
    m_settings.channel[sizeof m_settings.channel - 1] = '\0';
    // Only a nickname made here counts as generated, and RetryNickname replaces only generated
    // nicknames.
    m_nicknameGenerated = !m_settings.nickname[0];
    if (m_nicknameGenerated)
        GenerateNickname(m_settings.nickname, sizeof m_settings.nickname);
    m_pTimer = xNew TimerEventHandler(this);
    SetName("IRCClient");
}

const char* IRCClient::GetNickname(char* buffer, size_t size)
{
    // A null or zero-sized buffer is returned as it is, with nothing written.
    if (!buffer || size == 0)
        return buffer;
    std::snprintf(buffer, size, "%s", m_settings.nickname);
    return buffer;
}

void IRCClient::GenerateNickname(char* buffer, size_t size)
{
    // The machine's address as one number: a.b.c.d gives a*2^24 + b*2^16 + c*2^8 + d. A network
    // interface's address comes first, as the host name often resolves to a loopback address on every
    // machine alike; without either the loopback address stands in.
    uint8_t a[4] = {127, 0, 0, 1};
    // The host-name lookup is tried only when the interface lookup fails, because || stops at the
    // first success.
    if (!xSockGetInterfaceAddress(a) && !xSockGetLocalHostAddress(a))
    {
        // Writes the loopback bytes anew, whatever the two failed lookups left in the array.
        a[0] = 127, a[1] = 0, a[2] = 0, a[3] = 1;
    }
    unsigned long number = (static_cast<unsigned long>(a[0]) << 24) |
                           (static_cast<unsigned long>(a[1]) << 16) |
                           (static_cast<unsigned long>(a[2]) << 8) | a[3];
    std::snprintf(buffer, size, "ip%lu", number);
}

// When this returns false for an error reply, OnServerMessage treats that reply as a failure. A
// retry needs reply 433, the logon phase, a generated nickname and retries left.
bool IRCClient::RetryNickname(uint16_t replyNumber)
{
    // Players behind different routers share private addresses, and a restarted client finds its old
    // connection still holding the nickname: a taken generated nickname is normal, not a failure.
    if (replyNumber != 433 || m_state != eLoggingOn || !m_nicknameGenerated ||
        m_nicknameRetries >= cMaxNicknameRetries)
        return false;
    // OnLogOnServer resets the count, so each logon gets cMaxNicknameRetries (3) tries.
    ++m_nicknameRetries;
    char taken[sizeof m_settings.nickname];
    std::snprintf(taken, sizeof taken, "%s", m_settings.nickname);
    // Any non-zero number: "ip0" means no player.
    unsigned long number = 1ul + xRand(0xFFFFFFFFu);
    std::snprintf(m_settings.nickname, sizeof m_settings.nickname, "ip%lu", number);
    xTrace("Attention: IRCClient: Nickname %s is taken; trying %s.", taken, m_settings.nickname);
    // Only NICK is sent again. The USER line sent by OnConnectDone stays in effect.
    m_pQueue->SendFormatted("NICK %s", m_settings.nickname);
    // Each retry gives the logon a fresh 60-second time-out.
    RestartTimer();
    return true;
}

// These are the four phases that wait for the server. While busy, HandleEvents leaves queued
// requests in the queue and only checks the phase time-out.
bool IRCClient::IsBusy()
{
    return m_state == eLoggingOn || m_state == eLoggingOff || m_state == eJoining || m_state == eLeaving;
}

// Traces the text, then raises cFailureCode (24). The switch statements below call this for every
// state that cannot take a request.
void IRCClient::Fail(const char* text)
{
    xTrace("%s", text);
    xThrow(cFailureCode);
}

// There is one phase timer, id 0, at cPhaseTimeoutMs (60 s). Restarting it at each step means the
// time-out counts from the last step, not from the start of the phase. The null check covers calls
// made before Init.
void IRCClient::RestartTimer()
{
    if (!m_pTimer)
        return;
    m_pTimer->ClearTimer(0);
    m_pTimer->SetTimer(0, cPhaseTimeoutMs, 0);
}

void IRCClient::CheckPhaseTimeout()
{
    // While a phase runs the queue waits, so a posted timer event would never be handled: the phase's
    // time-out is handled here, at once.
    if (!m_pTimer || !m_pTimer->IsRunning() || !xTimeHasCome(m_pTimer->GetDueTime(), xTickCount()))
        return;
    // The timer is cleared before the event is handled, so the same expiry is not handled again on
    // the next pass.
    m_pTimer->ClearTimer(0);
    // The event is built like one the timer would post and goes straight through Handle to
    // OnTimer, which raises the failure for the current phase.
    Event timer(ET_Timer);
    timer.SetParam(0, int32_t{0});
    timer.SetParam(1, cPhaseTimeoutMs);
    timer.SetSource(m_pTimer);
    Handle(timer);
}

void IRCClient::HandleEvents()
{
    if (!m_pQueue)
        return;
    m_pQueue->RaisePendingError();
    // While a phase runs, requests stay queued so they meet the state that exists once the phase
    // ends.
    if (IsBusy())
        CheckPhaseTimeout();
    else
        EventHandler::HandleEvents();
    // After shutdown, neither the connection flag nor the server lines are read.
    if (m_state == eShutDown)
        return;
    // A change in the connection flag becomes ET_IRCConnectDone or ET_IRCDisconnectDone, handled
    // by this same client. Those handlers fail unless the state is eLoggingOn or eLoggingOff, in
    // that order.
    int16_t connected = m_pQueue->IsConnected() ? 1 : 0;
    if (connected != m_connected)
    {
        m_connected = connected;
        SendTo(this, connected ? ET_IRCConnectDone : ET_IRCDisconnectDone);
    }
    char line[cLineSize];
    // Lines beyond cMaxLinesPerPass stay in the queue for the next pass.
    for (int i = 0; i < cMaxLinesPerPass; ++i)
    {
        if (!m_pQueue->GetMessage(line, sizeof line))
        {
            // A line digested to nothing (PING) still counts; stop only when no bytes are waiting.
            if (m_pQueue->InboundSize() == 0)
                break;
            continue;
        }
        Event message;
        // Lines ParseMessage does not know, such as IRC_NOTICE, IRC_NICK or IRC_CTCP, are dropped.
        // Known lines are handled at once, not queued.
        if (ParseMessage(line, message))
            Handle(message);
    }
}

uint32_t IRCClient::ParseMessage(const char* line, Event& event)
{
    size_t length = std::strlen(line);
    // The line is cut to the same cMaxLine limit the queue uses when digesting.
    if (length > xIRCQueue::cMaxLine)
        length = xIRCQueue::cMaxLine;
    xToken words(line, length);
    const char* keyword = words.token(0);
    uint16_t kind;
    // The keyword is compared without regard to case. An unknown keyword returns 0 and leaves the
    // event untouched.
    if (SameText(keyword, "IRC_PRIVATE_MSG"))
        kind = eIRCPrivateMessage;
    else if (SameText(keyword, "IRC_PUBLIC_MSG"))
        kind = eIRCPublicMessage;
    else if (SameText(keyword, "IRC_JOIN"))
        kind = eIRCJoin;
    else if (SameText(keyword, "IRC_PART"))
        kind = eIRCPart;
    else if (SameText(keyword, "IRC_QUIT"))
        kind = eIRCQuit;
    else if (SameText(keyword, "IRC_KICK"))
        kind = eIRCKick;
    else if (SameText(keyword, "IRC_REPLY"))
        kind = eIRCReply;
    else if (SameText(keyword, "IRC_ERROR_REPLY"))
        kind = eIRCErrorReply;
    else
        return 0;
    // The event is cleared only after a known keyword, so parameters from an earlier use cannot
    // leak into it.
    event.Reset();
    event.SetType(ET_IRCMessage);
    event.SetSource(this);
    // Parameter 0 is always the sender, and parameter 1 is always the kind.
    event.SetParam(0, words.token(1));
    event.SetParam(1, kind);
    switch (kind)
    {
    case eIRCPrivateMessage:
    case eIRCPublicMessage:
        // The text comes from the raw line, not from the words, so its spacing survives.
        event.SetParam(2, MessageText(line, length));
        break;
    case eIRCQuit: event.SetParam(2, words.rest(2)); break;
    case eIRCJoin:
    case eIRCPart:
    {
        // For Join and Part, parameter 2 is the channel without its '#'. A missing channel gives
        // an empty string and a trace, not a failure.
        const char* channel = ChannelOf(words.token(2));
        if (!channel)
            xTrace(kind == eIRCJoin ? "ERROR: Can't find channel name in Join message"
                                    : "ERROR: Can't find channel name in Part message");
        event.SetParam(2, channel ? channel : "");
        break;
    }
    case eIRCKick:
    {
        const char* channel = ChannelOf(words.token(2));
        if (!channel)
            xTrace("ERROR: Can't find channel name in Kick message");
        // Kick layout: parameter 2 is the kicked nickname (word 3), parameter 3 is the channel
        // (from word 2) and parameter 4 is the reason (words from 4 on).
        event.SetParam(2, words.token(3));
        event.SetParam(3, channel ? channel : "");
        event.SetParam(4, words.rest(4));
        break;
    }
    case eIRCReply:
    case eIRCErrorReply:
        // Both reply kinds carry the number as parameter 2, and a non-numeric word gives 0. Only
        // error replies add their text as parameter 3.
        event.SetParam(2, static_cast<uint16_t>(std::strtoul(words.token(2), nullptr, 10)));
        if (kind == eIRCErrorReply)
            event.SetParam(3, words.rest(3));
        break;
    default: break;
    }
    return ET_IRCMessage;
}

// Example: ET_Shutdown in eInChannel queues [marker, Shutdown] and sends a leave. After the leave,
// the state is eLoggedOn and Shutdown defers again behind a logoff. After the logoff, the state is
// eStarted and the shutdown completes.
void IRCClient::Defer(const Event& request, Event& preparatory)
{
    // The request waits at the front behind a marker that ends this pass; the preparatory request makes
    // the client busy, so the request meets the new state once that phase is over.
    QueueFront(request);
    // The marker is queued after the request, so it ends up ahead of it at the front.
    Event marker(ET_IdleStopHandlingEvents);
    QueueFront(marker);
    SendTo(this, preparatory);
}

void IRCClient::Defer(const Event& request, uint32_t preparatoryType)
{
    Event preparatory(preparatoryType);
    Defer(request, preparatory);
}

// Parameters 0 and 1 hold the server and port, as in ET_IRCLogOnServer. The server is compared
// without case and the port exactly, against the last logon's settings.
bool IRCClient::SameServer(const Event& request) const
{
    char server[cTextParamSize];
    uint16_t port = 0;
    request.GetParam(0, server, sizeof server);
    request.GetParam(1, port);
    return SameText(server, m_settings.serverName) && port == m_settings.serverPort;
}

// Every type listed here returns 1. Anything else goes to EventHandler::Handle.
int16_t IRCClient::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup: OnStartup(); return 1;
    case ET_Shutdown: OnShutdown(event); return 1;
    case ET_IRCLogOnServer: OnLogOnServer(event); return 1;
    case ET_IRCLogOffServer: OnLogOffServer(event); return 1;
    case ET_IRCJoinChannel: OnJoinChannel(event); return 1;
    case ET_IRCLeaveChannel: OnLeaveChannel(event); return 1;
    case ET_IRCConnectDone: OnConnectDone(); return 1;
    case ET_IRCDisconnectDone: OnDisconnectDone(); return 1;
    case ET_Timer: OnTimer(); return 1;
    case ET_IRCSendPublicMessage:
    {
        // Sending outside a channel is traced and dropped, not treated as a failure.
        if (m_state != eInChannel)
        {
            xTrace("ERROR: IRCClient cannot send a public message now.");
            return 1;
        }
        char text[xIRCQueue::cMaxLine + 1];
        event.GetParam(0, text, sizeof text);
        // Public messages always go to the joined channel. Parameter 0 of the request is only the
        // text.
        m_pQueue->SendFormatted("PRIVMSG #%s :%s", m_settings.channel, text);
        return 1;
    }
    case ET_IRCSendPrivateMessage:
    {
        if (m_state != eInChannel)
        {
            xTrace("ERROR: IRCClient cannot send a private message now.");
            return 1;
        }
        char target[cTextParamSize];
        char text[xIRCQueue::cMaxLine + 1];
        event.GetParam(0, target, sizeof target);
        event.GetParam(1, text, sizeof text);
        m_pQueue->SendFormatted("PRIVMSG %s :%s", target, text);
        return 1;
    }
    case ET_IRCMessage:
        // An ET_IRCMessage from the parent is a request, and only eIRCListRequest sends anything
        // (LIST). Messages from any other source are server lines from HandleEvents.
        if (m_pParent && event.GetSource() == m_pParent)
        {
            uint16_t kind = 0;
            event.GetParam(1, kind);
            if (kind == eIRCListRequest)
                m_pQueue->SendFormatted("LIST");
            else
                xReportHere("Attention: IRCClient is ignoring IRCMessage event sent from parent.");
            return 1;
        }
        OnServerMessage(event);
        return 1;
    default: return EventHandler::Handle(event);
    }
}

void IRCClient::OnStartup()
{
    xTrace("IRCClient: ET_Startup.");
    // Startup is valid only from eShutDown. On success it posts ET_StartupDone to the parent.
    if (m_state != eShutDown)
        Fail("ERROR: IRCClient cannot startup now.");
    m_state = eStarted;
    PostTo(m_pParent, ET_StartupDone);
}

void IRCClient::OnShutdown(Event& event)
{
    xTrace("IRCClient: ET_Shutdown.");
    switch (m_state)
    {
    case eStarted:
        m_state = eShutDown;
        PostTo(m_pParent, ET_ShutdownDone);
        xTrace("IRCClient: Shutdown done.");
        return;
    // From a settled session, the shutdown waits behind the steps that bring the state back to
    // eStarted.
    case eLoggedOn: Defer(event, ET_IRCLogOffServer); return;
    case eInChannel: Defer(event, ET_IRCLeaveChannel); return;
    default: Fail("ERROR: IRCClient cannot shutdown now.");
    }
}

void IRCClient::OnLogOnServer(Event& event)
{
    xTrace("IRCClient: ET_IRCLogOnServer.");
    switch (m_state)
    {
    case eStarted:
    {
        xTrace("IRCClient: Logging onto server.");
        char server[cTextParamSize];
        uint16_t port = 0;
        event.GetParam(0, server, sizeof server);
        event.GetParam(1, port);
        // The logon carries the player's password: off this machine it goes in TLS or not at all.
        bool tls = SecureTransport::IrcUsesTls(port);
        m_pQueue->SetTls(tls ? &ServerPins::Check : nullptr);
        // When plain transport is refused for this server and port, the logon fails before any
        // connection is tried.
        if (!tls && SecureTransport::RefusePlain(server, port, "your logon"))
            Fail("ERROR: IRCClient will not log on in clear.");
        // The state is set before Connect, because the connect-done event is accepted only in
        // eLoggingOn.
        m_state = eLoggingOn;
        m_nicknameRetries = 0;
        m_pQueue->Connect(server, port);
        // The server and port are stored for later SameServer checks.
        std::snprintf(m_settings.serverName, sizeof m_settings.serverName, "%s", server);
        m_settings.serverPort = port;
        RestartTimer();
        return;
    }
    // The same server answers at once. For another server, the client logs off first, and the
    // deferred logon then runs from eStarted.
    case eLoggedOn:
        if (SameServer(event))
            PostTo(m_pParent, ET_IRCLogOnServerDone);
        else
            Defer(event, ET_IRCLogOffServer);
        return;
    case eInChannel: Defer(event, ET_IRCLeaveChannel); return;
    default: Fail("ERROR: IRCClient cannot log onto a server now.");
    }
}

void IRCClient::OnLogOffServer(Event& event)
{
    xTrace("IRCClient: ET_IRCLogOffServer.");
    switch (m_state)
    {
    case eLoggedOn:
        xTrace("IRCClient: Logging off server.");
        m_state = eLoggingOff;
        m_pQueue->SendFormatted("QUIT");
        RestartTimer();
        return;
    case eInChannel: Defer(event, ET_IRCLeaveChannel); return;
    default: Fail("ERROR: IRCClient cannot log off of a server now.");
    }
}

void IRCClient::OnJoinChannel(Event& event)
{
    xTrace("IRCClient: ET_IRCJoinChannel.");
    char channel[cTextParamSize];
    // A join request carries the server and port in parameters 0 and 1 and the channel in 2, so a
    // copy with its type changed serves as the logon request.
    event.GetParam(2, channel, sizeof channel);
    switch (m_state)
    {
    case eStarted:
    {
        Event logOn(event);
        logOn.SetType(ET_IRCLogOnServer);
        Defer(event, logOn);
        return;
    }
    case eLoggedOn:
        if (!SameServer(event))
        {
            Event logOn(event);
            logOn.SetType(ET_IRCLogOnServer);
            Defer(event, logOn);
            return;
        }
        xTrace("IRCClient: Joining channel.");
        m_state = eJoining;
        std::snprintf(m_settings.channel, sizeof m_settings.channel, "%s", channel);
        m_pQueue->SendFormatted("JOIN #%s", m_settings.channel);
        RestartTimer();
        return;
    case eInChannel:
        // A different server or channel means leaving first. The deferred join then sees eLoggedOn
        // and checks the server again.
        if (!SameServer(event) || !SameText(channel, m_settings.channel))
            Defer(event, ET_IRCLeaveChannel);
        else
            PostTo(m_pParent, ET_IRCJoinChannelDone);
        return;
    default: Fail("ERROR: IRCClient cannot join a channel now.");
    }
}

void IRCClient::OnLeaveChannel(Event&)
{
    xTrace("IRCClient: ET_IRCLeaveChannel.");
    // Leaving is valid only from eInChannel. Deferred requests reach this state before they ask to
    // leave.
    if (m_state != eInChannel)
        Fail("ERROR: IRCClient cannot leave a channel now.");
    xTrace("IRCClient: Leaving channel.");
    m_state = eLeaving;
    m_pQueue->SendFormatted("PART #%s", m_settings.channel);
    RestartTimer();
}

void IRCClient::OnConnectDone()
{
    if (m_state != eLoggingOn)
        Fail("ERROR: IRCClient unexpectedly got a server connection.");
    xTrace("IRCClient: Server connect done.");
    // NICK and USER register the connection. The logon ends when reply 255 reaches
    // OnServerMessage.
    m_pQueue->SendFormatted("NICK %s", m_settings.nickname);
    // No colon before the real name: servers take the fourth word either way.
    m_pQueue->SendFormatted("USER %s * * %s", m_settings.userName, m_settings.fullName);
    RestartTimer();
}

void IRCClient::OnDisconnectDone()
{
    // Only a disconnect during logoff is expected. Any other disconnect is a failure.
    if (m_state != eLoggingOff)
        Fail("ERROR: IRCClient was unexpectedly disconnected from server.");
    xTrace("IRCClient: Log off server done.");
    // The timer is cleared so no phase time-out fires after the logoff has finished.
    m_pTimer->ClearTimer(0);
    m_state = eStarted;
    PostTo(m_pParent, ET_IRCLogOffServerDone);
}

void IRCClient::OnServerMessage(Event& event)
{
    uint16_t kind = 0;
    event.GetParam(1, kind);
    char sender[cTextParamSize];
    event.GetParam(0, sender, sizeof sender);
    // An error reply is a failure in every state, except a taken generated nickname that
    // RetryNickname can replace.
    if (kind == eIRCErrorReply)
    {
        uint16_t number = 0;
        char text[xIRCQueue::cMaxLine + 1];
        event.GetParam(2, number);
        if (RetryNickname(number))
            return;
        event.GetParam(3, text, sizeof text);
        xTrace("Attention: IRCClient received an Error Reply #%d:\n             \"%s\"", number, text);
        xThrow(cFailureCode);
        return;
    }
    // The sender is compared with the current nickname, which RetryNickname may already have
    // replaced.
    bool own = SameText(sender, m_settings.nickname);
    char channel[cTextParamSize] = "";
    if (kind == eIRCJoin || kind == eIRCPart)
        event.GetParam(2, channel, sizeof channel);
    switch (m_state)
    {
    case eLoggingOn:
    {
        uint16_t number = 0;
        if (kind == eIRCReply)
            event.GetParam(2, number);
        // Reply 255 ends the logon. Every other line while logging on is traced and ignored.
        if (number == 255)
        {
            m_pTimer->ClearTimer(0);
            m_state = eLoggedOn;
            PostTo(m_pParent, ET_IRCLogOnServerDone);
        }
        else
            xTrace("Attention: IRCClient is ignoring IRCMessage event type #%d while logging onto server.",
                   kind);
        return;
    }
    case eJoining:
        // A join counts only when it is this client's own join of the requested channel.
        if (kind == eIRCJoin && own && SameText(channel, m_settings.channel))
        {
            m_pTimer->ClearTimer(0);
            m_state = eInChannel;
            PostTo(m_pParent, ET_IRCJoinChannelDone);
        }
        else
            xTrace("Attention: IRCClient is ignoring IRCMessage event type #%d while joining channel.", kind);
        return;
    case eLeaving:
        if (kind == eIRCPart && own && SameText(channel, m_settings.channel))
        {
            m_pTimer->ClearTimer(0);
            m_state = eLoggedOn;
            PostTo(m_pParent, ET_IRCLeaveChannelDone);
        }
        else
            xTrace("Attention: IRCClient is ignoring IRCMessage event type #%d while leaving channel.", kind);
        return;
    case eLoggedOn:
    case eInChannel:
    {
        // In a settled session, this client's own part, kick or quit is a failure. Every other
        // message, including other players' joins, goes to the parent.
        if (kind == eIRCPart && own)
            Fail("ERROR: IRCClient has unexpectedly Parted.");
        char text[xIRCQueue::cMaxLine + 1] = "";
        if (kind == eIRCKick)
        {
            char kicked[cTextParamSize];
            event.GetParam(2, kicked, sizeof kicked);
            if (SameText(kicked, m_settings.nickname))
            {
                event.GetParam(4, text, sizeof text);
                xTrace("ERROR: IRCClient has unexpectedly been Kicked. (%s)", text);
                xThrow(cFailureCode);
                return;
            }
        }
        if (kind == eIRCQuit && own)
        {
            event.GetParam(2, text, sizeof text);
            xTrace("ERROR: IRCClient has unexpectedly Quit. (%s)", text);
            xThrow(cFailureCode);
            return;
        }
        // The parsed event is posted as it is, so the parent sees this client as its source.
        PostTo(m_pParent, event);
        return;
    }
    default: xTrace("Attention: IRCClient is ignoring IRCMessage event type #%d.", kind); return;
    }
}

void IRCClient::OnTimer()
{
    // A timer event outside a phase is ignored, for example one arriving after the phase has
    // ended.
    if (!IsBusy())
        return;
    switch (m_state)
    {
    case eLoggingOn: Fail("ERROR: IRCClient timed out while logging onto a server."); return;
    case eLoggingOff: Fail("ERROR: IRCClient timed out while logging off of a server."); return;
    case eJoining: Fail("ERROR: IRCClient timed out while joining a channel."); return;
    case eLeaving: Fail("ERROR: IRCClient timed out while leaving a channel."); return;
    default: Fail("ERROR: IRCClient timed out in unknown state."); return;
    }
}
