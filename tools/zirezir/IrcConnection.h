// One IRC client connection for the host's poll() loop: non-blocking connect (optionally from a chosen local
// address), line framing with bounded buffers, registration (PASS, NICK, USER), PING answered, and JOIN,
// PART, PRIVMSG and QUIT sent. When asked to keep its nickname, a taken one does not stop registration:
// it registers under a stand-in and takes its own back (by KILL once an IRC operator). Our own code on
// purpose: the host must not share a misreading of the protocol with the client.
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
    // Waits between attempts to take the own nickname back: the first, doubled up to the last.
    static constexpr long cReclaimFirstMs = 500;
    static constexpr long cReclaimMaxMs = 8000;
    // How long an OPER, USERHOST or NICK may go unanswered before the next attempt goes on without the
    // answer.
    static constexpr long cAnswerMs = 10000;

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

    // The numeric local address the next Open connects from (empty: the system's choice). A host's
    // connections each from their own loopback address count apart in a server's per-address limit.
    void SetLocalAddress(const std::string& address) { m_localAddress = address; }
    // Register under a stand-in when the nickname is taken, and take it back through KeepNick.
    void SetKeepNick(bool keep) { m_keepNick = keep; }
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
    // The nickname held now (a stand-in while another client holds the wanted one).
    const std::string& Nick() const { return m_nick; }
    const std::string& WantedNick() const { return m_wantedNick; }
    bool HoldsNick() const;
    // Whether the server made this connection an IRC operator (reply 381).
    bool IsOperator() const { return m_operator; }
    // Registered without the wanted nickname: asks for it again when due (first killing the holder when an
    // operator, unless the holder is an IRC operator too), with a growing wait between attempts, each after
    // the answer to the one before: a KILL sent while our own NICK is on its way would hit ourselves.
    void KeepNick(long nowMs);

    // Queues one line; CR, LF and NUL are removed and it is cut to the protocol's length.
    void Send(const std::string& line);
    void Join(const std::string& channel, const std::string& key = "");
    void Part(const std::string& channel);
    void Privmsg(const std::string& target, const std::string& text);
    void Quit(const std::string& text);
    // OPER name password; attempts to take the nickname back wait for its answer.
    void Oper(const std::string& name, const std::string& password);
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
    // A reply or message about the nickname: a taken one before registration, the server's name for us,
    // our own NICK.
    void Track(const Message& message);

    std::string m_wantedNick, m_nick, m_user, m_realName, m_password, m_localAddress;
    bool m_keepNick = false;
    bool m_operator = false;
    int m_standIns = 0;
    // An OPER, USERHOST or NICK of ours awaits its answer; until when (0: not timed yet).
    bool m_awaiting = false;
    long m_awaitUntil = 0;
    // Who holds the wanted nickname, as the operator's question (USERHOST) was answered.
    enum Holder
    {
        eUnasked,
        eAsking,
        eNoHolder,
        ePlayerHolds,
        eOperatorHolds,
    };
    Holder m_holder = eUnasked;
    // When the next attempt is due; 0: at once.
    long m_reclaimAt = 0;
    long m_reclaimMs = cReclaimFirstMs;
    int m_fd = -1;
    bool m_connecting = false;
    bool m_registered = false;
    std::string m_in;
    std::string m_out;
    std::vector<Message> m_messages;
    std::string m_error;
};
