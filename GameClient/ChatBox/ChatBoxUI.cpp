// The chat panel: layout, start-up and shutdown of its parts, the lines it shows, the commands and the log.
#include "GameClient/ChatBox/ChatBoxUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/ChatBox/ChatBoxEditControl.h"
#include "GameClient/ChatBox/ChatCommand.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Input/TrackingService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Statistics/StatisticsService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ListControl.h"
#include "GameClient/UI/ScrollBarControl.h"
#include "GameClient/UI/UIManager.h"
#include "XPlat/X/xDateTime.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSourceName.h"
#include "XPlat/X/xTrace.h"
#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int16_t cKeyTab = 9;
constexpr int16_t cKeyEnter = ChatBoxEditControl::cKeyEnter;

// Each byte goes through tolower as unsigned char, which keeps bytes above 127 valid input. For
// example, "/ME waves" matches "/me", and any text shorter than the prefix never matches.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Outside text is only ever an argument of "%s"; the result is cut to the list's line length.
std::string Format(const char* format, const std::string& a, const std::string& b = std::string(),
                   const std::string& c = std::string())
{
    // snprintf stops at cMaxLine characters plus the terminator. Arguments the format does not use
    // are ignored, so Format("Player %s not found.", name) can pass the empty b and c.
    char buffer[ChatBoxUI::cMaxLine + 1];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str(), c.c_str());
    return buffer;
}
} // namespace

ChatBoxUI::ChatBoxUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ChatBoxUI");
    // The panel stays inactive until Startup, whose IsActive check would otherwise refuse to start
    // it.
    SetActive(0);
    // The log file is made now, so a later open only appends; a folder that refuses it is only traced.
    const int16_t code = xProtected([] {
        xFileHandle file = xFileOpen(cLogName, eFileModeWrite);
        xFileClose(file);
    });
    if (code != 0)
        xTrace("ChatBoxUI: exception %d caught at line %d in file %s.", code, __LINE__,
               xSourceName(__FILE__));
}

// The log is closed first. Both channels Startup plays on (0 for the panel, 1 for the title) are
// stopped before the children are deleted.
ChatBoxUI::~ChatBoxUI()
{
    CloseLog();
    if (m_pAnim)
        for (int16_t c = 0; c < 2; ++c)
            if (m_pAnim->IsChannelActive(c))
                m_pAnim->StopScene(c);
    delete m_pStats;
    delete m_pTracking;
    delete m_pScroll;
    delete m_pEdit;
    delete m_pList;
    delete m_pAnim;
    delete m_pGame;
    delete m_pDB;
}

// Both sides must reach a threshold. For example, 1024 x 700 gives 34 because the height is below
// 768 but at least 600, and 1280 x 580 gives 1.
int16_t ChatBoxUI::SceneBaseFor(int width, int height)
{
    if (width >= 1024 && height >= 768)
        return 57;
    if (width >= 800 && height >= 600)
        return 34;
    return 1;
}

void ChatBoxUI::TakeEditFont(int width)
{
    TextStrip* pText = AnimateService::GetTextStrips();
    if (!pText)
        return;
    // Chat lines and the typed line read from the left, whatever the slots' defaults.
    for (int slot = cEditSlot; slot <= cFirstLineSlot + 11; ++slot)
        pText->SetAlignment(slot, 0);
    // Slot 190 is the model, and its font and sizes are copied to slots 179 to 189 only when the
    // client area is wider than 640.
    const TextSlot* model = pText->GetSlot(cEditSlot + 11);
    if (width <= 640 || !model)
        return;
    // Copying the same settings again changes nothing, so a rebuilt show may do it again.
    const TextSlot settings = *model;
    for (int slot = cEditSlot; slot < cEditSlot + 11; ++slot)
    {
        pText->SetFont(slot, settings.font);
        pText->SetSizes(slot, settings.sizes[0], settings.sizes[1], settings.sizes[2], settings.sizes[3]);
    }
}

