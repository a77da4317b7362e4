// quorweb as a real process for tests: started with its accounts file (and options), its port read from
// its first line, stopped by its own process id; a blocking loopback POST and GET for tests that talk to it
// directly.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class QuorWebProcess
{
public:
    QuorWebProcess(std::string program, std::string accounts);
    ~QuorWebProcess();
    // Extra arguments, before Start.
    void AddArguments(const std::vector<std::string>& arguments);
    // Starts under a file-size limit of fileSizeLimit bytes (-1: none), with SIGXFSZ ignored.
    bool Start(long fileSizeLimit = -1);
    void Stop();
    uint16_t Port() const { return m_port; }
    // The HTTPS port when started with --tls-key and --tls-cert; 0 otherwise.
    uint16_t TlsPort() const { return m_tlsPort; }
    // Talks to a quorweb started elsewhere (by quorlocal) on port, instead of Start.
    void UsePort(uint16_t port) { m_port = port; }
    // The loopback address Post sends from (127.0.0.1 unless set; another one stands in for a LAN machine).
    void SetClientAddress(const std::string& address) { m_clientAddress = address; }
    const std::string& Error() const { return m_error; }
    // What quorweb wrote to its log so far.
    std::string Log() const;

    // POSTs body to target; returns the status (0 when the exchange failed) and the answer's body. Fails
    // the test when the answer is more than the client takes (headers past 511 bytes, no Content-Length
    // matching the body, a body past 1024 bytes).
    int Post(const std::string& target, const std::string& body, std::string& answer) const;
    // The answer's body (empty on failure).
    std::string Post(const std::string& target, const std::string& body) const;
    // GETs target; returns the status (0 when the exchange failed), the answer's head and its body.
    int Get(const std::string& target, std::string& head, std::string& answer) const;

private:
    // Sends request from the client address and reads the whole answer; its status, 0 on failure.
    int Exchange(const std::string& request, std::string& head, std::string& answer) const;

    std::string m_program;
    std::string m_accounts;
    std::string m_logPath;
    std::vector<std::string> m_arguments;
    std::string m_clientAddress = "127.0.0.1";
    std::string m_error;
    uint16_t m_port = 0;
    uint16_t m_tlsPort = 0;
    pid_t m_pid = -1;
};
