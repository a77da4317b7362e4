// The host's side of the logon challenge: fresh authenticate codes and the response a client must give.
#pragma once
#include <cstdint>
#include <random>

class LogonChallenge
{
public:
    // A code below 2^31 whose 16-bit halves differ: equal halves seed every code alike, so all such codes
    // share one response.
    static uint32_t NewCode(std::mt19937& random);
    // The expected response (0 to 65534), written from its description on the host's side.
    static uint32_t Response(uint32_t code);
};
