// Offline driver of a game room session.
#include "RoomSessionDriver.h"
#include "GameClient/Game/GameRoomInfo.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/IRC/IRCClient.h"
#include "XPlat/X/xExcept.h"

int SessionRoot::Count(uint32_t type) const
{
    int n = 0;
    for (uint32_t t : types)
        n += t == type;
    return n;
}

RoomSessionDriver::RoomSessionDriver(EventHandler* pParent) : m_pRoot(pParent)
{
    // m_pRoot is first set to pParent and then replaced by its root, so Pass runs HandleEvents
    // over the whole tree from the top.
    m_pRoot = pParent->GetRoot();
    // The provider is installed before the service is made and initialized, because it is a static
    // setting the service reads.
    QuorGameService::SetSessionDataProvider(&m_data);
    m_pMaster = new QuorGameService(pParent, true);
    m_pMaster->Initialize();
    // Requests to the IRC client stay queued: it gets no delivery pass, so no network.
    m_pMaster->RemoveChild(m_pMaster->GetIRCClient());
}

RoomSessionDriver::~RoomSessionDriver()
{
    // Reattaches the client before the master is deleted, restoring the tree Initialize built. The
    // static provider is cleared last because m_data dies with the driver.
    m_pMaster->AddChild(m_pMaster->GetIRCClient());
    delete m_pMaster;
    QuorGameService::SetSessionDataProvider(nullptr);
}

const char* RoomSessionDriver::Nickname() const { return QuorGameService::GetNickname(); }

int16_t RoomSessionDriver::Pass(int passes)
{
    // Each pass is one HandleEvents over the root. xProtected turns a code raised in any pass into
    // the return value, 0 when none was raised.
    return xProtected([&] {
        for (int i = 0; i < passes; ++i)
            m_pRoot->HandleEvents();
    });
}

void RoomSessionDriver::FromIRC(Event& event)
{
    // Setting the detached IRC client as the source makes the session treat the event as that
    // client's answer.
    event.SetSource(m_pMaster->GetIRCClient());
    m_pMaster->Post(event);
}

void RoomSessionDriver::FromIRC(uint32_t type)
{
    Event event(type);
    FromIRC(event);
}

void RoomSessionDriver::Message(const std::string& text, const char* sender, bool isPrivate)
{
    Event event(ET_IRCMessage);
    // Layout: parameter 0 is the sender, 1 is the private or public kind, 2 is the text.
    event.SetParam(0, sender);
    event.SetParam(1, static_cast<uint16_t>(isPrivate ? eIRCPrivateMessage : eIRCPublicMessage));
    event.SetParam(2, text.c_str());
    FromIRC(event);
}

bool RoomSessionDriver::Start()
{
    // Start posts the request, passes so the session queues its IRC request, answers as the IRC
    // client and passes again. It then needs both no raised code and the expected state number.
    // The later steps use the same pattern, expecting 5 after joining and 7 after logon.
    Event start(ET_Startup);
    start.SetSource(m_pRoot);
    m_pMaster->Post(start);
    Pass();
    FromIRC(ET_StartupDone);
    return Pass() == 0 && QuorGameService::GetState() == 3;
}

bool RoomSessionDriver::JoinRoom(uint16_t cleanLanguage)
{
    // Each step first runs the ones before it, so one call takes a fresh driver all the way to its
    // state.
    if (!Start())
        return false;
    // The room is packed as GameRoomInfo::cSize bytes into data parameter 0. cleanLanguage is
    // passed through to the room's settings.
    GameRoomInfo room;
    room.SetText(GameRoomInfo::cServerName, "irc.quor.test");
    room.SetUShort(GameRoomInfo::cServerPort, 6667);
    room.SetText(GameRoomInfo::cRoomName, "Offline Room");
    room.SetText(GameRoomInfo::cChannelName, "offline");
    room.SetText(GameRoomInfo::cBotNickname, cBot);
    room.SetUShort(GameRoomInfo::cCleanLanguage, cleanLanguage);
    Event logon(ET_LogOntoGameRoom);
    logon.SetParam(0, room.Bytes(), static_cast<uint16_t>(GameRoomInfo::cSize));
    m_pMaster->Post(logon);
    Pass();
    FromIRC(ET_IRCJoinChannelDone);
    return Pass() == 0 && QuorGameService::GetState() == 5;
}

bool RoomSessionDriver::LogOn()
{
    if (!JoinRoom())
        return false;
    // The bot's two logon messages are a pass apart, so the session handles the first before the
    // second arrives.
    Message("logon_now 1234 hello");
    Pass();
    Message("logon_accepted 1.0 welcome");
    return Pass() == 0 && QuorGameService::GetState() == 7;
}

bool RoomSessionDriver::Play(const char* stateName)
{
    if (!LogOn())
        return false;
    m_pMaster->Post(Event(ET_StartPlaying));
    Pass();
    // stateName fills the first field of the current_state line. Success is read from the session
    // state's playing flag, not from a state number.
    Message(std::string("current_state ") + stateName + " 1 30000 Topic 0 500");
    return Pass() == 0 && QuorGameService::GetSessionState().playing;
}

std::vector<std::string> RoomSessionDriver::TakeSentLines()
{
    return ::TakeSentLines(m_pMaster->GetIRCClient());
}

std::vector<std::string> TakeSentLines(IRCClient* pIRC)
{
    std::vector<std::string> lines;
    Event event;
    // Dequeue drains the client's whole queue. Events other than the two send types are dropped,
    // and a later call returns only what was queued since. A null client gives an empty list.
    while (pIRC && pIRC->Dequeue(&event))
    {
        std::string target, text;
        if (event.GetType() == ET_IRCSendPrivateMessage)
        {
            event.GetParam(0, target);
            event.GetParam(1, text);
            lines.push_back(target + ": " + text);
        }
        else if (event.GetType() == ET_IRCSendPublicMessage)
        {
            event.GetParam(0, text);
            lines.push_back("#: " + text);
        }
    }
    return lines;
}