// A non-null m_pAnim marks a finished Init, so a second call is refused. Without a master
// animation the area counts as 640 x 480, which gives base 1 and 10 visible lines; at 1024 x 768
// or more it is base 57 and 12 lines.
void ChatBoxUI::Init(int16_t depth)
{
    if (m_pAnim)
    {
        xTrace("ERROR: ChatBoxUI::Init() called twice.");
        return;
    }
    m_depth = depth;
    int width = 640, height = 480;
    if (AnimateService* pMaster = AnimateService::GetMasterInstance())
    {
        const HandlerRect area = pMaster->GetBounds();
        width = area.right - area.left;
        height = area.bottom - area.top;
    }
    m_base = SceneBaseFor(width, height);
    m_visibleLines = m_base == 57 ? 12 : 10;
    TakeEditFont(width);

    m_pDB = xNew PlayerDBService(this, false);
    m_pGame = xNew QuorGameService(this, false);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pList = xNew ListControl(this);
    // The list uses one slot per visible line, starting at 180, and keeps cKeptLines minus the
    // visible lines as extra history: 190 lines with 10 visible, 188 with 12. Every child sits one
    // depth above the panel.
    m_pList->Init(cFirstLineSlot, cFirstLineSlot + m_visibleLines - 1, cArt,
                  static_cast<int16_t>(m_base + 10), static_cast<int16_t>(m_visibleLines),
                  static_cast<int16_t>(cKeptLines - m_visibleLines), 1, static_cast<int16_t>(depth + 1));
    m_pEdit = xNew ChatBoxEditControl(this);
    const int16_t field = static_cast<int16_t>(m_base + 2);
    m_pEdit->Init(cEditSlot, cArt, field, cSceneEditClosing, field, cSceneCaret,
                  static_cast<int16_t>(depth + 1), EditControl::eCaretBlink);
    m_pScroll = xNew ScrollBarControl(this);
    m_pScroll->Init(cArt, static_cast<int16_t>(m_base + 8), static_cast<int16_t>(m_base + 4),
                    static_cast<int16_t>(m_base + 6), cSceneSlider, static_cast<int16_t>(depth + 1));
    // The scroll bar is given to the list so that scrolling the list can update it.
    m_pList->SetScrollBar(m_pScroll);
    m_pStats = xNew StatisticsService(this, false);
    // Mouse tracking is created only when the panel scene (base + 14) has non-empty bounds, which
    // is why every later use checks m_pTracking.
    const xRect panel = m_pAnim->GetRunBounds(static_cast<int16_t>(m_base + 14));
    if (!panel.IsEmpty())
    {
        m_pTracking = xNew TrackingService(this);
        m_pTracking->Init({panel.left, panel.top, panel.right, panel.bottom});
    }
}

// Only column 0 of each list row is read.
std::vector<std::string> ChatBoxUI::GetLines() const
{
    std::vector<std::string> lines;
    if (m_pList)
        for (int i = 0; i < m_pList->GetLineCount(); ++i)
            lines.push_back(m_pList->GetCell(i, 0));
    return lines;
}

void ChatBoxUI::Startup()
{
    if (IsActive())
    {
        xTrace("Attention: ChatBoxUI started twice.");
        return;
    }
    SetActive(1);
    // All the completion flags are cleared so that CheckStartupDone waits for fresh reports from
    // this start.
    m_listStarted = m_editStarted = m_introDone = m_started = false;
    m_stopping = false;
    if (m_pAnim)
    {
        // The room name is set into its slot before the scenes start. The panel plays on channel 0
        // and the title on channel 1 at the same depth.
        m_pAnim->SetText(cRoomNameSlot, QuorGameService::GetGameRoomName());
        AnimatePlayRequest panel;
        panel.channel = 0;
        panel.first = static_cast<int16_t>(m_base + 14);
        panel.depth = m_depth;
        m_pAnim->Play(panel);
        AnimatePlayRequest title = panel;
        title.channel = 1;
        title.first = static_cast<int16_t>(m_base + 12);
        m_pAnim->Play(title);
    }
    // Of the ET_StartupDone replies, Handle records only those from the list and the entry field.
    // These, together with the first ET_AnimateWaiting from the animation, complete the start.
    PostTo(m_pList, ET_Startup);
    PostTo(m_pEdit, ET_Startup);
    PostTo(m_pScroll, ET_Startup);
    PostTo(m_pGame, ET_Startup);
    PostTo(m_pDB, ET_Startup);
    PostTo(m_pEdit, ET_Enable);
    PostTo(m_pEdit, ET_KeySetFocus);
    if (m_pTracking)
        PostTo(m_pTracking, ET_Startup);
}

