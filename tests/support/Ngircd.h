// A real IRC server for tests: ngircd started in the foreground on a free loopback port with a generated
// configuration in its own folder, and stopped by its own process id.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TlsIdentity;
#include <sys/types.h>

class Ngircd
{
public:
    // serverName appears as the prefix of the server's replies.
    explicit Ngircd(const std::string& serverName = "irc.quor.test");
    ~Ngircd();
    // Seconds of silence after which the server PINGs a client (before Start; at least 5; 120 by default).
    void SetPingTimeout(int seconds) { m_pingTimeout = seconds; }
    // Before Start: a TLS listener too, presenting this identity (kept by the caller) on TlsPort().
    void SetTls(const TlsIdentity* identity) { m_tls = identity; }
    uint16_t TlsPort() const { return m_tlsPort; }
    // Before Start: an IRC operator account (OPER name password) for clients on loopback.
    void AddOperator(const std::string& name, const std::string& password)
    {
        m_operators.push_back({name, password});
    }
    // Starts the server and waits (bounded) until it accepts connections; false with a reason in Error().
    bool Start();
    void Stop();
    // Stops the server and starts it again on the same port, with the same configuration (bounded).
    bool Restart();
    bool Running() const { return m_pid > 0; }
    uint16_t Port() const { return m_port; }
    const std::string& ServerName() const { return m_serverName; }
    const std::string& Folder() const { return m_folder; }
    const std::string& Error() const { return m_error; }
    // The server's own log (its console output).
    std::string Log() const;
    // What "ngircd --configtest" says about the generated configuration.
    std::string ConfigTest() const;

private:
    bool WriteConfig();
    bool Launch();
    bool WaitUntilAccepting(int watchdogMs);

    std::string m_serverName;
    std::string m_folder;
    std::string m_config;
    std::string m_error;
    uint16_t m_port = 0;
    int m_pingTimeout = 120;
    const TlsIdentity* m_tls = nullptr;
    std::vector<std::pair<std::string, std::string>> m_operators;
    uint16_t m_tlsPort = 0;
    pid_t m_pid = -1;
};
