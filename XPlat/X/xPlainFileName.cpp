// Plain file names from servers.
#include "XPlat/X/xPlainFileName.h"

namespace
{
// Longest accepted name, in bytes.
constexpr size_t cMaxPlainFileName = 255;
}

bool xIsPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > cMaxPlainFileName || name == "." || name == "..")
        return false;
    for (char c : name)
    {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 names are accepted; bytes below 0x20 and 0x7F are
        // refused.
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}
