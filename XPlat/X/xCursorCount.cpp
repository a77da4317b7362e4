// The cursor display counter, kept over the platform's show/hide switch.
#include "XPlat/X/xCursor.h"

namespace
{
int sCount = 0;
} // namespace

int xShowCursor(bool show)
{
    sCount += show ? 1 : -1;
    xSetCursorVisible(sCount >= 0);
    return sCount;
}

int xGetCursorCount() { return sCount; }
