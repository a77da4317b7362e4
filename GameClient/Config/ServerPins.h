// Which key each TLS server may present: a pin from Quor.ini ([Security] Pin.<host>:<port>) wins; else
// the first connection to a host:port records the key's pin and later connections must present the same
// key. A refused key gets a box naming the server and a trace line.
#pragma once
#include <cstdint>

class ServerPins
{
public:
    // An xSockPinCheckProc: 0 accepts, else the refusal's socket error.
    static int16_t Check(const char* peer, const char* pin);
};