// m_started makes the parent receive ET_StartupDone at most once per start, however many late
// reports arrive.
void ChatBoxUI::CheckStartupDone()
{
    if (m_started || !m_listStarted || !m_editStarted || !m_introDone)
        return;
    m_started = true;
    if (m_pParent)
        PostTo(m_pParent, ET_StartupDone);
    xTrace("ChatBoxUI: Startup");
}

// Calls while inactive or already stopping are ignored. Clearing the start flags here also keeps
// CheckStartupDone from reporting during the stop.
void ChatBoxUI::Shutdown()
{
    if (!IsActive() || m_stopping)
        return;
    m_stopping = true;
    m_listStarted = m_editStarted = m_introDone = m_started = false;
    m_listStopped = m_editStopped = false;
    PostTo(m_pEdit, ET_Shutdown);
    PostTo(m_pList, ET_Shutdown);
    PostTo(m_pScroll, ET_Shutdown);
    PostTo(m_pGame, ET_Shutdown);
    PostTo(m_pDB, ET_Shutdown);
    if (m_pTracking)
        PostTo(m_pTracking, ET_Shutdown);
}

// Only the list and the entry field are waited for. SetActive(0) comes last, and from then on a
// new Startup is accepted.
void ChatBoxUI::CheckShutdownDone()
{
    if (!m_stopping || !m_listStopped || !m_editStopped)
        return;
    m_stopping = false;
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    if (m_pAnim)
        for (int16_t c = 0; c < 2; ++c)
            if (m_pAnim->IsChannelActive(c))
                m_pAnim->StopScene(c);
    SetActive(0);
    xTrace("ChatBoxUI: Shutdown");
}

std::string ChatBoxUI::DisplayName(const std::string& nickname)
{
    // GetPlayerName's result is copied into the returned string. OnMessage treats the results "-No
    // Player-" and "-Not Found-" as an unknown sender.
    char buffer[64] = "";
    return PlayerDBService::GetPlayerName(nickname.c_str(), buffer, sizeof buffer);
}

bool ChatBoxUI::IsIgnored(const std::string& nickname) const
{
    // Entries emptied by Ignore are skipped, so an empty nickname never counts as ignored.
    for (const std::string& entry : m_ignore)
        if (!entry.empty() && entry == nickname)
            return true;
    return false;
}

void ChatBoxUI::AddLine(const Colour& colour, const std::string& line)
{
    // A tab would start a second column of the one-column list.
    std::string shown = line.substr(0, cMaxLine);
    for (char& c : shown)
        if (c == '\t')
            c = ' ';
    if (m_pList)
        m_pList->AddLine(colour.r, colour.g, colour.b, shown.c_str());
    WriteLog(shown);
}

void ChatBoxUI::Feedback(const std::string& text) { AddLine(cZireZir, Format("<Zirezir>: %s", text)); }

// The parameters are laid out as: 0 = 1 for private, 1 = target, 2 = sender nickname, 3 = text.
// Ignored senders and any text starting with "/me" are dropped in every direction.
void ChatBoxUI::OnMessage(const Event& event)
{
    const bool outbound = event.GetType() == ET_ChatMessageOut;
    const bool priv = event.GetNumber(0) == 1;
    const std::string target = event.GetText(1);
    const std::string sender = event.GetText(2);
    const std::string text = event.GetText(3);
    if (IsIgnored(sender) || StartsWithNoCase(text, "/me"))
        return;
    // An outbound line is shown under the sender's display name before anything else is checked,
    // which is how the player's own typed lines appear.
    if (outbound)
    {
        if (priv)
            AddLine(cPrivate,
                    Format("<%s>: PRIVATE MSG TO %s: %s", DisplayName(sender), DisplayName(target), text));
        else
            AddLine(cPublic, Format("<%s>: %s", DisplayName(sender), text));
        return;
    }
    if (sender == QuorGameService::GetBotNickname())
    {
        AddLine(cZireZir, Format("<Zirezir>: %s", text));
        return;
    }
    const std::string name = DisplayName(sender);
    if (name == "-No Player-" || name == "-Not Found-")
    {
        // Room traffic, not a program fault: a trace line, never the modal box.
        xTrace("ChatBoxUI: Dropped a line from an unknown sender.");
        return;
    }
    // The marker counts only on public lines and only at the very start. For example,
    // "<<-action->>waves" from Ann becomes "** Ann waves".
    const bool action = !priv && text.rfind(cActionMarker, 0) == 0;
    // The player's own non-action inbound lines are skipped because SendLine and PrivateMessage
    // already showed them as outbound. Own actions still pass, because Action shows them as
    // inbound.
    if (!action && sender == QuorGameService::GetNickname())
        return;
    if (action)
        AddLine(cAction, Format("** %s %s", name, text.substr(std::strlen(cActionMarker))));
    else
        AddLine(priv ? cPrivate : cPublic, Format("<%s>: %s", name, text));
}

