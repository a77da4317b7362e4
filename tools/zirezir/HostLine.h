// One line the host sends: a PRIVMSG text to a nickname or to "#channel".
#pragma once
#include <string>

struct HostLine
{
    std::string target;
    std::string text;
    bool operator==(const HostLine&) const = default;
};
