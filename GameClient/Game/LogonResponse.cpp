// The logon response value: seed a private 55-word additive generator from the code and the key, then
// draw until a candidate is at most 65534. The candidate is redrawn, never reduced, because the ZireZir
// computes it the same way.
#include "GameClient/Game/LogonResponse.h"

const uint32_t LogonResponse::sKey[cKeyWords] = {
    0xF83FA8E0u, 0xE5B424E8u, 0x66C15E04u, 0x38F2DC3Au, 0xB386D6F3u, 0x066E0901u, 0x9D21F8C4u, 0x60554B6Cu,
    0x27E21A51u, 0x2613024Fu, 0x2224B9F0u, 0x993479DEu, 0x87F32155u, 0xECAF8BBEu, 0x910462A0u, 0x2B6A12A1u,
    0x7374FE36u, 0xFED21916u, 0xBD2DAC5Au, 0x68ADCA83u, 0x739A8279u, 0xA3E584C8u, 0xE1F2EB08u, 0x3328B403u,
    0x7AE31D1Bu, 0x82588BB5u, 0x027D286Cu, 0x22E4539Au, 0xD2DABF16u, 0x30E99F8Fu, 0xC55F4550u, 0x8BD7D6E1u,
    0x353AAC1Fu, 0x7C52C823u, 0x8A2EA8EBu, 0x9C9CBAF9u, 0xE54115ABu, 0x864C9B93u, 0xE5B348C7u, 0x75B0D790u,
    0xDC241AB1u, 0x8378D8A8u, 0x2F6D251Du, 0xC035C85Du, 0x907D97AEu, 0xE96A9FCBu, 0xBF57C08Du, 0x016A5D67u,
    0x4514D6A1u, 0x926697EAu, 0x10E95955u, 0x2CC7FA05u, 0x3F369707u, 0xC8C64751u, 0x3E94145Au,
};

uint32_t LogonResponse::Compute(uint32_t code)
{
    constexpr int cLag = 24;
    uint32_t x = code ^ ((code << 16) | (code >> 16));
    uint32_t state[cKeyWords];
    for (int i = 0; i < cKeyWords; ++i)
        state[i] = x ^ sKey[i];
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
