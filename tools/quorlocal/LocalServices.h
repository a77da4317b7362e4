// The local run's services: ngircd and quorweb started on loopback and, with their TLS listeners only,
// optionally one more address (on the preferred ports when they are free; the network's key made once),
// the site written with the ports in use, the program folder's Quor.ini naming quorweb, and the game host's
// programs started once both accept; all watched and stopped by their own process ids. The state folder is
// its owner's only; the network's secrets live in it.
#pragma once
#include "NgircdConfig.h"
#include "ServiceSupervisor.h"
#include <cstdint>
#include <string>
#include <vector>

class LocalServices
{
public:
    static constexpr uint16_t cWebPort = 18080;
    static constexpr uint16_t cIrcPort = 16667;
    static constexpr uint16_t cWebTlsPort = 18443;
    static constexpr uint16_t cIrcTlsPort = 16697;
    static constexpr long cAcceptWatchdogMs = 10000;
    // IRC connections one address may hold with --listen; the game host's each come from their own
    // loopback address.
    static constexpr int cMaxConnectionsPerAddress = 5;

    struct Options
    {
        // Accounts, logs, ngircd's files and the site.
        std::string stateFolder;
        // The client's program folder: Quor.ini, and local-ads/ when the content folder has none.
        std::string programFolder;
        // The content built beside the program; the site offers it.
        std::string contentFolder;
        std::string quorweb;
        std::string ngircd = "/usr/sbin/ngircd";
        // The game host's programs (names in hostFolder; HostPrograms() for the local run).
        std::vector<std::string> hostPrograms;
        std::string hostFolder;
        std::string listChannel;
        std::string listBot;
        std::vector<std::string> hostOptions;
        // A numeric address served besides loopback (other machines' players): ngircd's flood penalties
        // come on, and the site and the game list name this address when it is not the wildcard.
        std::string listen;
        // Preferred ports; 0 takes any free one.
        uint16_t webPort = cWebPort;
        uint16_t ircPort = cIrcPort;
        // The TLS listeners: the only ones the listen address gets; plain ones stay on loopback.
        uint16_t webTlsPort = cWebTlsPort;
        uint16_t ircTlsPort = cIrcTlsPort;
        // Start services that end again (only while no client runs).
        bool restart = false;
        long restartMs = 1000;
    };

    explicit LocalServices(Options options);
    ~LocalServices();
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;
    // Writes the configuration and starts everything; false with Error() when a step fails (what was
    // started is stopped again).
    bool Start(long nowMs);
    // Reaps and restarts services; false once one ended too often (see Error()).
    bool Poll(long nowMs);
    void Stop();

    uint16_t WebPort() const { return m_webPort; }
    uint16_t IrcPort() const { return m_ircPort; }
    uint16_t WebTlsPort() const { return m_webTlsPort; }
    uint16_t IrcTlsPort() const { return m_ircTlsPort; }
    // The pin of the network's key ("sha256/<base64>"), which players compare.
    const std::string& Pin() const { return m_pin; }
    // How long after the start both services accepted.
    long AcceptedAfterMs() const { return m_acceptedAfterMs; }
    const ServiceSupervisor& Services() const { return m_services; }
    const std::string& Error() const { return m_error.empty() ? m_services.Error() : m_error; }

    // The game host's programs beside quorlocal. Each starts once ngircd and quorweb accept, with
    // "--irc-port <port> --web-port <port> --secrets-file <file> --log <state folder>/<program>.log
    // --status-file <StatusPath>" (and "--public-server <address>" when listening on a named address), then
    // every host option in order; what it writes to its standard output and error goes to <program>.out.
    // quorweb shows each program's status file at /status.
    static const std::vector<std::string>& HostPrograms();
    // The folder of the ads quorweb serves: the content's local-ads/, else the program folder's, else the
    // state folder's.
    static std::string AdFolder(const Options& options);
    // The game host's arguments for the local run, before the --host-options: a clean room of three computer
    // players, an adult room of two, the list channel and bot, the ads and its state folder.
    static std::vector<std::string> StandardHostOptions(const Options& options);
    // The channels ngircd predefines for the game host's options: each room's and the list's (+nt), and
    // the hosts channel's (+nt with hostsKey, or the first line of the key file the options name). Nobody
    // becomes their operator by joining first; the bots take it. None when the options do not parse.
    static std::vector<NgircdConfig::Channel> HostChannels(const std::vector<std::string>& hostOptions,
                                                           const std::string& hostsKey);
    // The status file a host program writes and quorweb reads: <state folder>/<program>-status.txt.
    static std::string StatusPath(const std::string& stateFolder, const std::string& program);
    // The network's secrets file in the state folder.
    static std::string SecretsPath(const std::string& stateFolder);
    // Makes the state folder (and its parents) and leaves it to its owner only; false when it cannot.
    static bool PrepareStateFolder(const std::string& stateFolder, std::string& error);
    // The name the site and the game list give other machines: the listen address unless it is the
    // wildcard or empty, else 127.0.0.1.
    static std::string PublicAddress(const std::string& listen);

private:
    bool Fail(const std::string& error);
    // Quor.ini for the local run: written when absent; the web port in use always.
    void WriteProfile() const;
    // The pins of the TLS ports in the program folder's Quor.ini, for loopback and the public address.
    void WritePins() const;
    // Runs ngircd's configuration check; its output goes to the log without the settings it echoes, which
    // hold the network's secrets.
    bool CheckIrcConfig(const std::string& conf, const std::string& log) const;

    Options m_options;
    ServiceSupervisor m_services;
    uint16_t m_webPort = 0;
    uint16_t m_ircPort = 0;
    uint16_t m_webTlsPort = 0;
    uint16_t m_ircTlsPort = 0;
    std::string m_pin;
    // Hold the listen addresses' plain IRC port, so that ngircd (whose addresses serve all its ports) opens
    // only its TLS port there.
    std::vector<int> m_plainHolds;
    long m_acceptedAfterMs = 0;
    std::string m_error;
};
