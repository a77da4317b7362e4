// The socket layer's handle table and notify window: socket and lookup items behind 16-bit handles, and
// the dispatch of the platform's notification messages to each item's notify procedure.
#include "XPlat/X/xSock.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDEQList.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xSockPlatform.h"
#include "XPlat/X/xTrace.h"
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint32_t cSocketTag = 0x536B4974; // 'SkIt'
constexpr uint32_t cAsyncTag = 0x41734974;  // 'AsIt'
constexpr uint32_t cFirstNotifyMessage = 1024;
constexpr uint32_t cLastNotifyMessage = 0x7FFF;
constexpr int16_t cMaxSockets = 64;

// A socket item; its tag tells it apart from a lookup item when the table hands back an untyped
// pointer.
struct SockItem : public xObject
{
    uint32_t tag = cSocketTag;
    xSockNotifyProc proc = nullptr;
    uint32_t userValue = 0;
    void* userData = nullptr;
    int family = 0;
    int type = 0;
    int protocol = 0;
    // The platform socket; NotifyWindowProc matches incoming notifications against it.
    xPlatSocket socket = cXPlatInvalidSocket;
};

struct AsyncItem : public xObject
{
    uint32_t tag = cAsyncTag;
    xSockNotifyProc proc = nullptr;
    uint32_t userValue = 0;
    void* userData = nullptr;
    // The platform's id for the running lookup; notifications are matched against it as against a
    // socket.
    xPlatTask task = 0;
};

struct XSockState
{
    // Start-up nesting count; only going up from 0 and back down to 0 does any work.
    int16_t nInit;
    int16_t maxSockets;
    xDEQList* items;
    void* instance;
    xWindow notifyWindow;
    int16_t lastError;
};
// Zero-initialised, so items is null and every handle call made before start-up fails.
XSockState _xSock = {};

// Returns the item's leading 32 bits, which the callers test against the two tags; null gives 0,
// matching neither.
uint32_t TagOf(void* item) { return item ? *static_cast<uint32_t*>(item) : 0; }

// Handles are table references above 0; 0 and negative handles never name an item.
void* ItemOf(int16_t handle)
{
    if (!_xSock.items || handle <= 0)
        return nullptr;
    return reinterpret_cast<void*>(_xSock.items->GetDataItem(static_cast<uint16_t>(handle)));
}

SockItem* SockOf(int16_t handle)
{
    void* item = ItemOf(handle);
    return TagOf(item) == cSocketTag ? static_cast<SockItem*>(item) : nullptr;
}

void FreeItem(void* item)
{
    if (TagOf(item) == cSocketTag)
        delete static_cast<SockItem*>(item);
    else if (TagOf(item) == cAsyncTag)
        delete static_cast<AsyncItem*>(item);
}

int16_t Reserve(void* item)
{
    // The returned reference is the handle, and callers treat 0 or less as a full table.
    return static_cast<int16_t>(_xSock.items->ReserveRef(reinterpret_cast<uintptr_t>(item), 0, 1));
}

void Release(int16_t handle) { _xSock.items->ReleaseRef(static_cast<uint16_t>(handle), 1); }

