// The platform half of the socket layer: asynchronous sockets whose notifications are posted as window
// messages (wParam the platform socket or lookup task, lParam the event in its low and the error in its
// high 16 bits), and asynchronous host-name lookups. Implemented by each platform.
#pragma once
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSock.h"
#include <cstdint>

// A platform socket value is never reused: a notification still queued for a closed socket cannot name a
// newer one. Lookup tasks never share a value with a socket.
using xPlatSocket = uint64_t;
constexpr xPlatSocket cXPlatInvalidSocket = ~uint64_t(0);
using xPlatTask = uint64_t;

// Returns 0 or a socket error number; fills info.
int xPlatSockStartup(uint16_t version, xSockStartupInfo* info);
// Closes every socket and drops every lookup still running.
void xPlatSockCleanup();
// The error number of the latest failed call (0 after a successful one where noted).
int xPlatSockLastError();
void xPlatSockSetLastError(int error);

xPlatSocket xPlatSockCreate(int family, int type, int protocol);
int xPlatSockClose(xPlatSocket socket);
int xPlatSockConnect(xPlatSocket socket, const xSockAddrIn* address, int addressLength);
// Before the connect: the stream socket speaks TLS to peer ("host:port") and trusts the key check accepts.
int xPlatSockSetTls(xPlatSocket socket, const char* peer, xSockPinCheckProc check);
// Posts the events of the mask to window as message; a zero mask stops the notifications.
int xPlatSockAsyncSelect(xPlatSocket socket, xWindow window, uint32_t message, uint16_t events);
int xPlatSockSend(xPlatSocket socket, const void* data, int length, int flags);
int xPlatSockSendTo(xPlatSocket socket, const void* data, int length, int flags, const xSockAddrIn* to,
                    int toLength);
int xPlatSockRecv(xPlatSocket socket, void* buffer, int size, int flags);
int xPlatSockRecvFrom(xPlatSocket socket, void* buffer, int size, int flags, xSockAddrIn* from,
                      int* fromLength);
int xPlatSockSetSockOpt(xPlatSocket socket, int level, int option, const void* value, int valueLength);

// Starts a lookup that fills buffer with an xHostEnt and posts message to window when done (the event
// half holds the bytes the result needs, the error half the lookup error). Returns 0 on failure.
xPlatTask xPlatSockAsyncGetHostByName(xWindow window, uint32_t message, const char* name, char* buffer,
                                      int bufferLength);
// After a successful cancel nothing is posted for the task. Returns 0 or -1 (last error set).
int xPlatSockCancelAsyncRequest(xPlatTask task);
