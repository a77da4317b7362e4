// The registered descriptors and their poll().
#include "XPlat/Linux/xLoopPoll.h"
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
} // namespace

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
    sFds.clear();
    for (const Entry& e : sEntries)
        sFds.push_back({e.fd, e.events, 0});
    int ready = poll(sFds.data(), sFds.size(), timeoutMs);
    if (ready > 0)
    {
        // Callbacks may add or remove entries: look each ready descriptor up again before calling.
        std::vector<pollfd> fired;
        for (const pollfd& p : sFds)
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
    std::vector<Tick> ticks = sTicks;
    for (const Tick& t : ticks)
        if (std::find(sTicks.begin(), sTicks.end(), t) != sTicks.end())
            t.tick(t.context);
    return ready < 0 ? 0 : ready;
}