intptr_t NotifyWindowProc(xWindow, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message < cFirstNotifyMessage || message > cLastNotifyMessage || !_xSock.items)
        return 0;
    // The handle is encoded in the message number: handle 5 arrives as message 1029.
    int16_t handle = static_cast<int16_t>(message - cFirstNotifyMessage);
    void* own = ItemOf(handle);
    // The platform object names the item; a notification for a closed socket or a finished lookup names
    // none (platform values are never reused), so it calls nothing.
    SockItem* mySItem = nullptr;
    AsyncItem* myAItem = nullptr;
    // Every in-use item whose platform socket or lookup id equals wParam is found; at most one of
    // each kind is expected.
    for (uint16_t ref = _xSock.items->GetInUseHead(); ref; ref = _xSock.items->GetNext(ref))
    {
        void* item = reinterpret_cast<void*>(_xSock.items->GetDataItem(ref));
        if (TagOf(item) == cSocketTag && static_cast<SockItem*>(item)->socket == wParam)
        {
            xAssert(mySItem == NULL);
            mySItem = static_cast<SockItem*>(item);
        }
        else if (TagOf(item) == cAsyncTag && static_cast<AsyncItem*>(item)->task == wParam)
        {
            xAssert(myAItem == NULL);
            myAItem = static_cast<AsyncItem*>(item);
        }
    }
    void* match = nullptr;
    // A socket and a lookup can carry the same platform value; then the one the handle itself
    // refers to wins.
    if (mySItem && myAItem)
        match = own == mySItem ? static_cast<void*>(mySItem) : own == myAItem ? myAItem : nullptr;
    else if (mySItem)
        match = mySItem;
    else
        match = myAItem;
    // Delivered only when the handle's own item is the matching one, so a message for a handle
    // that was freed and reused by a new item is dropped.
    if (!own || own != match)
        return 0;
    // The low half is the event and the high half the error: 0x27420010 is event 16 (connect) with
    // error 10050.
    uint32_t word = static_cast<uint32_t>(lParam);
    uint16_t event = static_cast<uint16_t>(word & 0xFFFF);
    uint16_t error = static_cast<uint16_t>(word >> 16);
    if (TagOf(own) == cSocketTag)
    {
        SockItem* s = static_cast<SockItem*>(own);
        if (s->proc)
            s->proc(s->userValue, event, s->userData, error);
        return 0;
    }
    AsyncItem* a = static_cast<AsyncItem*>(own);
    // Copied out because the item may be deleted below, before the procedure is called.
    xSockNotifyProc proc = a->proc;
    uint32_t userValue = a->userValue;
    void* userData = a->userData;
    // The lookup is over: its item goes before the procedure runs (which may start another lookup). An
    // item whose procedure is told 32 stays until cleanup, as it always has.
    if (!(proc && event == eXSockEventClose))
    {
        Release(handle);
        delete a;
    }
    if (proc)
        proc(userValue, event, userData, error);
    return 0;
}
} // namespace

int16_t xSockStartup(void* instance, uint16_t version, xSockStartupInfo* info, int16_t maxSockets)
{
    // A nested start-up only counts; info is not filled and maxSockets is ignored.
    if (_xSock.nInit != 0)
        return ++_xSock.nInit;
    _xSock = {};
    int16_t code = xProtected([&] {
        int rc = xPlatSockStartup(version, info);
        if (rc != 0)
            xThrow(rc);
        // Clamped to 0..64, and the table gets 12 extra entries: a request for 100 gives 64
        // sockets and 76 entries.
        _xSock.maxSockets = maxSockets > cMaxSockets ? cMaxSockets : maxSockets < 0 ? 0 : maxSockets;
        _xSock.items = xNew xDEQList(static_cast<int16_t>(_xSock.maxSockets + 12));
        _xSock.instance = instance;
        _xSock.notifyWindow = xCreateMessageWindow(&NotifyWindowProc);
        if (!_xSock.notifyWindow)
            xThrow(1);
    });
    if (code != 0)
    {
        // Undoes whatever the failed start-up got to and resets the state so the next start-up
        // begins anew, then rethrows the code to the caller.
        if (_xSock.notifyWindow)
            xDestroyMessageWindow(_xSock.notifyWindow);
        delete _xSock.items;
        if (_xSock.maxSockets > 0)
            xPlatSockCleanup();
        _xSock = {};
        xThrow(code);
        return 0;
    }
    return ++_xSock.nInit;
}

int16_t xSockCleanup()
{
    xAssert(_xSock.nInit > 0);
    if (_xSock.nInit == 0)
        return 0;
    // Only the last of the nested cleanups tears anything down.
    if (--_xSock.nInit > 0)
        return _xSock.nInit;
    // The notify window goes first, so no notification can reach items while they are being freed.
    xDestroyMessageWindow(_xSock.notifyWindow);
    _xSock.notifyWindow = 0;
    // Each in-use item is freed and its reference released until the in-use list is empty.
    while (uint16_t ref = _xSock.items->GetInUseHead())
    {
        void* pItem = reinterpret_cast<void*>(_xSock.items->GetDataItem(ref));
        xAssert(pItem);
        FreeItem(pItem);
        _xSock.items->ReleaseRef(ref, 1);
    }
    delete _xSock.items;
    _xSock.items = nullptr;
    // Sockets still open are ended by the platform cleanup.
    if (_xSock.maxSockets > 0)
        xPlatSockCleanup();
    _xSock.maxSockets = 0;
    return 0;
}

xSockHandle xSockCreate(int family, int type, int protocol, int)
{
    if (!_xSock.items)
    {
        _xSock.lastError = cXSockErrNotInitialised;
        return -1;
    }
    // Protocol 0 picks the default for the type: a datagram socket gets UDP (17), anything else
    // TCP (6).
    if (protocol == 0)
        protocol = type == cXSockTypeDatagram ? cXSockProtoUDP : cXSockProtoTCP;
    SockItem* item = xNew SockItem();
    item->family = family;
    item->type = type;
    item->protocol = protocol;
    item->socket = xPlatSockCreate(family, type, protocol);
    if (item->socket == cXPlatInvalidSocket)
    {
        delete item;
        _xSock.lastError = eXSockNoResources;
        return -1;
    }
    int16_t handle = Reserve(item);
    // The table is full: the new platform socket is closed again so nothing is left open.
    if (handle <= 0)
    {
        xPlatSockClose(item->socket);
        delete item;
        _xSock.lastError = eXSockNoResources;
        return -1;
    }
    _xSock.lastError = 0;
    return handle;
}

