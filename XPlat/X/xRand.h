// The program's own random numbers: the same sequence for the same seed on every platform.
#pragma once
#include <cstdint>

void xRandSeed(uint32_t x);
// An integer in [0, n); n = 0 is reported and treated as 1.
uint32_t xRand(uint32_t n);
// For ranges up to 256; a larger n is reported and still served by xRand.
uint32_t xRandSmall(uint32_t n);

// The seed for a run: the wall clock (nanoseconds since 1970) mixed with the process id, so that clients
// started at the same moment, or the same client started again, draw different sequences.
uint32_t xStartupSeed();
// The mixing behind it. Different process ids at the same instant always give different seeds.
uint32_t xMixSeed(uint64_t wallClockNs, uint32_t processId);
