// Counting messages instead of logging each.
#include "MessageTally.h"

void MessageTally::Count(long now)
{
    // The period runs from the first message counted since the last summary, so a quiet tally
    // starts no clock; TakeSummary leaves m_since for this line to reset.
    if (m_count++ == 0)
        m_since = now;
}

std::string MessageTally::TakeSummary(long now, bool flush)
{
    if (m_count == 0 || (!flush && now - m_since < cPeriodMs))
        return "";
    std::string line = std::to_string(m_count) + " " + m_what + " in the last " +
                       std::to_string((now - m_since) / 1000) + " s";
    m_count = 0;
    return line;
}
