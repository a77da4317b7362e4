// The IRC line queue: connection, byte queues, line assembly and the PING answer.
#include "XPlat/X/xIRCQueue.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xToken.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Failures met inside the notify procedure are stored here and thrown later by RaisePendingError.
// The value is static, so it is shared by every queue.
int16_t xIRCQueue::sm_pendingError = 0;

namespace
{
constexpr uint32_t cUserValue = 1;
// These are the four socket events the notify procedure handles while connected.
constexpr uint16_t cSelectEvents = eXSockEventRead | eXSockEventWrite | eXSockEventConnect | eXSockEventClose;
constexpr size_t cMaxTraceCopy = 999;

// Maps a socket error number to a message for the trace lines only; any number not listed gives
// "Unknown error".
const char* SocketErrorText(int code)
{
    switch (code)
    {
    case 10014:
        return "The namelen parameter is incorrect.";
    case 10022:
        return "The socket is already bound to an address.";
    case 10024:
        return "No more file descriptors are available.";
    case 10036:
        return "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still "
               "processing "
               "a callback function.";
    case 10038:
        return "The descriptor is not a socket.";
    case 10047:
        return "Addresses in the specified family cannot be used with this socket.";
    case 10048:
        return "The specified address is already in use.";
    case 10049:
        return "The specified address is not available from the local machine.";
    case 10050:
        return "The network subsystem has failed.";
    case 10051:
        return "The network cannot be reached from this host at this time.";
    case 10054:
        return "Connection reset by peer.";
    case 10055:
        return "No buffer space is available. The socket cannot be connected.";
    case 10056:
        return "The socket is already connected.";
    case 10057:
        return "The socket is not connected.";
    case 10060:
        return "Attempt to connect timed out without establishing a connection.";
    case 10061:
        return "The attempt to connect was forcefully rejected.";
    case 10093:
        return "A successful WSAStartup must occur before using this function.";
    case 11001:
        return "Host not found.  Could not resolve the domain name to an IP address.";
    case eXSockTlsFailed:
        return "The secure connection failed: the server does not speak TLS as it should.";
    case eXSockTlsKeyRefused:
        return "The server's key is not the one trusted for it.";
    default:
        return "Unknown error";
    }
}

// Swaps the two bytes of the port, for example 0x1A0B becomes 0x0B1A.
uint16_t NetworkOrder(uint16_t port) { return static_cast<uint16_t>((port >> 8) | (port << 8)); }
} // namespace

xIRCQueue::xIRCQueue() = default;

xIRCQueue::~xIRCQueue()
{
    Disconnect();
    // The socket cleanup pairs with the startup and runs only when Startup was called on this
    // object.
    if (m_started)
        xSockCleanup();
}

void xIRCQueue::Startup()
{
    m_state = eIdle;
    xSockStartup(nullptr, 0x0101, &m_startup, 12);
    m_started = true;
}

void xIRCQueue::ResetLine()
{
    m_inLine = 1;
    m_lineLength = 0;
    m_line[0] = '\0';
}

int16_t xIRCQueue::Connect(const char* pszIRCServerName, uint16_t usIRCServerPort)
{
    xAssert(pszIRCServerName);
    xAssert(usIRCServerPort != 0);
    if (!pszIRCServerName)
        return 0;
    xTrace("xIRCQueue::Connect()");
    xTrace("    name: %s", pszIRCServerName);
    xTrace("    port: %d", usIRCServerPort);
    // Any earlier socket or running lookup is closed first, so its notices find the state idle
    // rather than connecting.
    Disconnect();
    // Nothing of an earlier connection may reach the new server's lines.
    m_inbound.Clear();
    m_outbound.Clear();
    m_readPaused = false;
    ResetLine();
    m_serverPort = usIRCServerPort;
    // The name is cut to 63 characters; the lookup and the TLS peer text both use this stored
    // copy.
    std::snprintf(m_serverName, sizeof m_serverName, "%s", pszIRCServerName);
    m_serverName[63] = '\0';

    xSockAddrIn address{};
    // A dotted address needs no lookup. The connect starts at once and the call returns 0, so 0
    // also means "no lookup handle".
    if (xSockParseDotted(m_serverName, address.addr))
    {
        address.family = cXSockFamilyInet;
        address.port = NetworkOrder(m_serverPort);
        if (int16_t code = ConnectToAddress(address))
            xThrow(code);
        return 0;
    }
    xTrace("xIRCQueue: DNS lookup.");
    m_state = eResolving;
    // The lookup result is written into m_hostBuffer, and XSockNotifyProc reads it there when the
    // state is still eResolving.
    m_lookup = xSockGetHostByName(m_serverName, m_hostBuffer, sizeof m_hostBuffer, &XSockNotifyProc,
                                  cUserValue, this);
    // A zero handle means the lookup could not start; the failure is thrown here rather than left
    // pending.
    if (!m_lookup)
    {
        xTrace("ERROR: xIRCQueue::XSockNotifyProc() %s (xSock error #%d)", SocketErrorText(xSockGetError()),
               xSockGetError());
        xThrow(cFailureCode);
    }
    return m_lookup;
}