int xSockClose(xSockHandle handle)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return eXSockBadHandle;
    }
    int rc = xPlatSockClose(item->socket);
    _xSock.lastError = static_cast<int16_t>(rc);
    // When the platform close fails, the item and its handle stay, so the caller can still use or
    // close it.
    if (rc == 0)
    {
        Release(handle);
        delete item;
    }
    return rc;
}

int xSockConnect(xSockHandle handle, const xSockAddrIn* address, int addressLength)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return eXSockBadHandle;
    }
    int rc = xPlatSockConnect(item->socket, address, addressLength);
    // Returns 0 or the platform's error number, which is also kept for xSockGetError.
    _xSock.lastError = static_cast<int16_t>(rc == 0 ? 0 : xPlatSockLastError());
    return _xSock.lastError;
}

int xSockSelect(xSockHandle handle, xSockNotifyProc proc, uint16_t events, uint32_t userValue, void* userData)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return eXSockBadHandle;
    }
    // The procedure and values are stored before the platform call and remain even when it fails.
    item->proc = proc;
    item->userValue = userValue;
    item->userData = userData;
    // Notifications come to the layer's window as message 1024 plus the handle, which
    // NotifyWindowProc decodes.
    int rc = xPlatSockAsyncSelect(item->socket, _xSock.notifyWindow,
                                  cFirstNotifyMessage + static_cast<uint32_t>(handle), events);
    _xSock.lastError = static_cast<int16_t>(rc);
    return rc;
}

int xSockSend(xSockHandle handle, const void* data, int length, int flags, const xSockAddrIn* to,
              int toLength)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return 0;
    }
    // TCP sockets use the connected send; any other protocol sends to the given address.
    int rc = item->protocol == cXSockProtoTCP
                 ? xPlatSockSend(item->socket, data, length, flags)
                 : xPlatSockSendTo(item->socket, data, length, flags, to, toLength);
    // Unlike the other calls, the result is the byte count; the error is only in lastError, and a
    // bad handle returns 0.
    _xSock.lastError = static_cast<int16_t>(rc < 0 ? xPlatSockLastError() : 0);
    return rc;
}

int xSockRecv(xSockHandle handle, void* buffer, int size, int flags, xSockAddrIn* from, int* fromLength)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return 0;
    }
    // Chosen as in xSockSend; from and fromLength are used only for sockets that are not TCP.
    int rc = item->protocol == cXSockProtoTCP
                 ? xPlatSockRecv(item->socket, buffer, size, flags)
                 : xPlatSockRecvFrom(item->socket, buffer, size, flags, from, fromLength);
    _xSock.lastError = static_cast<int16_t>(rc < 0 ? xPlatSockLastError() : 0);
    return rc;
}

int xSockSetTls(xSockHandle handle, const char* peer, xSockPinCheckProc check)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return eXSockBadHandle;
    }
    int rc = xPlatSockSetTls(item->socket, peer, check);
    _xSock.lastError = static_cast<int16_t>(rc == 0 ? 0 : xPlatSockLastError());
    return _xSock.lastError;
}

xSockHandle xSockGetHostByName(const char* name, char* buffer, int bufferLength, xSockNotifyProc pProc,
                               uint32_t userValue, void* userData)
{
    xTrace("xSockGetHostByName()");
    xAssert(pProc);
    // A lookup that cannot start returns handle 0, not -1 as xSockCreate does.
    if (!_xSock.items || !name || !buffer)
    {
        _xSock.lastError = eXSockNoResources;
        return 0;
    }
    AsyncItem* item = xNew AsyncItem();
    item->proc = pProc;
    item->userValue = userValue;
    item->userData = userData;
    // The handle is reserved before the lookup starts because its message number, 1024 plus the
    // handle, is passed to the platform.
    int16_t handle = Reserve(item);
    if (handle <= 0)
    {
        delete item;
        _xSock.lastError = eXSockNoResources;
        return 0;
    }
    item->task = xPlatSockAsyncGetHostByName(
        _xSock.notifyWindow, cFirstNotifyMessage + static_cast<uint32_t>(handle), name, buffer, bufferLength);
    if (item->task == 0)
    {
        Release(handle);
        delete item;
        _xSock.lastError = eXSockNoResources;
        return 0;
    }
    _xSock.lastError = static_cast<int16_t>(xPlatSockLastError());
    return handle;
}

