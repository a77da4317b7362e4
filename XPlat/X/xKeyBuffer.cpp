// The keyboard service's buffer of at most 16 key codes, filled by the message dispatch.
#include "XPlat/X/xModule.h"

namespace
{
uint16_t sKeys[cKeyBufferSize];
int sCount = 0;
} // namespace

int xPutKey(uint16_t code)
{
    if (sCount >= cKeyBufferSize)
        return 0;
    sKeys[sCount++] = code;
    return 1;
}

uint16_t xGetKey(int flags)
{
    if (sCount == 0 && !(flags & cGetKeyNoPump))
        PumpOneMessage();
    while (sCount == 0)
    {
        if (flags & cGetKeyNoWait)
            return 0;
        PumpOneMessage();
    }
    uint16_t key = sKeys[0];
    if (!(flags & cGetKeyPeek))
    {
        for (int i = 1; i < sCount; ++i)
            sKeys[i - 1] = sKeys[i];
        --sCount;
    }
    return key;
}

void xFlushKeys() { sCount = 0; }
