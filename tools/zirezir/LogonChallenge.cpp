// The logon challenge: the client's key table, our own generator code.
#include "LogonChallenge.h"
#include "GameClient/Game/LogonKey.h"

uint32_t LogonChallenge::NewCode(std::mt19937& random)
{
    for (;;)
    {
        // Masking keeps the code below 2^31; a draw with equal halves, like 0x00050005, is thrown
        // away and drawn again.
        uint32_t code = static_cast<uint32_t>(random()) & 0x7FFFFFFFu;
        if ((code >> 16) != (code & 0xFFFFu))
            return code;
    }
}

uint32_t LogonChallenge::Response(uint32_t code)
{
    constexpr int n = LogonKey::cWords;
    uint32_t rotated = (code << 16) | (code >> 16);
    uint32_t x = code ^ rotated;
    uint32_t t[n];
    for (int i = 0; i < n; ++i)
        t[i] = x ^ LogonKey::cTable[i];
    int j = static_cast<int>(x % n);
    int k = (j + 24) % n;
    for (;;)
    {
        j = (j + n - 1) % n;
        k = (k + n - 1) % n;
        t[j] += t[k];
        // Each pass steps both indices back one place and adds; a high half of 0xFFFF is skipped,
        // which keeps the result within 0 to 65534.
        if ((t[j] >> 16) <= 65534)
            return t[j] >> 16;
    }
}