int16_t xIRCQueue::ConnectToAddress(const xSockAddrIn& address)
{
    xTrace("xIRCQueue: Connect.");
    m_state = eConnecting;
    // The state is set to eConnecting before the socket exists, so the first connect notice is
    // read against the right state.
    m_socket = xSockCreate(cXSockFamilyInet, cXSockTypeStream, 0, 0);
    if (m_socket == -1)
    {
        xTrace("ERROR: xIRCQueue failed to create socket (xSock error #%d).", xSockGetError());
        return cFailureCode;
    }
    // Registers the notify procedure with this object as user data. From here on, connect, read,
    // write and close notices arrive through XSockNotifyProc.
    if (xSockSelect(m_socket, &XSockNotifyProc, cSelectEvents, cUserValue, this) != 0)
    {
        xTrace("ERROR: xIRCQueue failed to select socket (xSock error #%d).", xSockGetError());
        return cFailureCode;
    }
    int32_t one = 1;
    if (xSockSetSockOpt(m_socket, cXSockLevelSocket, cXSockOptDontLinger, &one, sizeof one) != 0)
    {
        xTrace("ERROR: xIRCQueue failed to set socket option (xSock error #%d).", xSockGetError());
        return cFailureCode;
    }
    // TLS is set up only when a key check was given through SetTls. The peer is named "name:port",
    // for example "irc.host:6697".
    if (m_pinCheck)
    {
        char peer[80];
        std::snprintf(peer, sizeof peer, "%s:%u", m_serverName, static_cast<unsigned>(m_serverPort));
        if (xSockSetTls(m_socket, peer, m_pinCheck) != 0)
        {
            xTrace("ERROR: xIRCQueue failed to start TLS (xSock error #%d).", xSockGetError());
            return cFailureCode;
        }
    }
    int rc = xSockConnect(m_socket, &address, sizeof address);
    // A would-block result is not a failure: the non-blocking connect finishes later with a
    // connect notice.
    if (rc != 0 && rc != cXSockErrWouldBlock)
    {
        xTrace("ERROR: xIRCQueue failed to connect socket (xSock error #%d).", xSockGetError());
        return cFailureCode;
    }
    return 0;
}

bool xIRCQueue::IsConnected() { return m_state == eConnected; }

void xIRCQueue::Disconnect()
{
    // Setting eClosing first makes a nested call, such as one from a close notice during
    // xSockClose, return at once. Notices that arrive during closing are ignored.
    if (m_state == eClosing)
        return;
    m_state = eClosing;
    // A lookup still running would otherwise finish into the next connection.
    if (m_lookup)
    {
        xSockCancelAsyncRequest(m_lookup);
        m_lookup = 0;
    }
    if (m_socket != -1)
    {
        if (xSockClose(m_socket) != 0)
            xTrace("ERROR: xIRCQueue failed during socket close (xSock error #%d).", xSockGetError());
        m_socket = -1;
    }
    // Ending in eIdle lets a later Disconnect or Connect run normally.
    m_state = eIdle;
}

