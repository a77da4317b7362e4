// The chat panel that stays up during play: the room's chat lines in a scrolling list, the entry field,
// the slash commands that come back from the UI manager's gate, local lines from the ZireZir, the ignore
// list and the optional log file QuorLog.txt. Laid out by the size of the client area.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include "XPlat/X/xFile.h"
#include <cstdint>
#include <string>
#include <vector>

class AnimateService;
class ChatBoxEditControl;
class ListControl;
class PlayerDBService;
class QuorGameService;
class ScrollBarControl;
class StatisticsService;
class TrackingService;
class ChatCommand;

class ChatBoxUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 10000;
    static constexpr int cEditSlot = 179;
    static constexpr int cFirstLineSlot = 180;
    static constexpr int cRoomNameSlot = 192;
    static constexpr int cKeptLines = 200;
    static constexpr size_t cMaxLine = 511;
    static constexpr int16_t cSceneEditClosing = 81;
    static constexpr int16_t cSceneCaret = 83;
    static constexpr int16_t cSceneSlider = 89;
    static constexpr const char* cLogName = "QuorLog.txt";

    struct Colour
    {
        uint8_t r, g, b;
    };
    static constexpr Colour cPublic = {255, 255, 0};
    static constexpr Colour cPrivate = {255, 0, 0};
    static constexpr Colour cAction = {255, 0, 255};
    static constexpr Colour cZireZir = {0, 255, 0};
    static constexpr const char* cActionMarker = "<<-action->>";

    explicit ChatBoxUI(EventHandler* pParent);
    ~ChatBoxUI() override;
    // The panel's depth; the layout follows the client area.
    void Init(int16_t depth);
    int16_t Handle(Event& event) override;

    int GetVisibleLines() const { return m_visibleLines; }
    int16_t GetSceneBase() const { return m_base; }
    bool IsStarted() const { return m_started; }
    bool IsLogOpen() const { return m_log != cFileClosed; }
    ListControl* GetList() const { return m_pList; }
    ChatBoxEditControl* GetEdit() const { return m_pEdit; }
    const std::vector<std::string>& GetIgnoreList() const { return m_ignore; }
    // The lines shown so far, oldest first, as the list keeps them.
    std::vector<std::string> GetLines() const;

    // The scene base for a client area: 57 from 1024 x 768, 34 from 800 x 600, else 1.
    static int16_t SceneBaseFor(int width, int height);

private:
    void Startup();
    void Shutdown();
    void CheckStartupDone();
    void CheckShutdownDone();
    void OnKey(const Event& event);
    void SendLine();
    void OnMessage(const Event& event);
    void OnCommand(const Event& event);
    void Ignore(const std::string& name);
    void Log(int32_t requested);
    void Save(int32_t thenLog);
    void PrivateMessage(const std::string& name, const std::string& text);
    void Action(const std::string& text);
    void Statistics(const std::string& which);
    void Unknown(const std::string& line);
    // A line from the ZireZir, shown here only.
    void Feedback(const std::string& text);
    void AddLine(const Colour& colour, const std::string& line);
    void SendOut(int32_t priv, const std::string& target, const std::string& text);
    bool IsIgnored(const std::string& nickname) const;
    // Opens the log for appending and writes the banner; false (with an "ERROR:" line) when it cannot.
    bool OpenLog();
    void CloseLog();
    void WriteLog(const std::string& line);
    static std::string DisplayName(const std::string& nickname);
    static void TakeEditFont(int width);

    PlayerDBService* m_pDB = nullptr;
    QuorGameService* m_pGame = nullptr;
    AnimateService* m_pAnim = nullptr;
    ListControl* m_pList = nullptr;
    ChatBoxEditControl* m_pEdit = nullptr;
    ScrollBarControl* m_pScroll = nullptr;
    TrackingService* m_pTracking = nullptr;
    StatisticsService* m_pStats = nullptr;
    int m_visibleLines = 10;
    int16_t m_base = 1;
    int16_t m_depth = 0;
    bool m_listStarted = false;
    bool m_editStarted = false;
    bool m_introDone = false;
    bool m_started = false;
    bool m_listStopped = false;
    bool m_editStopped = false;
    bool m_stopping = false;
    bool m_returnFocus = false;
    bool m_suppressLostFocus = false;
    xFileHandle m_log = cFileClosed;
    std::vector<std::string> m_ignore;
};
