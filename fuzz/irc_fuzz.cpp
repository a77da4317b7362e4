// Fuzz target: random bytes in random chunks through the IRC line queue, the client's digest and parser.
#include "GameClient/Event/Event.h"
#include "GameClient/IRC/IRCClient.h"
#include "GameClient/IRC/IRCClientQueue.h"
#include "XPlat/X/xExcept.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IRCClient* client = [] {
        IRCClient* c = new IRCClient(nullptr);
        IRCSettings settings;
        std::strcpy(settings.nickname, "fuzz");
        c->Init(settings);
        return c;
    }();
    // A fresh queue for each input: nothing carries over, and the PING answers it cannot send stay small.
    IRCClientQueue fresh;
    IRCClientQueue* queue = &fresh;
    size_t at = 0;
    while (at < size)
    {
        // The first byte of each chunk gives its length.
        size_t length = data[at++] % 64 + 1;
        if (length > size - at)
            length = size - at;
        queue->AppendReceived(reinterpret_cast<const char*>(data + at), length);
        at += length;
        // Overlong lines raise the queue's failure; PING answers fail without a connection.
        xProtected([&] {
            char out[513];
            for (int i = 0; i < 64; ++i)
            {
                if (!queue->GetMessage(out, sizeof out))
                {
                    if (queue->InboundSize() == 0)
                        break;
                    continue;
                }
                if (std::strlen(out) > 512)
                    std::abort();
                Event event;
                if (client->ParseMessage(out, event) && event.GetType() != ET_IRCMessage)
                    std::abort();
            }
        });
    }
    return 0;
}
