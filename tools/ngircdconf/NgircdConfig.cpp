// ngircd's configuration.
#include "NgircdConfig.h"
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string NgircdConfig::Text() const
{
    std::ostringstream out;
    // A MOTD phrase is needed: without one the server answers 422, an error reply. Penalties and the
    // per-address limit are off so that clients may connect quickly and often.
    out << "[Global]\n"
        << "Name = " << serverName << "\n"
        << "Info = " << info << "\n"
        << "Listen = 127.0.0.1\n"
        << "Ports = " << port << "\n"
        << "MotdPhrase = " << motd << "\n"
        << "PidFile = " << folder << "/ngircd.pid\n"
        << "ServerUID = " << getuid() << "\n"
        << "ServerGID = " << getgid() << "\n"
        << "[Limits]\n"
        << "MaxNickLength = 16\n"
        << "MaxPenaltyTime = 0\n"
        << "MaxConnectionsIP = 0\n"
        << "MaxJoins = 0\n"
        << "PingTimeout = " << pingTimeout << "\n"
        << "PongTimeout = 20\n"
        << "[Options]\n"
        << "PAM = no\n"
        << "Ident = no\n"
        << "DNS = no\n";
    return out.str();
}

bool NgircdConfig::Write(const std::string& path) const
{
    std::ofstream out(path, std::ios::trunc);
    out << Text();
    return static_cast<bool>(out.flush());
}
