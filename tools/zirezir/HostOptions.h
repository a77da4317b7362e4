// The host's settings: command-line options, and the same options as "name = value" lines of an INI file
// given with --config (sections and ';' or '#' comments are allowed; later options win).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RoomOption
{
    std::string name;
    std::string channel;
    std::string bot;
    bool clean = true;
    int computers = 0;
};

struct HostOptions
{
    std::string ircServer = "127.0.0.1";
    uint16_t ircPort = 6667;
    // The name players are told to connect to; the IRC server's address when empty.
    std::string publicServer;
    // The port players are sent to (0: ircPort), e.g. the server's TLS port.
    uint16_t publicPort = 0;
    // The account server (quorweb) on loopback; 0: passwords are not checked and computers not registered.
    uint16_t webPort = 0;
    std::string validatePath = "/cgi/validate";
    std::string registerPath = "/cgi/register";
    std::vector<RoomOption> rooms;
    std::string listChannel;
    std::string listBot;
    bool noList = false;
    // The network's hosts channel and the file holding its key (never given on the command line).
    std::string hostsChannel;
    std::string hostsKeyFile;
    // The network's secrets file: every connection of this host becomes an IRC operator with relaxed flood
    // limits (user mode F), and the hosts channel's key comes from it when no key file is given.
    std::string secretsFile;
    std::string adsFile;
    int rounds = 3;
    std::string timing = "normal";
    uint32_t seed = 0;
    bool computersVoteForPeople = false;
    std::string logFile;
    bool logChat = false;
    // The usage records' CSV file; when empty, zirezir-usage.csv beside the log, else in the state folder
    // given, else none.
    std::string usageLog;
    // The status file written every few seconds for the network's status page; none when empty.
    std::string statusFile;
    std::string stateFolder;
    bool help = false;

    // The options, then the defaults. False with error for an unknown option, a missing or bad value, or
    // when two bots share a nickname or two channels (rooms, the list, the hosts channel) a name.
    bool Parse(const std::vector<std::string>& arguments, std::string& error);
    // The options of an INI file, read as if given in its place.
    bool ReadIni(const std::string& path, std::string& error);
    static const char* Help();
    // The hosts channel's key: the first line of --hosts-key-file when one is given (an owner-only file),
    // else key as it was. False with error when the file is refused.
    bool ReadHostsKey(std::string& key, std::string& error) const;
    // The usage log's path as chosen above; empty: none.
    std::string UsageLogPath() const;
    // "Name,channel,bot,clean|adult[,computers]".
    static bool ParseRoom(const std::string& text, RoomOption& room, std::string& error);

private:
    // The options alone, without the defaults and the checks across options.
    bool ParseOptions(const std::vector<std::string>& arguments, std::string& error);
    // False with error when two bots or two channels share a name.
    bool Distinct(std::string& error) const;
};
