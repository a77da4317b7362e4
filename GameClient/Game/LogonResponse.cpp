// The logon response value: seed a private 55-word additive generator from the code and the key, then
// draw until a candidate is at most 65534. The candidate is redrawn, never reduced, because the ZireZir
// computes it the same way.
#include "GameClient/Game/LogonResponse.h"

uint32_t LogonResponse::Compute(uint32_t code)
{
    constexpr int cLag = 24;
    uint32_t x = code ^ ((code << 16) | (code >> 16));
    uint32_t state[cKeyWords];
    for (int i = 0; i < cKeyWords; ++i)
        state[i] = x ^ LogonKey::cTable[i];
    int j = static_cast<int>(x % cKeyWords);
    int k = (j + cLag) % cKeyWords;
    uint32_t candidate;
    do
    {
        j = j == 0 ? cKeyWords - 1 : j - 1;
        k = k == 0 ? cKeyWords - 1 : k - 1;
        state[j] += state[k];
        candidate = state[j] >> 16;
    } while (candidate > 65534);
    return candidate;
}
