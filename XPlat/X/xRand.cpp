// The program's own random numbers: an additive lagged Fibonacci generator (lags 55 and 24).
#include "XPlat/X/xRand.h"
#include "XPlat/X/xAssert.h"

namespace
{
constexpr int cTableSize = 55;
constexpr int cLag = 24;

// Mixed into the seed for every word of the table.
const uint32_t cMixing[cTableSize] = {
    0xB0A6C17Eu, 0x0C47374Cu, 0xAC73CF47u, 0x7AD56069u, 0x0A78FF6Cu, 0x0B2FBCA5u, 0x29086DD8u, 0x97510684u,
    0x90FB74F0u, 0x4A567B21u, 0x54AD0D0Fu, 0xCDDF2B18u, 0xF2205F41u, 0x11D3B7ECu, 0x0F04EE25u, 0x776F6218u,
    0xF543D81Eu, 0xAA60B919u, 0xFDACA11Au, 0x84E606CAu, 0xC7DE4F0Eu, 0xD0159A0Fu, 0xE503B889u, 0xAF6C9F89u,
    0x0E45CEEFu, 0xCC311FB9u, 0xC19E7CF6u, 0xB21B15A5u, 0x886BA5C6u, 0x2BCE5C46u, 0xDB246787u, 0xE051FE21u,
    0xC7DDD186u, 0x816E4993u, 0xA4060EDEu, 0x761457BBu, 0x3A3A807Du, 0xE27ED02Cu, 0xAA7FE9A9u, 0x19A75C6Eu,
    0xDBEC5FC5u, 0xD44D5BE8u, 0x5AADFF18u, 0x5DE37A44u, 0x23BD39F4u, 0xC1FE5E3Fu, 0x684B6946u, 0xA6457B5Bu,
    0xF14B903Au, 0x68009BD3u, 0x5DC6A831u, 0x265A32DDu, 0xB4930DF5u, 0x2890C548u, 0x6ED2EE47u,
};

// The table before the first seed, so that the generator works unseeded.
uint32_t sTable[cTableSize] = {
    0x9FF4EE28u, 0x1FFFDBA1u, 0x9E019E16u, 0x079661B6u, 0x6226698Au, 0xB6D970ADu, 0x796DC028u, 0xBC000490u,
    0xF8202A27u, 0xCAF2411Fu, 0x2981B9A3u, 0x026C39A6u, 0x92952A05u, 0x0E8CAF75u, 0xD05250E8u, 0xC5266361u,
    0x396B28D3u, 0x99F01EACu, 0x0372CDDCu, 0x005EDE6Au, 0x52FCF915u, 0x488CDB24u, 0xD721F754u, 0xE7F87CAFu,
    0xBB246C20u, 0xBB2F2ADBu, 0xBB406104u, 0x7C37286Au, 0xD73BBEB3u, 0x68304DCDu, 0x968F3548u, 0x38ECD3D9u,
    0x0EB1D880u, 0x8E721E18u, 0xDDF975BDu, 0xF27958AEu, 0x802328D1u, 0xB619E387u, 0x9EC86E5Eu, 0xBF1E49BCu,
    0xBFF6966Au, 0x1FDB1498u, 0x1B1D4285u, 0xAB23F83Eu, 0x831D2D7Eu, 0x25FFFABFu, 0x0D2E961Cu, 0xA7D48C30u,
    0x3FEC33BCu, 0x368BA9BFu, 0x8E66ED2Au, 0x069E3211u, 0x95D46BDEu, 0x14EDEBE6u, 0x5B3C9A17u,
};
uint16_t sJ = 0;
uint16_t sK = cLag;

uint32_t Next()
{
    sJ = sJ == 0 ? cTableSize - 1 : sJ - 1;
    sK = sK == 0 ? cTableSize - 1 : sK - 1;
    sTable[sJ] += sTable[sK];
    return sTable[sJ];
}

int SignificantBits(uint32_t n)
{
    int bits = 0;
    while (n)
    {
        ++bits;
        n >>= 1;
    }
    return bits;
}
} // namespace

uint32_t xMixSeed(uint64_t wallClockNs, uint32_t processId)
{
    // Every bit of the clock reaches every bit of the result (a 64-bit finaliser, folded); the process id
    // goes through a 32-bit finaliser, which is one-to-one, so at one instant no two ids share a seed.
    uint64_t t = wallClockNs;
    t = (t ^ (t >> 30)) * 0xBF58476D1CE4E5B9ull;
    t = (t ^ (t >> 27)) * 0x94D049BB133111EBull;
    t ^= t >> 31;
    uint32_t p = processId;
    p = (p ^ (p >> 16)) * 0x85EBCA6Bu;
    p = (p ^ (p >> 13)) * 0xC2B2AE35u;
    p ^= p >> 16;
    return static_cast<uint32_t>(t) ^ static_cast<uint32_t>(t >> 32) ^ p;
}

void xRandSeed(uint32_t x)
{
    x ^= (x << 16) + (x >> 16);
    for (int i = 0; i < cTableSize; ++i)
        sTable[i] = x ^ cMixing[i];
    sJ = static_cast<uint16_t>(x % cTableSize);
    sK = static_cast<uint16_t>((sJ + cLag) % cTableSize);
}

uint32_t xRand(uint32_t n)
{
    if (n == 0)
    {
        xReportHere("%s", "RandInt(0) is undefined.");
        n = 1;
    }
    int shift = 32 - SignificantBits(n);
    uint32_t v;
    do
        v = Next() >> shift;
    while (v >= n);
    return v;
}

uint32_t xRandSmall(uint32_t n)
{
    if (n > 256)
        xReportHere("%s", "Use xRand for random numbers > 256 is NOT TRUE");
    return xRand(n);
}