int16_t xSockCancelAsyncRequest(int32_t asyncHandle)
{
    // The upper bound keeps the value within the int16_t handle range; anything outside it is a
    // bad async handle.
    void* item = asyncHandle == -1 || asyncHandle <= 0 || asyncHandle > 0x7FFF
                     ? nullptr
                     : ItemOf(static_cast<int16_t>(asyncHandle));
    // A socket handle is refused here too, since only lookup items carry the async tag.
    if (TagOf(item) != cAsyncTag)
    {
        _xSock.lastError = eXSockBadAsyncHandle;
        return eXSockBadAsyncHandle;
    }
    // The item stays in the table until cleanup: nothing is delivered for it any more.
    int rc = xPlatSockCancelAsyncRequest(static_cast<AsyncItem*>(item)->task);
    _xSock.lastError = static_cast<int16_t>(rc == 0 ? 0 : xPlatSockLastError());
    return static_cast<int16_t>(rc);
}

int xSockSetSockOpt(xSockHandle handle, int level, int option, const void* value, int valueLength)
{
    SockItem* item = SockOf(handle);
    if (!item)
    {
        _xSock.lastError = eXSockBadHandle;
        return eXSockBadHandle;
    }
    int rc = xPlatSockSetSockOpt(item->socket, level, option, value, valueLength);
    _xSock.lastError = static_cast<int16_t>(rc == 0 ? 0 : xPlatSockLastError());
    return _xSock.lastError;
}

int16_t xSockGetError() { return _xSock.lastError; }

namespace
{
void CopyBounded(char* out, size_t outSize, const char* from, size_t length)
{
    // Copies at most outSize - 1 bytes and always terminates: outSize 4 with length 10 gives 3
    // bytes and a zero.
    if (!out || outSize == 0)
        return;
    if (length > outSize - 1)
        length = outSize - 1;
    std::memcpy(out, from, length);
    out[length] = '\0';
}
} // namespace

void xSockURLSplit(const char* url, char* site, size_t siteSize, char* path, size_t pathSize, uint16_t* port)
{
    if (!url)
        url = "";
    const char* slashes = std::strstr(url, "//");
    if (!slashes)
    {
        CopyBounded(site, siteSize, "", 0);
        // No "//": the site is empty, one leading '/' is dropped from the path, and the port is
        // not written.
        const char* p = url[0] == '/' ? url + 1 : url;
        CopyBounded(path, pathSize, p, std::strlen(p));
        return;
    }
    const char* rest = slashes + 2;
    const char* slash = std::strchr(rest, '/');
    // A ':' separates the port only inside the site part; one in the path is part of the path.
    const char* colon = std::strchr(rest, ':');
    if (colon && slash && colon > slash)
        colon = nullptr;
    const char* siteEnd = colon ? colon : slash ? slash : rest + std::strlen(rest);
    CopyBounded(site, siteSize, rest, static_cast<size_t>(siteEnd - rest));
    if (slash)
        CopyBounded(path, pathSize, slash + 1, std::strlen(slash + 1));
    else
        CopyBounded(path, pathSize, "", 0);
    if (port)
    {
        // The number is swapped into network order: port 8080 (0x1F90) becomes 0x901F; no colon
        // gives 0.
        uint16_t value = colon ? static_cast<uint16_t>(std::strtoul(colon + 1, nullptr, 10)) : 0;
        *port = static_cast<uint16_t>((value >> 8) | (value << 8));
    }
}

bool xSockParseDotted(const char* text, uint8_t out[4])
{
    const char* p = text;
    for (int i = 0; i < 4; ++i)
    {
        // Each part must start with a digit, so empty parts and signs are refused.
        if (*p < '0' || *p > '9')
            return false;
        unsigned value = 0;
        int digits = 0;
        // At most four digits are read; a fifth digit or a value above 255 fails, so "0001" is 1
        // but "00001" and "256" are refused.
        while (*p >= '0' && *p <= '9' && digits < 4)
            value = value * 10 + static_cast<unsigned>(*p++ - '0'), ++digits;
        if (value > 255 || (*p >= '0' && *p <= '9'))
            return false;
        out[i] = static_cast<uint8_t>(value);
        // The first three parts must each be followed by '.', and nothing may follow the fourth.
        if (i < 3 && *p++ != '.')
            return false;
    }
    return *p == '\0';
}
