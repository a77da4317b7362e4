// Recorded TLS server pins in the registry.
#include "XPlat/X/xPinStore.h"
#include "XPlat/X/xRegistry.h"
#include "XPlat/X/xTrace.h"
#include <cctype>

namespace
{
constexpr const char* cPinsKey = "Software\\Quillwave\\Jovium\\Quorumatic\\Pins";
} // namespace

// Lowers each byte with tolower. A null peer gives an empty name, which Recorded and Record
// refuse.
std::string xPinStore::PeerName(const char* peer)
{
    std::string name = peer ? peer : "";
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string xPinStore::Recorded(const std::string& peer)
{
    std::string name = PeerName(peer.c_str());
    xRegKey key = 0;
    // A missing pins key reads as no pin.
    if (name.empty() || xRegOpenKey(xHKEY_CURRENT_USER, cPinsKey, &key) != xERROR_SUCCESS)
        return {};
    char text[128] = "";
    // A stored value longer than 127 characters is cut, gives xERROR_MORE_DATA and is treated as
    // no pin.
    long r = xRegQueryString(key, name.c_str(), text, sizeof text, nullptr);
    xRegCloseKey(key);
    return r == xERROR_SUCCESS ? text : std::string();
}

bool xPinStore::Record(const std::string& peer, const std::string& pin)
{
    std::string name = PeerName(peer.c_str());
    xRegKey key = 0;
    // Creates the pins key on the first record.
    if (name.empty() || xRegCreateKey(xHKEY_CURRENT_USER, cPinsKey, &key, nullptr) != xERROR_SUCCESS)
        return false;
    long r = xRegSetString(key, name.c_str(), pin.c_str());
    xRegCloseKey(key);
    return r == xERROR_SUCCESS;
}

bool xPinStore::ForgetAll()
{
    long r = xRegDeleteKey(xHKEY_CURRENT_USER, cPinsKey);
    // A key that was never created counts as already forgotten.
    if (r != xERROR_SUCCESS && r != xERROR_FILE_NOT_FOUND)
        return false;
    xTrace("Every recorded TLS server pin is forgotten.");
    return true;
}
