// The program's StringList resources and their reader.
#include "XPlat/X/xStringList.h"
#include "XPlat/X/xAssert.h"
#include <cstring>

namespace
{
// Message texts read by 1-based index, so the first text is index 1; the ones holding %s are
// copied with the %s as it stands, to be used as a format by the caller.
const char* const cMessages[] = {
    "There is not enough memory available to run Quorumatic (5MB required). Try closing other programs or "
    "restarting Windows, and make sure there is at least 5MB of free space on your hard drive for virtual memory.",
    "There are not enough system resources available. Try closing other applications or restarting Windows.",
    "A required file -%s - is missing or damaged.  Try restarting Windows or reinstalling Quorumatic.",
    "Cannot read the file:%s.  Try restarting Windows or reinstalling Quorumatic.",
    "Cannot write to the file:%s.  Make sure that the file is not marked \"read only\" and that the hard disk is "
    "not full.",
    "A resource is missing:%s.  Try restarting Windows or reinstalling Quorumatic.",
    "An unusual internal error occurred.  Try restarting Windows or reinstalling Quorumatic.",
    "User break.",
    "You need to set your video display to at least 640x480 to run Quorumatic. Open the Control Panel, "
    "double-click Display, and click on the Settings tab to change the desktop area.",
    "You need to set your video display to at least 256 colors to run Quorumatic. Open the Control Panel, "
    "double-click Display, and click on the Settings tab to change the color palette.",
    "You need a 486/66 processor or better to run Quorumatic.",
    "You need Windows95 or later to run Quorumatic.",
    "Quorumatic was not installed properly. Try reinstalling to correct the problem.",
    "Some required fonts are missing or failed to load properly. Try restarting with fewer system fonts or "
    "reinstalling Quorumatic.",
    "Quorumatic cannot establish communications with the IRC Server. The server may be unavailable. Make sure "
    "you are connected to the Internet, and try running Quorumatic again later.",
    "Quorumatic can't find any sound card drivers. You MUST have a properly-installed sound card to play "
    "Quorumatic. If you have a sound card, make sure you have the appropriate drivers installed.",
    "Your sound card does not appear to support 16-bit sound. If you have the right sound card, make sure you "
    "are using the most recent drivers, which you may be able to download from the sound card manufacturer's "
    "Web pages.",
    "Your sound card is in use by another program (such as Media Player or some Web browsers). Try quitting "
    "your Web browser and launching Quorumatic from the Start menu or restarting Windows.",
    "Quorumatic can't establish a socket connection to one of the servers. The server may be down, or there may "
    "be a problem with your Internet connection. Please try again later.",
    "Quorumatic received a bad header from the server. Try restarting Windows or reinstalling Quorumatic. If "
    "the problem persists, contact technical support at support@quorumatic.example.",
    "Quorumatic could not receive data from one of the servers. The server may be unavailable. Make sure you are "
    "connected to the Internet, and try running Quorumatic again later.",
    "Quorumatic could not send data to one of the servers. The server may be unavailable. Make sure you are "
    "connected to the Internet, and try running Quorumatic again later.",
    "Quorumatic was unable to decompress a file. You may need to reinstall Quorumatic.",
    "Quorumatic cannot communicate with the IRC server. The server may be unavailable, or your connection to "
    "the Internet may be suffering from high latency. Try running Quorumatic again later.",
    "Quorumatic cannot communicate with the Game server. The server may be unavailable, or your connection to "
    "the Internet may be suffering from high latency. Try running Quorumatic again later.",
    "Quorumatic cannot download data from one of the servers. The server may be unavailable. Make sure you are "
    "connected to the Internet, and try running Quorumatic again later.",
    "Quorumatic cannot connect to the server. You may be behind a proxy server or a firewall. Check with your "
    "Internet Service Provider if you are unsure. At this time, Quorumatic does not work with proxy servers or "
    "some firewalls.",
    "Quorumatic was unable to complete the logon function. Please try again later.",
    "Quorumatic was unable to update a necessary file. A server may be unavailable. Please try running "
    "Quorumatic later.",
    "Quorumatic cannot communicate with the Dispatch server. The server may be unavailable. Make sure you are "
    "connected to the Internet, and try running Quorumatic again later.",
    "A resource is not available. You may need to reinstall Quorumatic.",
};
// Must agree with the count of 31 in cLists, which xStringListRead uses as the upper bound for the
// index.
static_assert(sizeof cMessages / sizeof cMessages[0] == 31);

// The product-name list holds a single entry, read as index 1.
const char* const cProductName[] = {"Quorumatic"};
// Font face names, read as indexes 1 to 5.
const char* const cFontNames[] = {"Times New Roman", "Arial", "Courier New Bold", "Quor", "Quor SemiBold"};

// One compiled list: its id, its strings and how many there are; count bounds the 1-based index.
struct List
{
    int id;
    const char* const* strings;
    int count;
};
// Maps each list id from xStringList.h to its strings; each id appears once, so Find returns the
// only match.
const List cLists[] = {
    {cMessageTableList, cMessages, 31},
    {cProductNameList, cProductName, 1},
    {cFontNameList, cFontNames, 5},
};

// Linear search; an unknown id gives nullptr, which both readers turn into 0.
const List* Find(int listId)
{
    for (const List& list : cLists)
        if (list.id == listId)
            return &list;
    return nullptr;
}
} // namespace

int xStringListCount(int listId)
{
    const List* list = Find(listId);
    // An unknown list counts as empty.
    return list ? list->count : 0;
}

size_t xStringListRead(int listId, int index, char* buffer, size_t size)
{
    // Cleared first, so every failing path below still leaves an empty string for the caller.
    if (buffer && size > 0)
        buffer[0] = '\0';
    const List* list = Find(listId);
    if (!list)
        return 0;
    // A number past the end is an ordinary miss (the final report asks for codes without a message).
    if (!xVerify(index > 0) || index > list->count)
        return 0;
    // The index is checked before the buffer, so a zero or negative index is reported even when no
    // buffer is given.
    if (!buffer || size == 0)
        return 0;
    // The index is 1-based, so index 1 reads strings[0].
    const char* s = list->strings[index - 1];
    size_t len = std::strlen(s);
    // Cut first to 254 characters, then to size - 1: a 300-character text into a 100-byte buffer
    // copies 99.
    if (len > 254)
        len = 254;
    if (len > size - 1)
        len = size - 1;
    std::memcpy(buffer, s, len);
    // The returned length does not count the terminating NUL.
    buffer[len] = '\0';
    return len;
}
