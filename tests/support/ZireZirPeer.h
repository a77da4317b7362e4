// A scripted ZireZir for tests: an ordinary IRC client on our game host's IRC code (tools/zirezir), not the
// game client's, so that a misunderstanding shared with the client's IRC classes cannot hide. It joins the
// room's channel, sends the lines a test gives it and records every line it receives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IrcConnection;

class ZireZirPeer
{
public:
    struct Line
    {
        std::string from;    // sender's nickname
        std::string command; // PRIVMSG, JOIN, PART, QUIT, ...
        std::string target;  // first parameter
        std::string text;    // the trailing parameter
    };

    explicit ZireZirPeer(std::string nickname = "ZireZir");
    ~ZireZirPeer();
    ZireZirPeer(const ZireZirPeer&) = delete;
    ZireZirPeer& operator=(const ZireZirPeer&) = delete;

    // Connects to the server on 127.0.0.1 and registers; bounded by watchdogMs (real time).
    bool Connect(uint16_t port, int watchdogMs = 5000);
    // Joins #channel and waits for the server's confirmation.
    bool Join(const std::string& channel, int watchdogMs = 5000);
    // Reads whatever has arrived without waiting; answers PING; records the lines.
    void Pump();
    // PRIVMSG target :text (target a nickname or "#channel").
    void Say(const std::string& target, const std::string& text);
    void Raw(const std::string& line);
    void Close();

    const std::string& Nickname() const { return m_nickname; }
    const std::vector<Line>& Lines() const { return m_lines; }
    // The texts of PRIVMSG lines sent to this peer privately, in order.
    std::vector<std::string> PrivateTexts() const;
    // The texts of PRIVMSG lines seen in the channel, in order.
    std::vector<std::string> ChannelTexts() const;
    void ClearLines() { m_lines.clear(); }

private:
    bool WaitForLine(const std::string& command, const std::string& fragment, int watchdogMs);
    void Collect();

    std::string m_nickname;
    std::unique_ptr<IrcConnection> m_irc;
    std::vector<Line> m_lines;
};
