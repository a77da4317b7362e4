// The answer to the ZireZir's logon challenge: a keyed function of its authenticate code, computed with a
// private lagged Fibonacci generator whose 55-word key table the ZireZir shares.
#pragma once
#include "GameClient/Game/LogonKey.h"
#include <cstdint>

class LogonResponse
{
public:
    static constexpr int cKeyWords = LogonKey::cWords;

    // A value from 0 to 65534, the same for the same code.
    static uint32_t Compute(uint32_t authenticateCode);
};
