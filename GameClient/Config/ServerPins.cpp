// Trust on first use for TLS servers, pinned after.
#include "GameClient/Config/ServerPins.h"
#include "GameClient/Config/ConfigFile.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xRegistry.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xTrace.h"
#include <cctype>

namespace
{
constexpr const char* cPinsKey = "Software\\Quillwave\\Jovium\\Quorumatic\\Pins";
constexpr const char* cPinsParent = "Software\\Quillwave\\Jovium\\Quorumatic";
constexpr const char* cPinsName = "Pins";

// Host names are compared without regard to case: one form is kept.
std::string PeerName(const char* peer)
{
    std::string name = peer ? peer : "";
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

int16_t Refuse(const std::string& peer, const char* pin, const std::string& trusted, const char* source)
{
    xTrace("ERROR: The TLS server %s presents key %s; %s trusts %s. Connection refused.", peer.c_str(), pin,
           source, trusted.c_str());
    xErrorBox("Untrusted server",
              "The server %s presents a different key than before. Someone may be standing between you and "
              "it, or its key was made anew. Nothing was sent to it. If the server's owner confirms the new "
              "key (%s), start Quorumatic once with --forget-pins.",
              peer.c_str(), pin);
    return eXSockTlsKeyRefused;
}
} // namespace

std::string ServerPins::Recorded(const char* peer)
{
    std::string name = PeerName(peer);
    xRegKey key = 0;
    if (name.empty() || xRegOpenKey(xHKEY_CURRENT_USER, cPinsKey, &key) != xERROR_SUCCESS)
        return {};
    char text[128] = "";
    long r = xRegQueryString(key, name.c_str(), text, sizeof text, nullptr);
    xRegCloseKey(key);
    return r == xERROR_SUCCESS ? text : std::string();
}

int16_t ServerPins::Check(const char* peer, const char* pin)
{
    std::string name = PeerName(peer);
    if (name.empty() || !pin || !*pin)
        return eXSockTlsKeyRefused;
    std::string configured = ReadConfigString("Security", ("Pin." + name).c_str(), "");
    if (!configured.empty())
        return configured == pin ? 0 : Refuse(name, pin, configured, "Quor.ini");
    std::string recorded = Recorded(name.c_str());
    if (!recorded.empty())
        return recorded == pin ? 0 : Refuse(name, pin, recorded, "the pin recorded at first use");
    xRegKey key = 0;
    if (xRegCreateKey(xHKEY_CURRENT_USER, cPinsKey, &key, nullptr) != xERROR_SUCCESS)
    {
        xTrace("ERROR: The pin of TLS server %s cannot be recorded. Connection refused.", name.c_str());
        return eXSockTlsKeyRefused;
    }
    long r = xRegSetString(key, name.c_str(), pin);
    xRegCloseKey(key);
    if (r != xERROR_SUCCESS)
    {
        xTrace("ERROR: The pin of TLS server %s cannot be recorded. Connection refused.", name.c_str());
        return eXSockTlsKeyRefused;
    }
    xTrace("First connection to TLS server %s: its key %s is trusted from now on.", name.c_str(), pin);
    return 0;
}

bool ServerPins::ForgetAll()
{
    xRegKey parent = 0;
    if (xRegOpenKey(xHKEY_CURRENT_USER, cPinsParent, &parent) != xERROR_SUCCESS)
        return true;
    long r = xRegDeleteKey(parent, cPinsName);
    xRegCloseKey(parent);
    if (r != xERROR_SUCCESS && r != xERROR_FILE_NOT_FOUND)
        return false;
    xTrace("Every recorded TLS server pin is forgotten.");
    return true;
}
