// Asynchronous host-name lookups: c-ares resolves in the same poll as the sockets, and the finished result
// is laid out as an xHostEnt in the caller's buffer and posted as a window message.
#include "XPlat/Linux/xSockLookup.h"
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/Linux/xSockErrno.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xSockPlatform.h"
#include <ares.h>
#include <arpa/inet.h>
#include <cstring>
#include <map>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

namespace
{
struct Task
{
    xPlatTask id;
    xWindow window;
    uint32_t message;
    char* buffer;
    int bufferLength;
    bool cancelled;
};

// Lookup task values have the top bit set, so they never equal a socket value.
constexpr xPlatTask cTaskBit = uint64_t(1) << 63;
xPlatTask sNextTask = 1;
std::map<xPlatTask, Task> sTasks;
ares_channel sChannel = nullptr;
bool sLibraryReady = false;
bool sFilesOnly = false;
char sFilesLookup[] = "f";

size_t AlignUp(size_t n) { return (n + alignof(char*) - 1) & ~(alignof(char*) - 1); }

// Lays the result out as an xHostEnt followed by its pointer lists, addresses and name. Returns 0 or a
// socket error number; needed gets the bytes the result takes.
int Fill(char* buffer, int bufferLength, const char* name, const uint8_t (*addrs)[4], int count, int* needed)
{
    size_t nameLength = std::strlen(name) + 1;
    size_t offAliases = AlignUp(sizeof(xHostEnt));
    size_t offList = offAliases + sizeof(char*);
    size_t offAddrs = offList + sizeof(char*) * static_cast<size_t>(count + 1);
    size_t offName = offAddrs + 4 * static_cast<size_t>(count);
    size_t total = offName + nameLength;
    *needed = static_cast<int>(total);
    if (reinterpret_cast<uintptr_t>(buffer) % alignof(xHostEnt) != 0)
        return cXSockErrFault;
    if (total > static_cast<size_t>(bufferLength))
        return cXSockErrNoBuffers;
    auto* he = reinterpret_cast<xHostEnt*>(buffer);
    auto** aliases = reinterpret_cast<char**>(buffer + offAliases);
    auto** list = reinterpret_cast<char**>(buffer + offList);
    char* bytes = buffer + offAddrs;
    char* nameOut = buffer + offName;
    std::memcpy(nameOut, name, nameLength);
    aliases[0] = nullptr;
    for (int i = 0; i < count; ++i)
    {
        std::memcpy(bytes + 4 * i, addrs[i], 4);
        list[i] = bytes + 4 * i;
    }
    list[count] = nullptr;
    he->name = nameOut;
    he->aliases = aliases;
    he->addrType = cXSockFamilyInet;
    he->length = 4;
    he->addrList = list;
    return 0;
}

void Complete(Task& task, int error, int needed)
{
    if (!task.cancelled)
    {
        intptr_t lParam = static_cast<intptr_t>((static_cast<uint32_t>(needed) & 0xFFFF) |
                                                (static_cast<uint32_t>(error & 0xFFFF) << 16));
        xPostMessage(task.window, task.message, static_cast<uintptr_t>(task.id), lParam);
    }
    sTasks.erase(task.id);
}

void OnAresResult(void* arg, int status, int, hostent* host)
{
    auto it = sTasks.find(static_cast<xPlatTask>(reinterpret_cast<uintptr_t>(arg)) | cTaskBit);
    if (it == sTasks.end())
        return;
    Task& task = it->second;
    // Channel teardown drops every lookup still running without a notification.
    if (status == ARES_EDESTRUCTION || status == ARES_ECANCELLED)
    {
        sTasks.erase(it);
        return;
    }
    int error = xSockAresToError(status);
    int needed = 0;
    if (error == 0)
    {
        uint8_t addrs[16][4];
        int count = 0;
        if (host && host->h_addrtype == AF_INET && host->h_length == 4)
            for (; count < 16 && host->h_addr_list[count]; ++count)
                std::memcpy(addrs[count], host->h_addr_list[count], 4);
        error = count ? Fill(task.buffer, task.bufferLength, host->h_name ? host->h_name : "", addrs, count,
                             &needed)
                      : cXSockErrNoData;
    }
    Complete(task, error, needed);
}

void OnReady(int fd, short revents, void*)
{
    if (!sChannel)
        return;
    ares_socket_t r = (revents & (POLLIN | POLLHUP | POLLERR)) ? fd : ARES_SOCKET_BAD;
    ares_socket_t w = (revents & POLLOUT) ? fd : ARES_SOCKET_BAD;
    ares_process_fd(sChannel, r, w);
}

void OnSocketState(void*, ares_socket_t fd, int readable, int writable)
{
    short events = static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    if (events)
        xPollAdd(fd, events, &OnReady, nullptr);
    else
        xPollRemove(fd);
}

// Resends and time-outs of the resolver happen without socket readiness.
void OnTick(void*)
{
    if (!sChannel || sTasks.empty())
        return;
    ares_process_fd(sChannel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    // The resolver's own time-outs (its sockets are watched like the others).
    timeval wait{};
    if (!sTasks.empty() && ares_timeout(sChannel, nullptr, &wait))
        xPollWakeBy(xTickCount() + static_cast<uint32_t>(wait.tv_sec * 1000 + wait.tv_usec / 1000) + 1);
}

bool EnsureChannel()
{
    if (sChannel)
        return true;
    if (!sLibraryReady)
    {
        if (ares_library_init(ARES_LIB_INIT_ALL) != ARES_SUCCESS)
            return false;
        sLibraryReady = true;
    }
    ares_options options{};
    options.sock_state_cb = &OnSocketState;
    options.sock_state_cb_data = nullptr;
    int mask = ARES_OPT_SOCK_STATE_CB;
    if (sFilesOnly)
    {
        options.lookups = sFilesLookup;
        mask |= ARES_OPT_LOOKUPS;
    }
    if (ares_init_options(&sChannel, &options, mask) != ARES_SUCCESS)
    {
        sChannel = nullptr;
        return false;
    }
    xPollAddTick(&OnTick, nullptr);
    return true;
}

// Dotted numeric addresses and the local host's own name need no resolver.
bool ResolveLocally(const char* name, uint8_t addr[4])
{
    in_addr a;
    if (inet_pton(AF_INET, name, &a) == 1)
    {
        std::memcpy(addr, &a, 4);
        return true;
    }
    if (strcasecmp(name, "localhost") == 0)
    {
        const uint8_t loopback[4] = {127, 0, 0, 1};
        std::memcpy(addr, loopback, 4);
        return true;
    }
    return false;
}
} // namespace

xPlatTask xPlatSockAsyncGetHostByName(xWindow window, uint32_t message, const char* name, char* buffer,
                                      int bufferLength)
{
    if (!name || !buffer || bufferLength <= 0)
    {
        xPlatSockSetLastError(cXSockErrFault);
        return 0;
    }
    xPlatTask id = sNextTask++ | cTaskBit;
    Task& task = sTasks[id];
    task = {id, window, message, buffer, bufferLength, false};
    xPlatSockSetLastError(0);
    uint8_t addr[4];
    if (ResolveLocally(name, addr))
    {
        int needed = 0;
        int error = Fill(buffer, bufferLength, name, &addr, 1, &needed);
        Complete(task, error, needed);
        return id;
    }
    if (!EnsureChannel())
    {
        sTasks.erase(id);
        xPlatSockSetLastError(cXSockErrNoBuffers);
        return 0;
    }
    // The callback may run before this returns (names c-ares answers from its own files).
    ares_gethostbyname(sChannel, name, AF_INET, &OnAresResult,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(id & ~cTaskBit)));
    return id;
}

