// How many failed password checks a key (a user name, a client address) may have: past cFailures within
// cWindowMs the key is blocked for cFirstBlockMs, and each further block of the same key doubles up to
// cLongestBlockMs. A key quiet for cLongestBlockMs starts again from the first block and is forgotten.
// Times are milliseconds of a steady clock, given by the caller; calls may come from several threads.
#pragma once
#include <deque>
#include <map>
#include <mutex>
#include <string>

class FailureBudget
{
public:
    static constexpr unsigned cFailures = 5;
    static constexpr long cWindowMs = 60L * 1000;
    static constexpr long cFirstBlockMs = 60L * 1000;
    static constexpr long cLongestBlockMs = 15L * 60 * 1000;

    // True while key is blocked.
    bool Blocked(const std::string& key, long nowMs);
    // Counts a failure of key; the milliseconds of the block it starts, 0 when it starts none.
    long Fail(const std::string& key, long nowMs);
    // Keys remembered now.
    size_t Size();

private:
    struct Entry
    {
        // The times of the failures within the window since the last block.
        std::deque<long> recent;
        long lastMs = 0;
        long blockedUntilMs = 0;
        // Blocks so far; sets the length of the next one.
        unsigned blocks = 0;
    };
    // Forgets keys quiet for cLongestBlockMs, at most once a minute.
    void Prune(long nowMs);

    std::mutex m_lock;
    std::map<std::string, Entry> m_entries;
    bool m_pruned = false;
    long m_prunedMs = 0;
};
