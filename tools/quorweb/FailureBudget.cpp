// The failure budget of password checks.
#include "FailureBudget.h"
#include <algorithm>

// Only reads. An entry whose block has ended reads as not blocked, but it stays in the map until
// Prune removes it.
bool FailureBudget::Blocked(const std::string& key, long nowMs)
{
    std::lock_guard<std::mutex> one(m_lock);
    auto found = m_entries.find(key);
    return found != m_entries.end() && found->second.blockedUntilMs > nowMs;
}

long FailureBudget::Fail(const std::string& key, long nowMs)
{
    std::lock_guard<std::mutex> one(m_lock);
    Prune(nowMs);
    Entry& entry = m_entries[key];
    // Quiet for cLongestBlockMs since the later of the last failure and the block's end, so the
    // key starts over at the first block length.
    if (nowMs - std::max(entry.lastMs, entry.blockedUntilMs) >= cLongestBlockMs)
        entry = Entry();
    entry.lastMs = nowMs;
    while (!entry.recent.empty() && nowMs - entry.recent.front() >= cWindowMs)
        entry.recent.pop_front();
    entry.recent.push_back(nowMs);
    if (entry.recent.size() < cFailures)
        return 0;
    long block = cFirstBlockMs;
    // 60 s doubles once per earlier block: blocks 0, 1, 2 and 3 give 60, 120, 240 and 480 s, and
    // later ones stop at 900 s. Clearing recent means five new failures are needed before the next
    // block.
    for (unsigned i = 0; i < entry.blocks && block < cLongestBlockMs; ++i)
        block *= 2;
    block = std::min(block, cLongestBlockMs);
    ++entry.blocks;
    entry.recent.clear();
    entry.blockedUntilMs = nowMs + block;
    return block;
}

size_t FailureBudget::Size()
{
    std::lock_guard<std::mutex> one(m_lock);
    return m_entries.size();
}

// Only Fail calls this, and the time check limits the sweep to once per cWindowMs.
void FailureBudget::Prune(long nowMs)
{
    if (m_pruned && nowMs - m_prunedMs < cWindowMs)
        return;
    m_pruned = true;
    m_prunedMs = nowMs;
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
        const Entry& entry = it->second;
        if (nowMs - std::max(entry.lastMs, entry.blockedUntilMs) >= cLongestBlockMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
