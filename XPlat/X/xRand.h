// The program's own random numbers: the same sequence for the same seed on every platform.
#pragma once
#include <cstdint>

void xRandSeed(uint32_t x);
// An integer in [0, n); n = 0 is reported and treated as 1.
uint32_t xRand(uint32_t n);
// For ranges up to 256; a larger n is reported and still served by xRand.
uint32_t xRandSmall(uint32_t n);
