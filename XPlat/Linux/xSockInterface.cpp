// The machine's own address on its network: the first IPv4 address of an interface that is up and not the
// loopback, which tells machines apart where their host names all resolve to a loopback address.
#include "XPlat/X/xSock.h"
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

bool xSockGetInterfaceAddress(uint8_t address[4])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* p = list; p && !found; p = p->ifa_next)
    {
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(p->ifa_flags & IFF_UP) || (p->ifa_flags & IFF_LOOPBACK))
            continue;
        const in_addr& in = reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr;
        // An interface may carry a loopback address without the loopback flag; it names no machine.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&in.s_addr);
        if (bytes[0] == 127 || in.s_addr == 0)
            continue;
        std::memcpy(address, bytes, 4);
        found = true;
    }
    freeifaddrs(list);
    return found;
}
