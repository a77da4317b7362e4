// The one ngircd configuration of this project, for the tests and the local run: loopback only, a MOTD,
// nicknames up to 16 characters, no throttling, the PID file in the server's folder and the user's own IDs;
// optionally links to other servers of one network and channels every server predefines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

    // A link to another server of the network. Both ends name each other with the same two passwords
    // (mine, theirs) swapped; the end with a port connects, the other waits.
    struct Link
    {
        std::string name;
        std::string host = "127.0.0.1";
        uint16_t port = 0;
        std::string myPassword;
        std::string peerPassword;
    };
    // A channel that exists from the start and stays when empty, with its modes and key.
    struct Channel
    {
        std::string name; // with '#'
        std::string topic;
        std::string modes;
        std::string key;
    };
    std::vector<Link> links;
    std::vector<Channel> channels;
    // Seconds between attempts to link (ngircd's ConnectRetry).
    int connectRetry = 5;

    // The configuration; empty when a name, password or key would break it (spaces, line ends, '#' in a
    // password).
    std::string Text() const;
    // Writes Text() to path; false when it cannot be written.
    bool Write(const std::string& path) const;
};
