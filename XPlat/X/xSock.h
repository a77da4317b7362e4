// Asynchronous sockets over small 16-bit handles. Nothing waits: connection, readiness, close and host-name
// lookups are reported to a notify procedure from the main loop's message dispatch.
#pragma once
#include <cstddef>
#include <cstdint>

using xSockHandle = int16_t;

// Called as proc(user value, event, user data, error); a non-zero error means the operation failed.
using xSockNotifyProc = void (*)(uint32_t userValue, uint16_t event, void* userData, uint16_t error);

// Socket events (the notify procedure's event and the select mask).
enum : uint16_t
{
    eXSockEventRead = 1,
    eXSockEventWrite = 2,
    eXSockEventOOB = 4,
    eXSockEventAccept = 8,
    eXSockEventConnect = 16,
    eXSockEventClose = 32,
};

// The layer's own error codes; every other non-zero code is a socket error number (below).
enum : int16_t
{
    eXSockNoResources = 30002,
    eXSockBadHandle = 30004,
    eXSockBadAsyncHandle = 30011,
    // The TLS handshake or a record failed (for one, a server that does not speak TLS).
    eXSockTlsFailed = 30020,
    // The server's key is not the one trusted for it.
    eXSockTlsKeyRefused = 30021,
};

// Socket error numbers, as the callers test them.
enum : int16_t
{
    cXSockErrInterrupted = 10004,
    cXSockErrAccess = 10013,
    cXSockErrFault = 10014,
    cXSockErrInvalid = 10022,
    cXSockErrTooManyOpen = 10024,
    cXSockErrWouldBlock = 10035,
    cXSockErrInProgress = 10036,
    cXSockErrAlready = 10037,
    cXSockErrNotSocket = 10038,
    cXSockErrMessageSize = 10040,
    cXSockErrNoProtocolOption = 10042,
    cXSockErrNotSupported = 10045,
    cXSockErrFamily = 10047,
    cXSockErrAddressInUse = 10048,
    cXSockErrAddressNotAvailable = 10049,
    cXSockErrNetworkDown = 10050,
    cXSockErrNetworkUnreachable = 10051,
    cXSockErrConnectionAborted = 10053,
    cXSockErrConnectionReset = 10054,
    cXSockErrNoBuffers = 10055,
    cXSockErrIsConnected = 10056,
    cXSockErrNotConnected = 10057,
    cXSockErrShutdown = 10058,
    cXSockErrTimedOut = 10060,
    cXSockErrRefused = 10061,
    cXSockErrHostUnreachable = 10065,
    cXSockErrNotInitialised = 10093,
    cXSockErrHostNotFound = 11001,
    cXSockErrTryAgain = 11002,
    cXSockErrNoRecovery = 11003,
    cXSockErrNoData = 11004,
};

// Address families, socket types, protocols, levels and options as the callers give them.
enum : int
{
    cXSockFamilyInet = 2,
    cXSockTypeStream = 1,
    cXSockTypeDatagram = 2,
    cXSockProtoTCP = 6,
    cXSockProtoUDP = 17,
    cXSockLevelSocket = 0xFFFF,
    cXSockOptReuseAddr = 0x0004,
    cXSockOptKeepAlive = 0x0008,
    cXSockOptLinger = 0x0080,
    cXSockOptDontLinger = ~0x0080,
    cXSockOptSendBuffer = 0x1001,
    cXSockOptReceiveBuffer = 0x1002,
    cXSockOptTcpNoDelay = 0x0001, // at level cXSockProtoTCP
};

// An IPv4 socket address: family, port and address in network byte order, 16 bytes in all.
struct xSockAddrIn
{
    uint16_t family;
    uint16_t port;
    uint8_t addr[4];
    uint8_t zero[8];
};
static_assert(sizeof(xSockAddrIn) == 16);

// The result of a host-name lookup, laid out at the start of the caller's buffer (which must be aligned
// for it); the names, pointer lists and address bytes follow it in the same buffer.
struct xHostEnt
{
    char* name;
    char** aliases;
    int16_t addrType;
    int16_t length;
    char** addrList;
};

// Filled by start-up; nothing in the program reads it.
struct xSockStartupInfo
{
    uint16_t version;
    uint16_t highVersion;
    char description[257];
    char systemStatus[129];
    uint16_t maxSockets;
    uint16_t maxDatagram;
};

// Decides whether the key a TLS server presented is trusted: peer is "host:port", pin "sha256/<base64>".
// Returns 0 to go on, or the error the connect notification reports.
using xSockPinCheckProc = int16_t (*)(const char* peer, const char* pin);

// Start-up and cleanup nest; only the first start-up and the last cleanup do work. Start-up throws the
// platform's error code, or 1 when the notify window cannot be made.
int16_t xSockStartup(void* instance, uint16_t version, xSockStartupInfo* info, int16_t maxSockets);
int16_t xSockCleanup();

xSockHandle xSockCreate(int family, int type, int protocol, int reserved);
int xSockClose(xSockHandle handle);
int xSockConnect(xSockHandle handle, const xSockAddrIn* address, int addressLength);
// Before the connect: the stream is carried in TLS. The connect notification comes once the handshake is
// done and check accepted the server's key; reads, writes and close then carry the plain bytes as usual.
int xSockSetTls(xSockHandle handle, const char* peer, xSockPinCheckProc check);
int xSockSelect(xSockHandle handle, xSockNotifyProc proc, uint16_t events, uint32_t userValue,
                void* userData);
int xSockSend(xSockHandle handle, const void* data, int length, int flags, const xSockAddrIn* to,
              int toLength);
int xSockRecv(xSockHandle handle, void* buffer, int size, int flags, xSockAddrIn* from, int* fromLength);
xSockHandle xSockGetHostByName(const char* name, char* buffer, int bufferLength, xSockNotifyProc proc,
                               uint32_t userValue, void* userData);
int16_t xSockCancelAsyncRequest(int32_t asyncHandle);
int xSockSetSockOpt(xSockHandle handle, int level, int option, const void* value, int valueLength);
int16_t xSockGetError();

// The local host's IPv4 address (network order), as a lookup of its own name gives it; false when the
// name cannot be looked up without a name server.
bool xSockGetLocalHostAddress(uint8_t address[4]);
// The first IPv4 address (network order) of a network interface that is up and not the loopback; false
// when there is none.
bool xSockGetInterfaceAddress(uint8_t address[4]);

// Splits scheme://site:port/path; only a ':' before the first '/' starts the port (one in the path is
// part of the path). Each output may be null; site and path are cut to fit their sizes and always
// terminated; the port comes out in network byte order (and is left alone when there is no "//").
void xSockURLSplit(const char* url, char* site, size_t siteSize, char* path, size_t pathSize, uint16_t* port);

// A dotted numeric IPv4 address (four decimal parts of 0..255) into network-order bytes.
bool xSockParseDotted(const char* text, uint8_t out[4]);
