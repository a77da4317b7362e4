// The whole program's show for screen tests: the real game client over the product's children, with
// doubles only for the dispatch, logon and update clients. The game service's IRC client is detached, so
// the rig answers for it and ZireZir messages go in as text through the real converter. Time is a fake
// clock advanced one frame per step; video is SDL's dummy driver at the chosen client size; sound is the
// silent engine; art missing from the resource files is simulated. The memory tracker runs for the rig's
// life and reports what the program leaves behind.
#pragma once
#include "FakeClock.h"
#include "GameClient/Client/ProductChildFactory.h"
#include "TraceCapture.h"
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Event;
class GameClient;
class QuorGameService;
class RecordingUser;
class UIManager;
class UIScreenFactory;

// The product's children except the online clients; the UI manager can take a test's screens.
class ShowRigFactory : public ProductChildFactory
{
public:
    EventHandler* CreateDispatchClient(EventHandler* pParent, const char* userAgent,
                                       OnlineDataProvider& data) override;
    EventHandler* CreateLogonClient(EventHandler* pParent, const char* userAgent,
                                    OnlineDataProvider& data) override;
    EventHandler* CreateFileUpdateService(EventHandler* pParent, const char* userAgent,
                                          OnlineDataProvider& data) override;
    EventHandler* CreateGameService(EventHandler* pParent, SessionDataProvider& data) override;
    EventHandler* CreateUIManager(EventHandler* pParent, const HandlerRect& bounds) override;
    ClientProgress* CreateProgressDialog(ProgressNotify notify, void* context) override;
    void UninitializeGameService(EventHandler* pGameService) override;

    // Null: the product's screens.
    UIScreenFactory* screens = nullptr;
    // The session keeps its own IRC client, which talks to a real server.
    bool realIrc = false;
    RecordingUser* dispatch = nullptr;
    RecordingUser* logon = nullptr;
    RecordingUser* update = nullptr;
};

class ShowRig
{
public:
    // One frame of the show's 15 frames per second.
    static constexpr uint32_t cFrameMs = 67;
    static constexpr const char* cZireZir = "ZireZir";

    struct Options
    {
        int width = 800;
        int height = 600;
        UIScreenFactory* screens = nullptr;
        // The art contract's skeleton art in the program folder (screens draw their scenes).
        bool skeletonArt = false;
        // A program folder whose built content (art and filter files) the rig's folder takes instead.
        std::string contentFolder;
        // A real IRC server on 127.0.0.1 at this port (0: none, the rig answers for the IRC client) and the
        // room's channel on it.
        uint16_t ircPort = 0;
        std::string ircChannel = "rig";
        // A game list channel on that server instead of a configured room: the dispatch record names it
        // with listBot as its ZireZir, the logon double accepts the player, and the show opens the room
        // chooser.
        std::string listChannel;
        std::string listBot = "ListZir";
        // Recordings of voice or music (resource ID, length in ms) written into the files the resource table
        // names for them: what plays them takes its time instead of ending at once.
        std::vector<std::pair<int32_t, uint32_t>> recordings;
    };

    explicit ShowRig(const Options& options);
    ShowRig();
    ~ShowRig();
    ShowRig(const ShowRig&) = delete;
    ShowRig& operator=(const ShowRig&) = delete;

    // Makes the game client (in a private program folder with the build's fonts and a language filter)
    // and brings it through dispatch, update, the configured room's logon and the ZireZir's logon to
    // playing. False (with the reason in Failure()) when a step did not come within its bound.
    bool StartPlaying();
    // The first part of that: the game client made and through dispatch and update, its session on its way
    // to the configured room (with a real server: connecting to it), or with a list channel through the
    // logon to the room chooser. False with the reason in Failure().
    bool StartSession();
    // The first half of StartPlaying: the show is up and the game client logs onto the room, whose IRC
    // channel has not been joined yet.
    bool StartShow();
    // One frame: the clock advances, then one main-loop step as the program runs it (descriptors, one
    // window message with the Escape key's break, the game client's delivery pass). Returns the code the step
    // raised (0 normally).
    int16_t Step();
    int16_t Steps(int count);
    // One frame that first waits up to pollMs (real time) for a socket to become ready: for a real server.
    int16_t StepWithNetwork(int pollMs);
    // Steps until done() holds; false when it did not within maxSteps.
    bool StepUntil(const std::function<bool()>& done, int maxSteps = 300);
    // A message from the ZireZir (private), or from another sender, as the IRC client would hand it over.
    void Say(const std::string& text, const char* sender = cZireZir);
    // A line said in the room's channel.
    void SayInRoom(const std::string& text, const char* sender);
    // Input as SDL events, taken by the following steps (one window message per step): a key pressed and
    // released (an SDL key code), typed text, a left click at a point of the show window.
    void Key(int32_t sdlKey);
    void Type(const std::string& text);
    void Click(int x, int y);
    // The left button pressed at a point, the pointer moved with it held, the button released: a drag
    // is these three with steps between them (a drag moves its owner on a timer).
    void PressAt(int x, int y);
    void MoveTo(int x, int y);
    void ReleaseAt(int x, int y);
    // What the session asked its IRC client to send, as "<target>: <line>" or "#: <line>".
    std::vector<std::string> TakeSentLines();
    // Compares the composed show with tests/golden/<name>.png; "" on a match.
    std::string Snapshot(const char* name);
    // Deletes the game client; returns the number of objects it left behind (the tracker's end report).
    long Close();

    GameClient* Client() const { return m_client; }
    UIManager* UI() const;
    QuorGameService* GameService() const;
    TraceCapture& Trace() { return m_trace; }
    FakeClock& Clock() { return m_clock; }
    ShowRigFactory& Factory() { return m_factory; }
    const std::string& Folder() const { return m_folder; }
    const std::string& Failure() const { return m_failure; }

private:
    bool Fail(const std::string& why);
    void FromIRC(Event& event);
    void FromIRC(uint32_t type);
    void WriteProgramFolder();
    void WriteSkeletonArt();
    void WriteVoice();

    Options m_options;
    FakeClock m_clock;
    TraceCapture m_trace;
    ShowRigFactory m_factory;
    GameClient* m_client = nullptr;
    std::string m_folder;
    std::string m_savedCwd;
    std::string m_failure;
    bool m_closed = false;
    std::vector<std::vector<std::string>> m_launches;
};
