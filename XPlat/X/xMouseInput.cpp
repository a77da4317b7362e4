// The one mouse receiver.
#include "XPlat/X/xMouseInput.h"

namespace
{
xMouseReceiver sReceiver = nullptr;
void* sContext = nullptr;
} // namespace

// A later call replaces the receiver; a null receiver turns delivery off.
void xSetMouseReceiver(xMouseReceiver receiver, void* context)
{
    sReceiver = receiver;
    sContext = context;
}

// Actions are forwarded unchanged; with no receiver set, they are dropped.
void xMouseInput(int action, int x, int y)
{
    if (sReceiver)
        sReceiver(sContext, action, x, y);
}