int xPlatSockCancelAsyncRequest(xPlatTask task)
{
    auto it = sTasks.find(task);
    if (it == sTasks.end() || it->second.cancelled)
    {
        xPlatSockSetLastError(cXSockErrInvalid);
        return -1;
    }
    it->second.cancelled = true;
    xPlatSockSetLastError(0);
    return 0;
}

void xPlatLookupSetFilesOnly(bool filesOnly) { sFilesOnly = filesOnly; }

void xPlatLookupCleanup()
{
    if (sChannel)
    {
        xPollRemoveTick(&OnTick, nullptr);
        ares_channel channel = sChannel;
        sChannel = nullptr;
        ares_destroy(channel);
    }
    sTasks.clear();
    if (sLibraryReady)
    {
        ares_library_cleanup();
        sLibraryReady = false;
    }
}

bool xSockGetLocalHostAddress(uint8_t address[4])
{
    // The local host's name is looked up in the hosts file only: this runs once at start-up and must not
    // wait for a name server.
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return false;
    if (ResolveLocally(name, address))
        return true;
    ares_channel channel = nullptr;
    bool found = false;
    if (ares_library_init(ARES_LIB_INIT_ALL) != ARES_SUCCESS)
        return false;
    if (ares_init(&channel) == ARES_SUCCESS)
    {
        hostent* host = nullptr;
        if (ares_gethostbyname_file(channel, name, AF_INET, &host) == ARES_SUCCESS && host)
        {
            if (host->h_addrtype == AF_INET && host->h_length == 4 && host->h_addr_list[0])
            {
                std::memcpy(address, host->h_addr_list[0], 4);
                found = true;
            }
            ares_free_hostent(host);
        }
        ares_destroy(channel);
    }
    ares_library_cleanup();
    return found;
}
