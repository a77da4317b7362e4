// The secrets one network of servers and game hosts shares: the server-link password, the hosts channel's
// key and the IRC operator password the hosts' own connections use. Random per network, kept in one file
// readable by its owner only, copied by hand to the network's other machines; never printed or logged.
#pragma once
#include <string>

class NetworkSecrets
{
public:
    // The operator block's name; only its password is secret.
    static constexpr const char* cOperatorName = "zirezir";
    static constexpr size_t cRandomBytes = 32;

    std::string linkPassword;
    std::string hostsKey;
    std::string operatorPassword;

    // Reads path; when it does not exist, makes new secrets and writes them there (mode 0600). False with
    // error when the file cannot be read or written, is damaged, or others may read it.
    bool LoadOrCreate(const std::string& path, std::string& error);
    bool Load(const std::string& path, std::string& error);
    // cRandomBytes from getrandom as hexadecimal digits; empty when none can be had.
    static std::string Random();

private:
    std::string Text() const;
};
