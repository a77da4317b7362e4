// Messages not worth a log line each (private messages to the bots from outside their channels): counted,
// and told as one summary line at most once a period, so a flood cannot fill the log.
#pragma once
#include <string>

class MessageTally
{
public:
    static constexpr long cPeriodMs = 60000;

    explicit MessageTally(std::string what) : m_what(std::move(what)) {}

    void Count(long now);
    // "N <what> in the last S s" once a period has passed since the first counted message (or at once with
    // flush), then counting starts again; empty when there is nothing to tell yet.
    std::string TakeSummary(long now, bool flush = false);

private:
    std::string m_what;
    long m_count = 0;
    long m_since = 0;
};
