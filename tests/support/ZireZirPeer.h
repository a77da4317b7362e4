// A scripted ZireZir for tests: an ordinary IRC client with its own minimal IRC code (plain sockets, its own
// line parsing), so that a misunderstanding shared with the game client's IRC classes cannot hide. It joins
// the room's channel, sends the lines a test gives it and records every line it receives.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
    void HandleLine(const std::string& line);

    std::string m_nickname;
    int m_socket = -1;
    std::string m_pending;
    std::vector<Line> m_lines;
};
