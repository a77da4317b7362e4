// Test kit for the IRC client: a parent handler that records what reaches it, a bounded run of the main
// loop's steps, and a scripted loopback server that sends exact bytes.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "GameClient/IRC/IRCClient.h"
#include "LoopStep.h"
#include <functional>
#include <string>
#include <vector>

struct Received
{
    uint32_t type;
    uint16_t kind;
    std::string sender;
    std::string text;
    uint16_t number;
    std::string extra;
};

class RecordingParent : public EventHandler
{
public:
    explicit RecordingParent(EventHandler* pParent = nullptr) : EventHandler(pParent) { SetName("Session"); }
    int16_t Handle(Event& event) override;
    std::vector<Received> events;
    int Count(uint32_t type) const;
    int IndexOf(uint32_t type) const;
};

// Steps until done() or a raised code; false on the watchdog (real time). code gets the raised code.
bool RunUntil(EventHandler& root, const std::function<bool()>& done, int16_t* code = nullptr,
              int watchdogMs = 8000);

// A server played by the test: listens on a free loopback port; after the client connects it reads
// what the client sends and writes exact bytes.
class ScriptedServer
{
public:
    ScriptedServer();
    ~ScriptedServer();
    uint16_t Port() const { return m_port; }
    // Accepts the client's connection while the loop runs.
    bool Accept(EventHandler& root);
    bool Send(const std::string& bytes);
    // Runs the loop until the client has sent text containing fragment; everything received is kept.
    bool WaitFor(EventHandler& root, const std::string& fragment);
    const std::string& Got() const { return m_got; }
    void Close();
    void Drain();

private:
    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
    std::string m_got;
};

// Settings for a client of the test server.
IRCSettings TestSettings(const char* nickname = "");
// A started client of root, logged on and in the channel of the scripted server (NICK/USER answered
// with reply 255, JOIN echoed). Returns false when a step did not come.
bool JoinScripted(EventHandler& root, IRCClient& client, ScriptedServer& server,
                  const char* channel = "room");
