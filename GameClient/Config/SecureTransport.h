// Where passwords may travel: which ports speak TLS (from the dispatch file's [TLS] section) and whether a
// plain connection may carry a logon, a registration or a password change. Plain is allowed to loopback
// addresses only (127.0.0.0/8 written as a dotted number: a name is judged before it is looked up), or
// everywhere when Quor.ini says [Security] AllowPlainText=1.
#pragma once
#include <cstdint>
#include <vector>

struct DispatchInfo;

class SecureTransport
{
public:
    static void Use(const DispatchInfo& info);
    static void SetPorts(const std::vector<uint16_t>& irc, const std::vector<uint16_t>& http);
    static bool IrcUsesTls(uint16_t port);
    static bool HttpUsesTls(uint16_t port);
    static bool IsLoopback(const char* host);
    // True (with a box naming the server and a trace line) when a password must not go to host:port in
    // clear; what names what would have been sent ("your logon", "your registration", ...).
    static bool RefusePlain(const char* host, uint16_t port, const char* what);
};
