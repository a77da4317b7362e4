// The rules for sending passwords in clear, and the ports the dispatch file marks as TLS.
#include "GameClient/Config/SecureTransport.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Config/ConfigFile.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xSock.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

namespace
{
std::vector<uint16_t> sIrcPorts;
std::vector<uint16_t> sHttpPorts;

bool Contains(const std::vector<uint16_t>& ports, uint16_t port)
{
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}
} // namespace

void SecureTransport::Use(const DispatchInfo& info) { SetPorts(info.m_tlsIrcPorts, info.m_tlsHttpPorts); }

void SecureTransport::SetPorts(const std::vector<uint16_t>& irc, const std::vector<uint16_t>& http)
{
    sIrcPorts = irc;
    sHttpPorts = http;
}

bool SecureTransport::IrcUsesTls(uint16_t port) { return Contains(sIrcPorts, port); }

bool SecureTransport::HttpUsesTls(uint16_t port) { return Contains(sHttpPorts, port); }

bool SecureTransport::IsLoopback(const char* host)
{
    // Only a dotted IPv4 address is taken as it stands; anything else (an IPv6 text such as "::1"
    // included: the sockets speak IPv4 only) goes through the resolver, whose answer may be any address.
    uint8_t address[4];
    return host && xSockParseDotted(host, address) && address[0] == 127;
}

bool SecureTransport::RefusePlain(const char* host, uint16_t port, const char* what)
{
    if (IsLoopback(host) || ReadConfigNumber("Security", "AllowPlainText", 0) == 1)
        return false;
    xTrace("ERROR: Refused to send %s in clear to %s:%u (no TLS for that port, and Quor.ini does not set "
           "[Security] AllowPlainText=1).",
           what, host ? host : "", static_cast<unsigned>(port));
    xErrorBox("No secure connection",
              "Quorumatic will not send %s to the server %s:%u: that connection is not encrypted, so your "
              "password would cross the network in clear. Ask the server's owner for its secure port, or set "
              "AllowPlainText=1 in the [Security] section of Quor.ini if you accept the risk.",
              what, host ? host : "", static_cast<unsigned>(port));
    return true;
}