void xIRCQueue::XSockNotifyProc(uint32_t userValue, uint16_t event, void* userData, uint16_t error)
{
    // Runs inside the message dispatch: failures wait in the pending error, nothing is thrown here.
    xIRCQueue* q = static_cast<xIRCQueue*>(userData);
    // A socket error in any state becomes the pending failure, and nothing else in the notice is
    // looked at.
    if (error != 0)
    {
        xTrace("ERROR: xIRCQueue::XSockNotifyProc() %s (xSock error #%d)", SocketErrorText(error), error);
        sm_pendingError = cFailureCode;
        return;
    }
    if (userValue != cUserValue || !q)
    {
        xReportHere("ERROR: xIRCQueue::XSockNotifyProc got bad message.");
        sm_pendingError = cFailureCode;
        return;
    }
    switch (q->m_state)
    {
    // The lookup has finished, so its handle is cleared first; Disconnect must not cancel a
    // finished request.
    case eResolving: {
        q->m_lookup = 0;
        const xHostEnt* host = reinterpret_cast<const xHostEnt*>(q->m_hostBuffer);
        // Only a result with at least one 4-byte address is used. The first address in the list is
        // the one connected to.
        if (!host->addrList || !host->addrList[0] || host->length != 4)
        {
            xTrace("ERROR: xIRCQueue::XSockNotifyProc() %s (xSock error #%d)",
                   SocketErrorText(cXSockErrHostNotFound), cXSockErrHostNotFound);
            sm_pendingError = cFailureCode;
            return;
        }
        xSockAddrIn address{};
        address.family = static_cast<uint16_t>(host->addrType);
        std::memcpy(address.addr, host->addrList[0], 4);
        address.port = NetworkOrder(q->m_serverPort);
        xTrace("xIRCQueue: DNS lookup succeeded.");
        // eResolved lasts only until ConnectToAddress sets eConnecting.
        q->m_state = eResolved;
        if (int16_t code = q->ConnectToAddress(address))
            sm_pendingError = code;
        return;
    }
    case eConnecting:
        // Other events before the connect notice are ignored while connecting.
        if (event == eXSockEventConnect)
        {
            xTrace("xIRCQueue: Connect succeeded.");
            q->m_state = eConnected;
        }
        return;
    case eConnected:
        if (event == eXSockEventRead)
        {
            if (int16_t code = q->Receive())
                sm_pendingError = code;
        }
        else if (event == eXSockEventWrite)
        {
            if (int16_t code = q->SendPending())
                sm_pendingError = code;
        }
        else if (event == eXSockEventClose)
        {
            xTrace("xIRCQueue: Disconnected.");
            // The server closed the connection. The queued inbound bytes stay, so lines already
            // received can still be read.
            q->Disconnect();
        }
        else
        {
            xReportHere("ERROR: xIRCQueue::XSockNotifyProc() got bad event while connected.");
            sm_pendingError = cFailureCode;
        }
        return;
    case eClosing:
        return;
    default:
        xReportHere("ERROR: xIRCQueue in bad state.");
        sm_pendingError = cFailureCode;
        return;
    }
}

int16_t xIRCQueue::Receive()
{
    // No receive while the queue is full, so no further read notice either: the bytes wait in the socket
    // until taking lines resumes reading.
    if (m_inbound.Size() >= cMaxInbound)
    {
        m_readPaused = true;
        return 0;
    }
    // One receive reads at most one scratch buffer, 16384 bytes. Whatever is left in the socket
    // brings a later read notice.
    int n = xSockRecv(m_socket, m_recvScratch, sizeof m_recvScratch, 0, nullptr, nullptr);
    if (n > 0)
        AppendReceived(m_recvScratch, static_cast<size_t>(n));
    // The error is checked even after a successful read; a would-block result just means the
    // socket had nothing more.
    int16_t err = xSockGetError();
    if (err != 0 && err != cXSockErrWouldBlock)
    {
        xTrace("ERROR: xIRCQueue failed during xSockRecv (xSock error #%d).", err);
        return cFailureCode;
    }
    return 0;
}

void xIRCQueue::ResumeReading()
{
    // Reading resumes only once the queue has dropped to half of cMaxInbound, 32768 bytes. This
    // keeps a queue hovering near the limit from pausing and resuming on every line.
    if (!m_readPaused || m_inbound.Size() > cMaxInbound / 2)
        return;
    m_readPaused = false;
    // The pause is cleared even without a live socket, so a later connection starts unpaused.
    if (m_state != eConnected || m_socket == -1)
        return;
    // This call comes from the owner, not from the notify procedure, so a failure is thrown at
    // once.
    if (int16_t code = Receive())
        xThrow(code);
}

