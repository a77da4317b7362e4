// The one ngircd configuration of this project, for the tests and the local run: loopback (and optionally
// one more address), a MOTD, nicknames up to 16 characters, no throttling unless penalties are asked for,
// the PID file in the server's folder and the user's own IDs; optionally links to other servers of one
// network, channels every server predefines and operator accounts. IRC operators may set channel modes
// without being channel operators, and nobody gets operator status in a predefined channel by joining.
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
        // Over TLS to the peer's TLS port, which must present the network's certificate.
        bool tls = false;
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
    // An address to listen on besides 127.0.0.1 (numeric; "0.0.0.0" alone covers loopback too).
    std::string listen;
    // Further numeric addresses served like listen (the machine's own addresses in place of a wildcard).
    std::vector<std::string> alsoListen;
    // ngircd's flood penalties for every client without user mode F (off: loopback clients may burst).
    bool penalties = false;
    // Connections one address may hold at once (ngircd counts per exact address); 0: no limit.
    int maxConnectionsPerAddress = 0;
    // An IRC operator account: OPER name password, accepted only from clients matching mask when given.
    struct Operator
    {
        std::string name;
        std::string password;
        std::string mask;
    };
    std::vector<Operator> operators;
    // TLS connections on tlsPort (0: none) with the network's PEM certificate and key, and the DH
    // parameters file (made once, else ngircd makes new ones at every start). The certificate also verifies
    // the servers TLS links reach: the network's servers share it.
    uint16_t tlsPort = 0;
    std::string certificateFile;
    std::string keyFile;
    std::string dhFile;

    // The configuration; empty when an address, name, password, key, path or phrase would break it (spaces,
    // line ends, '#' in a password, ',' in the address; line ends in a path or phrase).
    std::string Text() const;
    // Writes Text() to path, readable by its owner only; false when it cannot be written.
    bool Write(const std::string& path) const;
};