// The sender is always the player's own nickname, and nothing is shown locally.
void ChatBoxUI::SendOut(int32_t priv, const std::string& target, const std::string& text)
{
    Event out(ET_ChatMessageOut);
    out.SetParam(0, priv);
    out.SetParam(1, target.c_str());
    out.SetParam(2, QuorGameService::GetNickname());
    out.SetParam(3, text.c_str());
    if (m_pGame)
        SendTo(m_pGame, out);
}

void ChatBoxUI::SendLine()
{
    char buffer[ChatBoxEditControl::cMaxLine + 1];
    if (!m_pEdit || m_pEdit->GetText(buffer, sizeof buffer) <= 0)
        return;
    // Sending jumps the list to its newest line so the player sees the line appear.
    if (m_pList)
        m_pList->ScrollDown(ListControl::csToTheEnd);
    Event out(ET_ChatMessageOut);
    out.SetParam(0, int32_t{0});
    out.SetParam(1, "ip0");
    out.SetParam(2, QuorGameService::GetNickname());
    out.SetParam(3, buffer);
    m_pEdit->SetText(nullptr);
    // The line is shown through the outbound branch of OnMessage before it goes to the game
    // service.
    OnMessage(out);
    if (m_pGame)
        SendTo(m_pGame, out);
    // m_returnFocus is set when focus was pulled back to a field holding text. Once that text is
    // sent, focus is handed on, and m_suppressLostFocus keeps the lost-focus handler from pulling
    // it back again.
    if (m_returnFocus)
    {
        m_returnFocus = false;
        m_suppressLostFocus = true;
        SendTo(m_pEdit, ET_KeyChangeFocus);
    }
}

void ChatBoxUI::OnKey(const Event& event)
{
    int16_t key = 0;
    event.GetParam(0, key);
    // A page moves one line less than the view, so one line stays on screen: 12 visible lines page
    // by 11.
    const int page = m_visibleLines - 1;
    switch (key)
    {
    case cKeyEnter:
        SendLine();
        break;
    // Tab gives focus away deliberately, so the next ET_KeyLostFocus must not reclaim it.
    case cKeyTab:
        m_returnFocus = false;
        m_suppressLostFocus = true;
        SendTo(m_pEdit, ET_KeyChangeFocus);
        break;
    case cKeyUp:
        m_pList->ScrollUp(1);
        break;
    case cKeyDown:
        m_pList->ScrollDown(1);
        break;
    case cKeyPageUp:
        m_pList->ScrollUp(page);
        break;
    case cKeyPageDown:
        m_pList->ScrollDown(page);
        break;
    default:
        break;
    }
}

// The player is found by display name but stored by nickname. Naming an ignored player again
// clears that entry, which turns the ignore off.
void ChatBoxUI::Ignore(const std::string& name)
{
    const PlayerRecord* p = PlayerDBService::FindPlayerByName(name.c_str());
    if (!p)
    {
        Feedback(Format("Player %s not found.", name));
        return;
    }
    for (std::string& entry : m_ignore)
        if (entry == p->nickname)
        {
            entry.clear();
            Feedback(Format("%s messages from %s.", "Showing", name));
            return;
        }
    bool placed = false;
    // A new nickname takes the last empty slot, searching from the back, and is appended only if
    // there is none. For example, {"a", "", "b", ""} fills index 3.
    for (auto it = m_ignore.rbegin(); it != m_ignore.rend() && !placed; ++it)
        if (it->empty())
        {
            *it = p->nickname;
            placed = true;
        }
    if (!placed)
        m_ignore.push_back(p->nickname);
    Feedback(Format("%s messages from %s.", "Ignoring", name));
}

