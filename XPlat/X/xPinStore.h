// The pins of TLS servers recorded at first use, in the registry under the user's key: one value per
// "host:port" (kept in lower case), holding "sha256/<base64>".
#pragma once
#include <string>

class xPinStore
{
public:
    // The recorded pin, or empty.
    static std::string Recorded(const std::string& peer);
    static bool Record(const std::string& peer, const std::string& pin);
    // Forgets every recorded pin; false when the registry could not be changed.
    static bool ForgetAll();
    // The form a peer's name is kept in: host names are compared without regard to case.
    static std::string PeerName(const char* peer);
};
