// A listening TCP socket on 127.0.0.1 at a free port, for the loopback peers of the tests and benchmarks.
#pragma once
#include <cstdint>

// flags go with the socket type (SOCK_NONBLOCK, SOCK_CLOEXEC); returns the socket, or -1, and the port.
int ListenOnLoopback(int backlog, int flags, uint16_t* port);