// An open log returns true at once. On failure a partly opened handle is closed and m_log stays
// closed.
bool ChatBoxUI::OpenLog()
{
    if (m_log != cFileClosed)
        return true;
    xFileHandle file = cFileClosed;
    const int16_t code = xProtected([&file] {
        file = xFileOpen(cLogName, eFileModeWrite);
        xFileSeek(file, 0, eSeekEnd);
        xDateTime now{};
        xGetLocalDateTime(now);
        char banner[80];
        // The fields are printed without padding, so minute 5 appears as "5".
        std::snprintf(banner, sizeof banner, "========== %d/%d/%d  %d:%d ==========", now.month, now.day,
                      now.year, now.hour, now.minute);
        xFileWriteLine(file, banner);
    });
    if (code != 0)
    {
        xTrace("ERROR: ChatBoxUI: the chat log %s could not be opened (code %d).", cLogName, code);
        if (file != cFileClosed)
            xFileClose(file);
        return false;
    }
    m_log = file;
    return true;
}

void ChatBoxUI::CloseLog()
{
    if (m_log != cFileClosed)
        xFileClose(m_log);
    m_log = cFileClosed;
}

void ChatBoxUI::WriteLog(const std::string& line)
{
    if (m_log == cFileClosed)
        return;
    const int16_t code = xProtected([&] { xFileWriteLine(m_log, line.c_str()); });
    // After a failed write the log is closed, so later lines are not tried against the same file.
    if (code != 0)
    {
        xTrace("ERROR: ChatBoxUI: writing the chat log failed (code %d); logging is off.", code);
        CloseLog();
    }
}

void ChatBoxUI::Log(int32_t requested)
{
    // A negative request toggles, 0 turns the log off, and any other value turns it on.
    const bool on = requested < 0 ? !IsLogOpen() : requested != 0;
    if (on && !IsLogOpen())
        OpenLog();
    else if (!on && IsLogOpen())
        CloseLog();
    // The message follows the state actually reached, so a failed open reports "off". Turning on
    // writes this confirmation into the new log; turning off closes the log first, so the "off"
    // line is not written there.
    Feedback(IsLogOpen() ? "Messages are now being logged to QUORLOG.TXT" : "Message logging is now off.");
}

void ChatBoxUI::Save(int32_t thenLog)
{
    // Save refuses while logging is on. Otherwise it opens the log, which stays open after the
    // history is written.
    if (IsLogOpen())
    {
        Feedback("Message history is already being logged to QUORLOG.TXT.");
        return;
    }
    if (!OpenLog())
    {
        Feedback("Message logging is now off.");
        return;
    }
    Feedback("Saving message history to QUORLOG.TXT.");
    // The feedback line above went into the log already; the history follows whole.
    const int16_t code = xProtected([this] {
        if (m_pList)
            m_pList->SaveHistory(m_log);
    });
    if (code != 0)
        xTrace("ERROR: ChatBoxUI: saving the chat history failed (code %d).", code);
    // The log is already open here, so Log(1) only adds its "now being logged" line.
    if (thenLog == 1)
        Log(1);
}

void ChatBoxUI::PrivateMessage(const std::string& name, const std::string& text)
{
    // The recipient is looked up by display name, and the message is addressed with the stored
    // nickname.
    const PlayerRecord* p = PlayerDBService::FindPlayerByName(name.c_str());
    if (!p)
    {
        Feedback(Format("Player %s not found.", name));
        return;
    }
    Event out(ET_ChatMessageOut);
    out.SetParam(0, int32_t{1});
    out.SetParam(1, p->nickname.c_str());
    out.SetParam(2, QuorGameService::GetNickname());
    out.SetParam(3, text.c_str());
    if (m_pGame)
        SendTo(m_pGame, out);
    // The player's own copy is shown through the outbound private branch of OnMessage.
    OnMessage(out);
}

void ChatBoxUI::Action(const std::string& text)
{
    // The marker is prepended, and the local copy is shaped as an inbound public line from the
    // player, so OnMessage formats it through the action branch.
    const std::string marked = std::string(cActionMarker) + text;
    Event shown(ET_ChatMessageIn);
    shown.SetParam(0, int32_t{0});
    shown.SetParam(1, "ip0");
    shown.SetParam(2, QuorGameService::GetNickname());
    shown.SetParam(3, marked.c_str());
    OnMessage(shown);
    SendOut(0, "ip0", marked);
}

