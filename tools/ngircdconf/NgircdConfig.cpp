// ngircd's configuration.
#include "NgircdConfig.h"
#include "PrivateFile.h"
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A value that one configuration line carries unchanged.
bool Word(const std::string& value)
{
    if (value.empty() || value.size() > 100)
        return false;
    for (char c : value)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '#' || c == ';')
            return false;
    return true;
}

// A path or phrase on one configuration line.
bool Line(const std::string& value)
{
    return !value.empty() && value.size() < 4096 && value.find_first_of("\r\n") == std::string::npos;
}
} // namespace

std::string NgircdConfig::Text() const
{
    if (!Word(serverName) || !Line(info) || !Line(motd) || !Line(folder))
        return "";
    for (const Link& l : links)
        if (!Word(l.name) || !Word(l.host) || !Word(l.myPassword) || !Word(l.peerPassword))
            return "";
    for (const Channel& c : channels)
        if (c.name.size() < 2 || c.name[0] != '#' || !Word(c.name.substr(1)) ||
            (!c.key.empty() && !Word(c.key)) || (!c.modes.empty() && !Word(c.modes)) ||
            c.topic.find('\n') != std::string::npos)
            return "";
    for (const Operator& o : operators)
        if (!Word(o.name) || !Word(o.password) || (!o.mask.empty() && !Word(o.mask)))
            return "";
    if (maxConnectionsPerAddress < 0)
        return "";
    bool tlsLinks = false;
    for (const Link& l : links)
        tlsLinks = tlsLinks || l.tls;
    if ((tlsPort || tlsLinks) &&
        (!Line(certificateFile) || !Line(keyFile) || (!dhFile.empty() && !Line(dhFile))))
        return "";
    if (!listen.empty() && (!Word(listen) || listen.find(',') != std::string::npos))
        return "";
    // The wildcard address covers loopback: both cannot be bound to one port.
    std::string addresses = listen == "0.0.0.0"                       ? listen
                            : listen.empty() || listen == "127.0.0.1" ? "127.0.0.1"
                                                                      : "127.0.0.1," + listen;
    for (const std::string& address : alsoListen)
    {
        if (!Word(address) || address.find(',') != std::string::npos || listen == "0.0.0.0")
            return "";
        addresses += "," + address;
    }
    std::ostringstream out;
    // A MOTD phrase is needed: without one the server answers 422, an error reply. The per-address limit
    // and penalties are off unless asked for, so that test clients may connect quickly and often.
    out << "[Global]\n"
        << "Name = " << serverName << "\n"
        << "Info = " << info << "\n"
        << "Listen = " << addresses << "\n"
        << "Ports = " << port << "\n"
        << "MotdPhrase = " << motd << "\n"
        << "PidFile = " << folder << "/ngircd.pid\n"
        << "ServerUID = " << getuid() << "\n"
        << "ServerGID = " << getgid() << "\n"
        << "[Limits]\n"
        << "MaxNickLength = 16\n"
        << (penalties ? "" : "MaxPenaltyTime = 0\n") << "MaxConnectionsIP = " << maxConnectionsPerAddress
        << "\n"
        << "MaxJoins = 0\n"
        << "PingTimeout = " << pingTimeout << "\n"
        << "PongTimeout = 20\n"
        << "ConnectRetry = " << connectRetry << "\n"
        << "[Options]\n"
        << "PAM = no\n"
        << "Ident = no\n"
        << "DNS = no\n"
        // The game host's bots take operator status in their channels themselves, as IRC operators; the
        // first to join a predefined channel is no operator, nor is any IRC operator by joining.
        << "OperCanUseMode = yes\n"
        << "OperChanPAutoOp = no\n";
    for (const Link& l : links)
    {
        out << "[Server]\n"
            << "Name = " << l.name << "\n"
            << "Host = " << l.host << "\n"
            << "MyPassword = " << l.myPassword << "\n"
            << "PeerPassword = " << l.peerPassword << "\n";
        if (l.port)
            out << "Port = " << l.port << "\n";
        if (l.tls)
            out << "SSLConnect = yes\n"
                << "SSLVerify = yes\n";
    }
    if (tlsPort || tlsLinks)
    {
        out << "[SSL]\n"
            << "CertFile = " << certificateFile << "\n"
            << "KeyFile = " << keyFile << "\n"
            << "CAFile = " << certificateFile << "\n"
            << "CipherList = SECURE128:-VERS-SSL3.0:-VERS-TLS1.0:-VERS-TLS1.1\n";
        if (!dhFile.empty())
            out << "DHFile = " << dhFile << "\n";
        if (tlsPort)
            out << "Ports = " << tlsPort << "\n";
    }
    for (const Operator& o : operators)
    {
        out << "[Operator]\n"
            << "Name = " << o.name << "\n"
            << "Password = " << o.password << "\n";
        if (!o.mask.empty())
            out << "Mask = " << o.mask << "\n";
    }
    for (const Channel& c : channels)
    {
        out << "[Channel]\n"
            << "Name = " << c.name << "\n";
        if (!c.topic.empty())
            out << "Topic = " << c.topic << "\n";
        if (!c.modes.empty())
            out << "Modes = +" << c.modes << "\n";
        if (!c.key.empty())
            out << "Modes = +k " << c.key << "\n";
    }
    return out.str();
}

bool NgircdConfig::Write(const std::string& path) const
{
    std::string text = Text();
    if (text.empty())
        return false;
    // Owner-only: passwords may be in it; a link planted at its name is replaced, never followed.
    std::string error;
    return PrivateFile::Write(path, text, 0600, error);
}
