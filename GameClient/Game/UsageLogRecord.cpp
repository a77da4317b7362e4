// Usage log record lines.
#include "GameClient/Game/UsageLogRecord.h"

int UsageLogRecord::VersionOf(int type)
{
    return type == 2 ? 2 : 1;
}

// For example, type 4, serial 7, seconds 12 and further "3,5" give "QRM,4,1,7,12,3,5". Negative
// seconds are written as 0, and an empty further adds no trailing comma.
std::string UsageLogRecord::Format(int type, uint32_t sessionSerial, int32_t sessionSeconds,
                                   const std::string& further)
{
    std::string line = "QRM," + std::to_string(type) + "," + std::to_string(VersionOf(type)) + "," +
                       std::to_string(sessionSerial) + "," +
                       std::to_string(sessionSeconds < 0 ? 0 : sessionSeconds);
    if (!further.empty())
        line += "," + further;
    return line;
}

// An empty list gives empty text, so Format then adds no further fields.
std::string UsageLogRecord::Join(std::initializer_list<long> numbers)
{
    std::string out;
    for (long n : numbers)
    {
        if (!out.empty())
            out += ",";
        out += std::to_string(n);
    }
    return out;
}