void xIRCQueue::AppendReceived(const char* data, size_t length) { m_inbound.Append(data, length); }

int16_t xIRCQueue::SendPending()
{
    // Each socket send moves at most one scratch full. While the socket takes everything it is given and
    // bytes remain, send again: no write notice would come for them (only a refused or partial send
    // brings one).
    for (;;)
    {
        // TakeFront removes up to one scratch full from the front of the outbound queue. For
        // example, 20000 queued bytes are sent as 16384, then 3616.
        size_t taken = m_outbound.TakeFront(m_sendScratch, sizeof m_sendScratch);
        if (taken == 0)
            return 0;
        int n = xSockSend(m_socket, m_sendScratch, static_cast<int>(taken), 0, nullptr, 0);
        // A failed send counts as 0 accepted, so the whole piece is pushed back.
        size_t accepted = n > 0 ? static_cast<size_t>(n) : 0;
        // What the socket did not take goes back to the front, in order.
        m_outbound.PushFront(m_sendScratch + accepted, taken - accepted);
        int16_t err = xSockGetError();
        if (err != 0 && err != cXSockErrWouldBlock)
        {
            xTrace("ERROR: xIRCQueue failed during xSockSend (xSock error #%d).", err);
            return cFailureCode;
        }
        // After a partial or refused send the loop stops. The socket's next write notice calls
        // this again for the bytes still queued.
        if (accepted < taken)
            return 0;
    }
}

void xIRCQueue::Send(const char* pcszMessage)
{
    xAssert(pcszMessage != NULL);
    if (!pcszMessage)
        return;
    // The text is queued before any send, so text sent before the connection completes waits for
    // the first write notice.
    m_outbound.Append(pcszMessage, std::strlen(pcszMessage));
    if (int16_t code = SendPending())
        xThrow(code);
    char copy[cMaxTraceCopy + 1];
    std::snprintf(copy, sizeof copy, "%s", pcszMessage);
    // The trace copy is cut at 999 characters and at the first CR or LF, so the trace shows one
    // line.
    copy[std::strcspn(copy, "\r\n")] = '\0';
    xTrace("--> Send IRC Message: \"%s\"", copy);
}

void xIRCQueue::SendFormatted(const char* format, ...)
{
    char text[cMaxLine + 2];
    va_list args;
    va_start(args, format);
    // At most 511 characters are formatted. The LF then lands at index 511 at the latest and the
    // NUL at index 512, both inside the 514-byte buffer.
    xFormatText(text, cMaxLine, format, args);
    va_end(args);
    // Every line this program sends ends with LF alone.
    size_t length = std::strlen(text);
    text[length] = '\n';
    text[length + 1] = '\0';
    Send(text);
}

