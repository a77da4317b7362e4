// Recording handler for tests.
#include "RecordingUser.h"

std::string DescribeParams(const Event& event)
{
    std::string out;
    // Visits each slot up to Event::csMaxParamCount and skips empty ones, so gaps leave no mark.
    // Slots 0 and 2 holding long 5 and string "hi" give "L5 T'hi'".
    for (int16_t i = 0; i < Event::csMaxParamCount; ++i)
    {
        int32_t type = event.GetParamType(i);
        if (type == ePTNone)
            continue;
        if (!out.empty())
            out += " ";
        // The raw intptr_t is cast back to the slot's declared width, so a short of -3 prints
        // "S-3" and not a large number.
        intptr_t v = event.GetParam(i);
        switch (type)
        {
        case ePTLong:
            out += "L" + std::to_string(static_cast<int32_t>(v));
            break;
        case ePTShort:
            out += "S" + std::to_string(static_cast<int16_t>(v));
            break;
        case ePTUShort:
            out += "US" + std::to_string(static_cast<uint16_t>(v));
            break;
        case ePTInt:
            out += "I" + std::to_string(static_cast<int32_t>(v));
            break;
        case ePTUInt:
            out += "UI" + std::to_string(static_cast<uint32_t>(v));
            break;
        case ePTString: {
            std::string text;
            event.GetParam(i, text);
            out += "T'" + text + "'";
            break;
        }
        case ePTData:
            // Data slots give only their byte length, not their contents.
            out += "D" + std::to_string(event.GetParamLength(i));
            break;
        default:
            out += "?";
        }
    }
    return out;
}

int16_t RecordingUser::Handle(Event& event)
{
    // Every event is recorded with its type and described parameters, whatever the type.
    events.push_back({event.GetType(), DescribeParams(event)});
    return 1;
}

int RecordingUser::Count(uint32_t type) const
{
    int n = 0;
    // Counts matches over the whole record, so repeated events each count.
    for (const Entry& e : events)
        n += e.type == type;
    return n;
}

int RecordingUser::IndexOf(uint32_t type) const
{
    // Returns the first position, so tests can check order with IndexOf(a) < IndexOf(b). Returns
    // -1 when the type never came.
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].type == type)
            return static_cast<int>(i);
    return -1;
}

std::string RecordingUser::Last(uint32_t type) const
{
    // Searches from the end, so the most recent event of the type wins.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->type == type)
            return it->params;
    return "";
}
