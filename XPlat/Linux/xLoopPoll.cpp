// The registered descriptors and their poll().
#include "XPlat/Linux/xLoopPoll.h"
#include "XPlat/X/xClock.h"
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <vector>

namespace
{
struct Entry
{
    int fd;
    short events;
    xPollCallback callback;
    void* context;
};
struct Tick
{
    xPollTick tick;
    void* context;
    bool operator==(const Tick&) const = default;
};
std::vector<Entry> sEntries;
std::vector<Tick> sTicks;
std::vector<pollfd> sFds;
bool sWakeAsked = false;
uint32_t sWakeBy = 0;
} // namespace

void xPollWakeBy(uint32_t when)
{
    if (!sWakeAsked || static_cast<int32_t>(when - sWakeBy) < 0)
        sWakeBy = when;
    sWakeAsked = true;
}

void xPollAdd(int fd, short events, xPollCallback callback, void* context)
{
    for (Entry& e : sEntries)
        if (e.fd == fd)
        {
            e = {fd, events, callback, context};
            return;
        }
    sEntries.push_back({fd, events, callback, context});
}

void xPollModify(int fd, short events)
{
    for (Entry& e : sEntries)
        if (e.fd == fd)
            e.events = events;
}

void xPollRemove(int fd)
{
    for (size_t i = 0; i < sEntries.size(); ++i)
        if (sEntries[i].fd == fd)
        {
            sEntries.erase(sEntries.begin() + static_cast<long>(i));
            return;
        }
}

void xPollAddTick(xPollTick tick, void* context) { sTicks.push_back({tick, context}); }

void xPollRemoveTick(xPollTick tick, void* context)
{
    for (size_t i = 0; i < sTicks.size(); ++i)
        if (sTicks[i].tick == tick && sTicks[i].context == context)
        {
            sTicks.erase(sTicks.begin() + static_cast<long>(i));
            return;
        }
}

int xPollRun(int timeoutMs)
{
    // The outermost run reuses its scratch lists, so a pass allocates nothing; a run nested in a callback
    // (a modal box opened from a timer) gets its own.
    static int sDepth = 0;
    static std::vector<pollfd> sFired;
    static std::vector<Tick> sTickCopy;
    struct Depth
    {
        Depth() { ++sDepth; }
        ~Depth() { --sDepth; }
    } depth;
    std::vector<pollfd> localFired;
    std::vector<Tick> localTicks;
    std::vector<pollfd>& fired = sDepth == 1 ? sFired : localFired;
    std::vector<Tick>& ticks = sDepth == 1 ? sTickCopy : localTicks;
    std::vector<pollfd> localFds;
    std::vector<pollfd>& fds = sDepth == 1 ? sFds : localFds;

    fds.clear();
    for (const Entry& e : sEntries)
        fds.push_back({e.fd, e.events, 0});
    // A wait ends when the earliest work asked for falls due; the ticks below ask again for the next.
    if (timeoutMs > 0 && sWakeAsked)
    {
        int32_t left = static_cast<int32_t>(sWakeBy - xTickCount());
        timeoutMs = std::clamp(left, 0, timeoutMs);
        sWakeAsked = false;
    }
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready > 0)
    {
        // Callbacks may add or remove entries: look each ready descriptor up again before calling.
        fired.clear();
        for (const pollfd& p : fds)
            if (p.revents)
                fired.push_back(p);
        for (const pollfd& p : fired)
            for (size_t i = 0; i < sEntries.size(); ++i)
                if (sEntries[i].fd == p.fd)
                {
                    Entry e = sEntries[i];
                    e.callback(p.fd, p.revents, e.context);
                    break;
                }
    }
    // A tick may remove others (and delete their context): each is looked up again before it runs.
    ticks = sTicks;
    for (const Tick& t : ticks)
        if (std::find(sTicks.begin(), sTicks.end(), t) != sTicks.end())
            t.tick(t.context);
    return ready < 0 ? 0 : ready;
}