bool xIRCQueue::ReadLine(const char** line)
{
    // Bytes are taken from the front one at a time, a contiguous piece of the queue at a time. The line
    // state lives in locals while the loop runs (stores into the line buffer could alias the members).
    bool complete = false;
    bool overflow = false;
    // inLine is 1 while the bytes read so far belong to a line that has not ended. A line end seen
    // with inLine at 0 is one of a run of line ends and is skipped.
    int16_t inLine = m_inLine;
    uint32_t length = m_lineLength;
    char* buffer = m_line;
    while (!complete && !overflow && !m_inbound.Empty())
    {
        size_t pieceLength;
        const char* piece = m_inbound.FrontPiece(&pieceLength);
        size_t consumed = 0;
        while (consumed < pieceLength)
        {
            char c = piece[consumed];
            if (c == '\r' || c == '\n')
            {
                // Each line-end byte is consumed. With "abc\r\n", the CR completes "abc" and the
                // LF is left at the front, to be skipped by the next call.
                ++consumed;
                // CR LF, LF alone and runs of empty lines all end exactly one non-empty line.
                if (inLine)
                {
                    // A line end with no bytes before it, as at the start of the stream, completes
                    // nothing.
                    inLine = 0;
                    if (length > 0)
                    {
                        complete = true;
                        break;
                    }
                }
                continue;
            }
            inLine = 1;
            // The run of line bytes up to the next CR or LF is stored in one go.
            const char* start = piece + consumed;
            size_t available = pieceLength - consumed;
            // CR is searched for only up to the first LF, so the run stops at whichever line end
            // comes first.
            const char* lf = static_cast<const char*>(std::memchr(start, '\n', available));
            const char* cr =
                static_cast<const char*>(std::memchr(start, '\r', lf ? size_t(lf - start) : available));
            size_t run = cr ? size_t(cr - start) : lf ? size_t(lf - start) : available;
            // Example: with 500 bytes stored and a run of 20, the first 12 bytes fill the buffer
            // to 512, and 13 bytes are consumed.
            if (length + run > cMaxLine)
            {
                // The byte after the 512th is taken too: it is the one that overflows.
                size_t fit = cMaxLine - length;
                std::memcpy(buffer + length, start, fit);
                length += static_cast<uint32_t>(fit);
                consumed += fit + 1;
                overflow = true;
                break;
            }
            std::memcpy(buffer + length, start, run);
            length += static_cast<uint32_t>(run);
            consumed += run;
        }
        // Bytes are dropped only after the piece is scanned, so a line cut across pieces resumes
        // where it stopped, using the stored length.
        m_inbound.Drop(consumed);
    }
    // The partial line and its state are written back, so the next call continues it when more
    // bytes arrive.
    m_inLine = inLine;
    m_lineLength = length;
    if (overflow)
    {
        // The server's lines are at most 512 characters; a longer one is a broken or hostile peer.
        xTrace("ERROR: xIRCQueue inbound message buffer overflow.");
        // The partial line is thrown away before the throw, so the stream starts fresh after the
        // failure is handled.
        ResetLine();
        xThrow(cFailureCode);
        return false;
    }
    if (!complete)
        return false;
    // m_line holds 514 bytes, so the NUL fits even after a full 512-byte line. The returned
    // pointer stays valid until the next ReadLine.
    m_line[m_lineLength] = '\0';
    m_lineLength = 0;
    xTrace("<-- Receive IRC Message: \"%s\"", m_line);
    *line = m_line;
    return true;
}

bool xIRCQueue::GetMessage(char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return false;
    out[0] = '\0';
    const char* line = nullptr;
    bool gotLine = ReadLine(&line);
    // ResumeReading runs even when no line was complete, since taking bytes may have brought the
    // queue under the resume mark.
    ResumeReading();
    if (!gotLine)
        return false;
    if (!DigestRcvdMessage(line, out, outSize))
    {
        // Lines nobody digests (modes, topics, the server's closing notice) are ordinary traffic.
        xTrace("ERROR: xIRCQueue::DigestRcvdMessage() couldn't digest message.");
        out[0] = '\0';
        return false;
    }
    // An empty output counts as no message, even when a line was read.
    return out[0] != '\0';
}

void xIRCQueue::RaisePendingError()
{
    if (sm_pendingError == 0)
        return;
    int16_t code = sm_pendingError;
    // The stored error is cleared before the throw, so each failure is raised once.
    sm_pendingError = 0;
    xThrow(code);
}

bool xIRCQueue::DigestRcvdMessage(const char* line, char* out, size_t outSize)
{
    if (!line || !out || outSize == 0)
        return false;
    size_t length = std::strlen(line);
    // Every line, a PING line included, is copied into out, cut to outSize - 1 bytes; for example,
    // outSize 8 keeps 7 bytes.
    size_t copied = length < outSize - 1 ? length : outSize - 1;
    std::memcpy(out, line, copied);
    out[copied] = '\0';
    if (length > cMaxLine)
        length = cMaxLine;
    // Only a line whose first word begins with PING needs its words.
    const char* first = line + std::strspn(line, " ");
    // One leading double quote after the spaces is skipped before the PING test. The test is a
    // plain prefix match, so "PINGX" matches too.
    if (*first == '"')
        ++first;
    if (std::strncmp(first, "PING", 4) != 0)
        return true;
    // The words are cut from the line limited to 512 bytes. The PONG echoes xToken's token at
    // index 1.
    xToken words(line, length);
    // The token is echoed as the server sent it, colon included.
    SendFormatted("PONG %s", words.token(1));
    return true;
}