void ChatBoxUI::Statistics(const std::string& which)
{
    // An argument starting with "pr" in any case selects the other report; any other argument,
    // including an empty one, selects the current one.
    const bool current = !StartsWithNoCase(which, "pr");
    UIManager* pUI = dynamic_cast<UIManager*>(m_pParent);
    const EventHandler* pFaceoff = pUI ? pUI->GetScreen(eScreenFaceoffVoting) : nullptr;
    // The current report is refused while the face-off voting screen is active.
    if (current && pFaceoff && pFaceoff->IsActive())
    {
        Feedback("Can't display current statistics during the face off round.");
        return;
    }
    std::vector<std::string> lines;
    if (m_pStats)
        m_pStats->GetReport(lines, current);
    for (const std::string& line : lines)
    {
        std::string shown = line.substr(0, cMaxLine);
        if (m_pList)
            m_pList->AddLine(int16_t{2}, shown.c_str());
        WriteLog(shown);
    }
}

// The whole typed line, which ChatCommand leaves as the argument for unknown commands, goes
// privately to the bot.
void ChatBoxUI::Unknown(const std::string& line) { SendOut(1, QuorGameService::GetBotNickname(), line); }

void ChatBoxUI::OnCommand(const Event& event)
{
    // The command comes back from the event parameters that ChatCommand::ToEvent wrote.
    const ChatCommand command = ChatCommand::FromEvent(event);
    switch (command.kind)
    {
    case ChatCommand::eIgnore:
        Ignore(command.argument);
        break;
    case ChatCommand::eLog:
        Log(command.number);
        break;
    case ChatCommand::eSave:
        Save(command.number);
        break;
    case ChatCommand::eMsg:
        PrivateMessage(command.argument, command.message);
        break;
    case ChatCommand::eMe:
        Action(command.argument);
        break;
    case ChatCommand::eStat:
        Statistics(command.argument);
        break;
    case ChatCommand::eUnknown:
        Unknown(command.argument);
        break;
    default: // votes and category choices belong to the round screens
        break;
    }
}

int16_t ChatBoxUI::Handle(Event& event)
{
    // Completion reports from the children are told apart by comparing the event source with the
    // stored child pointers.
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_Shutdown:
        Shutdown();
        return 0;
    case ET_StartupDone:
        if (pSource == m_pList)
            m_listStarted = true;
        else if (pSource == m_pEdit)
            m_editStarted = true;
        CheckStartupDone();
        return 0;
    case ET_ShutdownDone:
        if (pSource == m_pList)
            m_listStopped = true;
        else if (pSource == m_pEdit)
            m_editStopped = true;
        CheckShutdownDone();
        return 0;
    case ET_AnimateWaiting:
        // Only the first animation wait of an active, non-stopping panel counts as the end of the
        // intro.
        if (pSource == m_pAnim && !m_introDone && IsActive() && !m_stopping)
        {
            m_introDone = true;
            CheckStartupDone();
        }
        return 0;
    case ET_ChatMessageIn:
    case ET_ChatMessageLocal:
    case ET_ChatMessageOut:
        OnMessage(event);
        return 0;
    case ET_ChatCommand:
        OnCommand(event);
        return 0;
    case ET_Key:
        OnKey(event);
        return 0;
    case ET_KeySetFocus:
        if (m_pEdit)
            SendTo(m_pEdit, ET_KeySetFocus);
        return 0;
    case ET_KeyGotFocus:
        xTrace("ChatBoxUI: Got keyboard focus.");
        return 0;
    case ET_KeyLostFocus:
        xTrace("ChatBoxUI: Lost keyboard focus.");
        // A suppressed loss clears the flag once. Otherwise focus is taken back only when the
        // field holds text, and m_returnFocus lets SendLine hand it on after that text is sent.
        if (m_suppressLostFocus)
            m_suppressLostFocus = false;
        else if (m_pEdit && m_pEdit->GetLength() > 0)
        {
            SendTo(m_pEdit, ET_KeySetFocus);
            m_returnFocus = true;
        }
        return 0;
    case ET_ScrollLineUp:
        m_pList->ScrollUp(1);
        return 0;
    case ET_ScrollLineDown:
        m_pList->ScrollDown(1);
        return 0;
    case ET_ScrollPageUp:
        m_pList->ScrollUp(m_visibleLines - 1);
        return 0;
    case ET_ScrollPageDown:
        m_pList->ScrollDown(m_visibleLines - 1);
        return 0;
    case ET_ScrollTrack:
        // Parameter 0 is the new top row.
        m_pList->SetTopRow(event.GetNumber(0));
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
