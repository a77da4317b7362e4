// One IRC client connection for the host's poll() loop: non-blocking connect, line framing with bounded
// buffers, registration (PASS, NICK, USER), PING answered, and JOIN, PART, PRIVMSG and QUIT sent. Our own
// code on purpose: the host must not share a misreading of the protocol with the client.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IrcConnection
{
public:
    static constexpr size_t cMaxLine = 510;
    // Input without a line end past this is dropped; output queued past this closes the connection.
    static constexpr size_t cMaxPending = 64 * 1024;
    static constexpr size_t cMaxQueued = 1024 * 1024;

    struct Message
    {
        std::string from; // the prefix's nickname (or server name)
        std::string host; // the prefix's host part, empty when it has none
        std::string command;
        std::vector<std::string> params; // the trailing parameter last
        bool trailing = false;
        const std::string& Param(size_t index) const;
        // The trailing parameter, or empty.
        const std::string& Text() const;
    };

    IrcConnection(std::string nick, std::string user, std::string realName);
    ~IrcConnection();
    IrcConnection(const IrcConnection&) = delete;
    IrcConnection& operator=(const IrcConnection&) = delete;

    // Starts connecting to a numeric address (IPv4 or IPv6) or "localhost"; false when that fails at once.
    bool Open(const std::string& host, uint16_t port, const std::string& password = "");
    void Close();

    int Fd() const { return m_fd; }
    // The events to poll for: input always, output while connecting or while lines wait.
    short PollEvents() const;
    // After poll(): connects, reads, parses and writes what it can.
    void Handle(short revents);

    bool Registered() const { return m_registered; }
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }
    const std::string& Nick() const { return m_nick; }

    // Queues one line; CR, LF and NUL are removed and it is cut to the protocol's length.
    void Send(const std::string& line);
    void Join(const std::string& channel, const std::string& key = "");
    void Part(const std::string& channel);
    void Privmsg(const std::string& target, const std::string& text);
    void Quit(const std::string& text);
    // Writes what is queued now, without waiting.
    void Flush();
    bool Idle() const { return m_out.empty(); }

    std::vector<Message> TakeMessages();
    // Reads one raw line (without CR LF) into a message; false for an empty or prefix-only line.
    static bool Parse(const std::string& line, Message& out);

private:
    void Fail(const std::string& error);
    void Register();
    void Read();

    std::string m_nick, m_user, m_realName, m_password;
    int m_fd = -1;
    bool m_connecting = false;
    bool m_registered = false;
    std::string m_in;
    std::string m_out;
    std::vector<Message> m_messages;
    std::string m_error;
};
