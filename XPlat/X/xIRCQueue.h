// The one TCP connection to an IRC server: resolves and connects without blocking, queues bytes both
// ways, cuts the inbound stream into lines, answers PING itself and hands every other line to its owner.
#pragma once
#include "XPlat/X/xByteQueue.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xTrace.h"
#include <cstddef>
#include <cstdint>

class xIRCQueue : public xObject
{
public:
    enum State : int32_t
    {
        eConstructed = 0,
        eIdle = 1,
        eResolving = 2,
        eResolved = 3,
        eConnecting = 4,
        eConnected = 5,
        eClosing = 6,
    };
    static constexpr int16_t cFailureCode = 15;
    static constexpr size_t cMaxLine = 512;
    static constexpr size_t cScratchSize = 16384;
    // Reading pauses while this many received bytes wait to be cut into lines (a server that sends faster
    // than the owner takes lines waits in its socket) and resumes once half of them are taken.
    static constexpr size_t cMaxInbound = 4 * cScratchSize;

    xIRCQueue();
    virtual ~xIRCQueue();
    void Startup();

    // Returns the lookup handle when a name lookup was started, otherwise 0.
    virtual int16_t Connect(const char* pszIRCServerName, uint16_t usIRCServerPort);
    // The next connections speak TLS and trust the server keys check accepts; nullptr makes them plain.
    void SetTls(xSockPinCheckProc check) { m_pinCheck = check; }
    bool UsesTls() const { return m_pinCheck != nullptr; }
    virtual bool IsConnected();
    virtual void Disconnect();
    // Formats into at most 511 characters and appends a single LF.
    virtual void SendFormatted(const char* format, ...) X_PRINTF(2, 3);
    // The text must already carry its line end.
    virtual void Send(const char* pcszMessage);
    // True when a complete line was digested into a non-empty output.
    virtual bool GetMessage(char* out, size_t outSize);
    virtual void RaisePendingError();
    virtual bool ReadLine(const char** line);
    virtual bool DigestRcvdMessage(const char* line, char* out, size_t outSize);

    // Bytes as the socket delivered them; the receive path and the tests, fuzzing and benchmarks feed
    // the inbound queue through here.
    void AppendReceived(const char* data, size_t length);

    State GetState() const { return m_state; }
    size_t InboundSize() const { return m_inbound.Size(); }
    size_t OutboundSize() const { return m_outbound.Size(); }
    static int16_t PendingError() { return sm_pendingError; }

private:
    static void XSockNotifyProc(uint32_t userValue, uint16_t event, void* userData, uint16_t error);
    // These return 0 or the failure code: the notify procedure keeps it pending, ordinary calls throw it.
    int16_t ConnectToAddress(const xSockAddrIn& address);
    int16_t Receive();
    int16_t SendPending();
    void ResumeReading();
    void ResetLine();

    xSockHandle m_socket = -1;
    State m_state = eConstructed;
    xSockStartupInfo m_startup{};
    alignas(xHostEnt) char m_hostBuffer[1024] = {};
    char m_serverName[64] = {};
    uint16_t m_serverPort = 0;
    xByteQueue m_inbound;
    xByteQueue m_outbound;
    int16_t m_inLine = 1;
    char m_line[cMaxLine + 2] = {};
    uint32_t m_lineLength = 0;
    int16_t m_lookup = 0;
    bool m_started = false;
    bool m_readPaused = false;
    xSockPinCheckProc m_pinCheck = nullptr;
    char m_sendScratch[cScratchSize];
    char m_recvScratch[cScratchSize];

    static int16_t sm_pendingError;
};
