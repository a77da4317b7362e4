// The usage log records sent to the ZireZir: one line of comma-separated fields, starting with the product
// code, the record type and version, the session serial number and the session seconds.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

class UsageLogRecord
{
public:
    // Record 2 (an ad played) is version 2, all others version 1.
    static int VersionOf(int type);
    // further: the record's own fields, already joined by "," (may be empty).
    static std::string Format(int type, uint32_t sessionSerial, int32_t sessionSeconds,
                              const std::string& further);
    // Joins numbers and texts into the further fields.
    static std::string Join(std::initializer_list<long> numbers);
};
