// Trust on first use for TLS servers, pinned after.
#include "GameClient/Config/ServerPins.h"
#include "GameClient/Config/ConfigFile.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xPinStore.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xTrace.h"
#include <string>

namespace
{
// Reports a key mismatch twice: a trace line with both pins and the source that trusted the other
// one, and an error box for the user. It then gives the refusal code so callers can return it
// directly.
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

int16_t ServerPins::Check(const char* peer, const char* pin)
{
    std::string name = xPinStore::PeerName(peer);
    // A peer without a name, or an empty pin, is refused at once, with no trace or box and before
    // any pin is looked up or recorded.
    if (name.empty() || !pin || !*pin)
        return eXSockTlsKeyRefused;
    // A pin set in Quor.ini under [Security] Pin.<name> is checked first and decides alone; a
    // match there records nothing.
    std::string configured = ReadConfigString("Security", ("Pin." + name).c_str(), "");
    if (!configured.empty())
        return configured == pin ? 0 : Refuse(name, pin, configured, "Quor.ini");
    std::string recorded = xPinStore::Recorded(name);
    if (!recorded.empty())
        return recorded == pin ? 0 : Refuse(name, pin, recorded, "the pin recorded at first use");
    // Only a server with neither a configured nor a recorded pin gets here; if its pin can't be
    // stored, the connection is refused instead of accepted.
    if (!xPinStore::Record(name, pin))
    {
        xTrace("ERROR: The pin of TLS server %s cannot be recorded. Connection refused.", name.c_str());
        return eXSockTlsKeyRefused;
    }
    xTrace("First connection to TLS server %s: its key %s is trusted from now on.", name.c_str(), pin);
    return 0;
}
