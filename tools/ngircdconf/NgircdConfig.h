// The one ngircd configuration of this project, for the tests and the local run: loopback only, a MOTD,
// nicknames up to 16 characters, no throttling, the PID file in the server's folder and the user's own IDs.
#pragma once
#include <cstdint>
#include <string>

class NgircdConfig
{
public:
    std::string serverName = "irc.quor.test";
    std::string info = "Quorumatic test server";
    std::string motd = "Welcome to the test server";
    uint16_t port = 0;
    int pingTimeout = 120;
    // The folder of the PID file.
    std::string folder;

    std::string Text() const;
    // Writes Text() to path; false when it cannot be written.
    bool Write(const std::string& path) const;
};
