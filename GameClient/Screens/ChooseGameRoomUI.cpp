// The game room chooser: its three pages, the room list from the list ZireZir, the friend search, the
// inactivity choice and the two-sided close (list channel left, closing scene done).
#include "GameClient/Screens/ChooseGameRoomUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/DispatchInfo.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Config/ConfigFile.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "GameClient/UI/EditControl.h"
#include "GameClient/UI/ListControl.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xRand.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// The room the chooser settled on, shared across openings. Startup clears it, Back from the find
// page clears it, a found friend's room fills it, and FinishIfDone posts its bytes to the parent.
GameRoomInfo ChooseGameRoomUI::sm_chosen;
// Static, so the welcome phrase plays at the first opening only, not at each Startup.
bool ChooseGameRoomUI::sm_welcomePlayed = false;

namespace
{
// Every phrase the chooser can speak, registered once in Init.
constexpr int32_t cPhrases[] = {1216, 1217, 1221, 1223, 1224, 1225, 1243, 1244, 1245, 1246, 1247, 1248};
constexpr int32_t cWelcomePhrase = 1224;
// Indexed by option, in the order the option captions show: Keep It Clean, Adult Language, Choose
// a Room for Me, Let Me Choose a Room, Find My Friends. cOptionScene and cOptionCaption use the
// same order.
constexpr int32_t cOptionPhrase[] = {1221, 1216, 1223, 1217, 1243};
constexpr int16_t cOptionScene[] = {27, 29, 37, 39, 41};
constexpr int cOptionCaption[] = {35, 36, 38, 39, 40};

// Text slots of the chooser art.
constexpr int cSlotFriendName = 108;
constexpr int cSlotFriendRoom = 109; // 109-113
constexpr int cSlotMessage = 114;
// Slots 47 to 106 are 60 text cells, that is 15 rows of 4 columns.
constexpr int cSlotListFirst = 47, cSlotListLast = 106;
constexpr int16_t cListRows = 15, cListColumns = 4;
// How far the list can scroll past its 15 visible rows, given the most rows RoomList keeps.
constexpr int16_t cListScrollBack = RoomList::cMaxRows - cListRows;

// Scenes and channels.
constexpr int16_t cSceneBoard = 1, cSceneFrame = 25, cSceneOptions = 35, cSceneLoading = 45;
constexpr int16_t cSceneList = 78, cSceneListArea = 80, cSceneFriend = 92, cSceneMessage = 94;
constexpr int16_t cSceneClosing = 100, cSceneEdit = 88, cSceneCaret = 12;
constexpr int16_t cChanBoard = 0, cChanFrame = 1, cChanOptions = 2, cChanFriend = 3, cChanMessage = 4;
constexpr int16_t cChanList = 5, cChanClosing = 7, cChanLoading = 8;
// Channels 0 to 8. Every loop that stops all scenes runs over this count.
constexpr int16_t cNumChannels = 9;

// Key codes.
constexpr int16_t cKeyTab = 9, cKeyEnter = 13, cKeyUp = 16, cKeyDown = 17, cKeyPageUp = 20, cKeyPageDown = 21,
                  cKeyHome = 24, cKeyEnd = 25;

// Sound channels.
constexpr int16_t cMusic = 0, cEffects1 = 1, cVoice = 2, cEffects3 = 3;

// The random source handed to RoomList::Pick. PickBest reseeds the generator just before each use.
int32_t RandomDraw() { return static_cast<int32_t>(xRand(0x7fff)); }

void SetMute(int16_t channel, bool mute)
{
    // Does nothing when no master sound service exists.
    if (SoundService* pSound = SoundService::GetMasterInstance())
        pSound->SetChannelMute(channel, mute ? 1 : 0);
}
} // namespace

ChooseGameRoomUI::ChooseGameRoomUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ChooseGameRoomUI");
    // Building is left to Init. Until Init runs, m_pAnim is null and SetSlot and Play do nothing.
    SetActive(0);
}

ChooseGameRoomUI::~ChooseGameRoomUI()
{
    // Controls first: they find their styles while they go.
    for (ButtonControl*& p : m_pOptions)
        delete p;
    for (ButtonControl* p : {m_pBack, m_pContinue, m_pFind, m_pFindFriends, m_pGoTo, m_pChooseRoom})
        delete p;
    delete m_pEdit;
    delete m_pList;
    // Styles are deleted after every control that used them.
    for (ButtonStyle*& p : m_pStyles)
        delete p;
    delete m_pVoice;
    delete m_pAnim;
    delete m_pStandBy;
    delete m_pInactivity;
    delete m_pKeys;
    delete m_pListService;
}

void ChooseGameRoomUI::Init(int16_t depth)
{
    // A non-null m_pAnim marks a finished Init, so a second call only traces.
    if (m_pAnim)
    {
        xTrace("ERROR: ChooseGameRoomUI::Init() called twice.");
        return;
    }
    m_depth = depth;
    m_pListService = xNew QuorGameService(this, false);
    m_pKeys = xNew KeyboardService(this, false);
    m_pInactivity = xNew TimerEventHandler(this);
    m_pStandBy = xNew TimerEventHandler(this);
    m_pAnim = xNew AnimateService(this, 0);
    // No art is given here; Startup loads cArt each time the chooser opens.
    m_pAnim->Startup(-1, cScreenRect, false);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    for (int32_t phrase : cPhrases)
        m_pVoice->AddPhrase(phrase, static_cast<int16_t>(phrase));

    // Buttons sit 99 above the base depth, while the name field and room list sit 5 above it.
    const int16_t buttonDepth = static_cast<int16_t>(depth + 99);
    auto makeButton = [&](const char* style, int16_t scene, int16_t kind, const char* label) {
        ButtonControl* p = xNew ButtonControl(this);
        p->Init(style, cArt, scene, kind, buttonDepth);
        p->SetLabel(label);
        return p;
    };
    const char* styles[] = {"ChooseGameRadioButton", "ChooseGamePushButtonSmall", "ChooseGamePushButtonBig"};
    for (int i = 0; i < 3; ++i)
    {
        m_pStyles[i] = xNew ButtonStyle(styles[i]);
        m_pStyles[i]->Startup();
    }
    for (int i = 0; i < eNumOptions; ++i)
    {
        m_pOptions[i] = makeButton(styles[0], cOptionScene[i], ButtonControl::eSticky, "");
        // Each option button carries its option index.
        m_pOptions[i]->SetNumbers(i, -1);
    }
    m_pBack = makeButton(styles[1], 13, ButtonControl::ePush, "\xAB Back");
    m_pContinue = makeButton(styles[1], 15, ButtonControl::ePush, "Continue \xBB");
    m_pFind = makeButton(styles[1], 90, ButtonControl::ePush, "Find");
    m_pFindFriends = makeButton(styles[2], 84, ButtonControl::ePush, "Find My Friends...");
    // The label is filled in by OnPlayerFound once a friend's joinable room is known.
    m_pGoTo = makeButton(styles[2], 96, ButtonControl::ePush, "");
    m_pChooseRoom = makeButton(styles[2], 98, ButtonControl::ePush, "Choose a Room...");
    m_pEdit = xNew EditControl(this);
    m_pEdit->Init(cSlotFriendName, cArt, cSceneEdit, cSceneEdit, cSceneEdit, cSceneCaret,
                  static_cast<int16_t>(depth + 5), EditControl::eCaretBlink);
    m_pList = xNew ListControl(this);
    m_pList->Init(cSlotListFirst, cSlotListLast, cArt, cSceneListArea, cListRows, cListScrollBack,
                  cListColumns, static_cast<int16_t>(depth + 5));

    // Fixed captions, written into their slots once; slots 31 to 33 share one text.
    static const struct
    {
        int slot;
        const char* text;
    } captions[] = {
        {31, "Gameplay Options"},
        {32, "Gameplay Options"},
        {33, "Gameplay Options"},
        {34, "Kind of Game"},
        {37, "Game Room Options"},
        {115, "Loading game rooms..."},
        {35, "Keep It Clean"},
        {36, "Adult Language"},
        {38, "Choose a Room for Me"},
        {39, "Let Me Choose a Room"},
        {40, "Find My Friends"},
        {107, "Find My Friend:"},
        {41, "Parental Discretion Advised"},
        {42, "Room Name"},
        {43, "Number of Players"},
        {44, "Current High Score"},
        {45, "Mode"},
        {46, "Language Filter"},
    };
    for (const auto& c : captions)
        SetSlot(c.slot, c.text);
}

void ChooseGameRoomUI::SetSlot(int slot, const char* text)
{
    if (m_pAnim)
        m_pAnim->SetText(slot, text);
}

// The third argument is ignored: every scene plays with flags 1 at the chooser's base depth.
void ChooseGameRoomUI::Play(int16_t channel, int16_t scene, bool)
{
    if (!m_pAnim)
        return;
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = 1;
    r.depth = m_depth;
    m_pAnim->Play(r);
}

void ChooseGameRoomUI::PlayPhraseOnce(int32_t phrase)
{
    // Each phrase plays at most once per opening, because Startup clears m_played. A new phrase
    // cuts off whatever the host is saying.
    if (!m_pVoice || std::find(m_played.begin(), m_played.end(), phrase) != m_played.end())
        return;
    m_played.push_back(phrase);
    m_pVoice->StopVoice();
    m_pVoice->PlayPhrase(phrase);
}

void ChooseGameRoomUI::StartButton(ButtonControl* pButton)
{
    // Events go only when the state differs, so repeated calls send one startup or shutdown.
    if (pButton && !pButton->IsActive())
        SendTo(pButton, ET_Startup);
}

void ChooseGameRoomUI::StopButton(ButtonControl* pButton)
{
    if (pButton && pButton->IsActive())
        SendTo(pButton, ET_Shutdown);
}

void ChooseGameRoomUI::RestartInactivity()
{
    // Clearing before setting restarts the countdown from the full m_inactivityMs rather than
    // adding a second timer.
    m_pInactivity->ClearTimer(0);
    m_pInactivity->SetTimer(0, m_inactivityMs, 0);
}

void ChooseGameRoomUI::StopInactivity() { m_pInactivity->ClearTimer(0); }

void ChooseGameRoomUI::ShowContinue()
{
    // Continue never appears on the find page. Showing it starts the inactivity countdown that
    // ends in OnInactivity choosing a room.
    if (m_continueShown || m_page == ePageFind)
        return;
    StartButton(m_pContinue);
    m_continueShown = true;
    RestartInactivity();
}

void ChooseGameRoomUI::HideContinue()
{
    if (!m_continueShown)
        return;
    StopButton(m_pContinue);
    m_continueShown = false;
}

void ChooseGameRoomUI::ApplySavedSound()
{
    // Saved settings with their defaults: volume level 3, and the other three switched on (1). One
    // sound-effects switch mutes both effect channels, 1 and 3.
    ControlPanelUI::ApplyVolumeLevel(ReadUserNumber("Volume", 3));
    SetMute(cVoice, ReadUserNumber("HostVoice", 1) == 0);
    SetMute(cMusic, ReadUserNumber("BackgroundMusic", 1) == 0);
    const bool effectsOff = ReadUserNumber("SoundEffects", 1) == 0;
    SetMute(cEffects3, effectsOff);
    SetMute(cEffects1, effectsOff);
}

void ChooseGameRoomUI::Startup(const Event& event)
{
    // m_up stays false here. It becomes true only when the board scene reports waiting and the
    // options page opens, which is also when the parent gets ET_StartupDone.
    if (m_up)
        return;
    ApplySavedSound();
    xTrace("ChooseGameRoomUI: Startup.");
    SetActive(1);
    m_pDispatch = GetDispatchInfoParam(event, 0);
    sm_chosen = GameRoomInfo();
    // The list service's ET_StartupDone leads to LogOntoList.
    PostTo(m_pListService, ET_Startup);
    m_up = false;
    m_listHidden = true;
    SendTo(m_pKeys, ET_KeyFlushBuffer);
    SendTo(m_pKeys, ET_KeySetFocus);
    // Every per-opening flag is reset, so a reopened chooser starts with no list, no logon and no
    // choice.
    m_listStarted = m_listComplete = m_loggedOn = m_loggedOff = m_closed = false;
    m_choosing = m_byClick = m_returning = m_searching = m_goToUp = m_standingBy = m_closingDone = false;
    m_played.clear();
    m_rooms.Clear();
    m_rooms.BeginList();
    m_itemsTraced = false;
    // The first opening finds no art loaded; a later one finds the stand-by's.
    if (m_pAnim->IsArtLoaded())
        m_pAnim->Unload();
    m_pAnim->Load(cArt);
    Play(cChanBoard, cSceneBoard);
    if (SoundService* pSound = SoundService::GetMasterInstance())
    {
        // The host's voice plays at two and a half times its saved volume while the chooser is
        // open. Shutdown puts the saved value back.
        m_savedVoiceVolume = pSound->GetChannelVolume(cVoice);
        pSound->SetChannelVolume(cVoice, m_savedVoiceVolume * 2.5);
    }
    if (!sm_welcomePlayed)
    {
        sm_welcomePlayed = true;
        PlayPhraseOnce(cWelcomePhrase);
    }
    // No countdown runs until Continue appears.
    StopInactivity();
}

void ChooseGameRoomUI::LogOntoList()
{
    // Only the first dispatched list server is used.
    if (!m_pDispatch || m_pDispatch->m_gameListServerCount < 1)
    {
        xReportHere("ERROR: No game list servers dispatched.");
        return;
    }
    const DispatchGameListServer& s = m_pDispatch->m_gameListServers[0];
    GameRoomInfo room;
    room.SetText(GameRoomInfo::cServerName, s.m_serverName.c_str());
    room.SetUShort(GameRoomInfo::cServerPort, s.m_port);
    room.SetText(GameRoomInfo::cServerPassword, s.m_serverPassword.c_str());
    room.SetText(GameRoomInfo::cChannelName, s.m_channelName.c_str());
    room.SetText(GameRoomInfo::cChannelPassword, s.m_channelPassword.c_str());
    room.SetText(GameRoomInfo::cBotNickname, s.m_botNickname.c_str());
    // The record is checked before any logon is sent; a faulty one stops here with an error
    // report.
    if (const char* fault = RoomList::RecordFault(room))
    {
        xTrace("ERROR: ChooseGameRoomUI: The game list server's %s cannot be used.", fault);
        xReportHere("ERROR: No game list servers dispatched.");
        return;
    }
    Event logon(ET_LogOntoGameRoom);
    logon.SetParam(0, room.Bytes(), static_cast<uint16_t>(GameRoomInfo::cSize));
    PostTo(m_pListService, logon);
}

bool ChooseGameRoomUI::FromList(const Event& event) const { return event.GetSource() == m_pListService; }

void ChooseGameRoomUI::OnListItem(const Event& event)
{
    // The room must come as data of exactly one block. A faulty block is still offered to the room
    // list, and the rows are refreshed only when Add accepts it.
    if (event.GetParamType(2) != ePTData || event.GetParamLength(2) != GameRoomInfo::cBlockSize)
    {
        xTrace("Attention: ChooseGameRoomUI: A room list item without its room.");
        return;
    }
    RoomList::Block block{};
    event.GetParam(2, block.data(), static_cast<int>(block.size()));
    if (const char* fault = RoomList::BlockFault(block.data()))
        xTrace("Attention: ChooseGameRoomUI: Room \"%s\" cannot be joined (%s).",
               GameRoomInfo::GetText(block.data(), block.size(), GameRoomInfo::cRoomName), fault);
    if (m_rooms.Add(block.data()))
        Refresh(false);
}

void ChooseGameRoomUI::OnListEnd()
{
    // Once a room is being chosen, a late list end changes nothing.
    if (m_choosing)
        return;
    m_listComplete = true;
    m_rooms.Sort();
    Refresh(false);
    // The loading scene is stopped only when the list's start was seen as well.
    if (m_listStarted && m_listComplete)
        m_pAnim->StopScene(cChanLoading);
    // A room that the non-strict pick accepts is enough to offer Continue.
    if (PickBest(false) >= 0)
    {
        if (!m_continueShown && m_page != ePageFind)
            ShowContinue();
        PostTo(this, ET_ListSelectionChanged);
    }
}

int ChooseGameRoomUI::PickBest(bool strict)
{
    // Reseeding from the tick count makes each pick draw afresh. A negative result means no room
    // qualifies.
    xRandSeed(xTickCount());
    return m_rooms.Pick(m_kind, strict, RandomDraw);
}

int ChooseGameRoomUI::SelectedRoom() const
{
    // Turns the selected list row into an index into the kept rooms. It returns -1 when nothing is
    // selected or the row lies past the row map.
    const int row = m_pList->GetSelection();
    if (row < 0 || static_cast<size_t>(row) >= m_rowMap.size())
        return -1;
    return static_cast<int>(m_rowMap[static_cast<size_t>(row)]);
}

void ChooseGameRoomUI::Refresh(bool reset)
{
    // Nothing is drawn while the list page is not shown. EnterPage shows the list before it
    // refreshes.
    if (m_listHidden)
        return;
    int top = m_pList->GetTopRow();
    // A refresh in place keeps the selected room by the name its row shows (the kept rooms may have been
    // sorted since the rows were made, so the row map is stale here).
    std::string selectedName;
    if (const int row = m_pList->GetSelection(); row >= 0 && row < m_pList->GetLineCount() && !reset)
        selectedName = m_pList->GetCell(row, 0);
    m_pList->Clear();
    m_rowMap.clear();
    int keep = -1;
    for (const RoomList::Row& row : m_rooms.Rows(m_kind))
    {
        m_pList->AddRow({row.name, row.players, row.highScore, row.status});
        const int index = m_pList->GetLineCount() - 1;
        m_pList->SetRowEnabled(index, row.enabled);
        m_rowMap.push_back(row.room);
        // A row is reselected only if it still bears the same name and is enabled.
        if (!selectedName.empty() && row.name == selectedName && row.enabled)
            keep = index;
    }
    // A reset, as after a change of language kind, starts from the top with the first row
    // selected.
    if (reset)
    {
        top = 0;
        m_pList->SetSelection(0);
    }
    else if (keep >= 0)
        m_pList->SetSelection(keep);
    m_pList->SetTopRow(top);
    // Continue appears when "let me choose" has rooms to offer, or a strict pick finds one, but
    // never on the find page.
    if (((m_choiceMode == 1 && !m_rooms.Empty()) || PickBest(true) >= 0) && !m_continueShown &&
        m_page != ePageFind)
        ShowContinue();
    // Sent at once, so OnSelectionChanged judges the new rows before anything else runs.
    Event changed(ET_ListSelectionChanged);
    SendTo(this, changed);
}

void ChooseGameRoomUI::GoToPage(int page)
{
    const int from = m_page;
    // Passing both pages to Leave and Enter lets controls shared by two pages stay up across the
    // move. For example, going from options to the list keeps the kind buttons and Continue
    // running.
    if (from == page)
        return;
    if (from != ePageNone)
        LeavePage(from, page);
    m_page = page;
    if (page != ePageNone)
        EnterPage(page, from);
}

void ChooseGameRoomUI::EnterPage(int page, int from)
{
    switch (page)
    {
    case ePageOptions:
        Play(cChanFrame, cSceneFrame);
        Play(cChanOptions, cSceneOptions);
        // A return through Back skips the loading scene. Otherwise the scene plays only while the
        // list is incomplete.
        if (m_returning)
            m_returning = false;
        else if (!m_listComplete)
            Play(cChanLoading, cSceneLoading);
        if (from != ePageList)
            for (int i : {eOptClean, eOptAdult})
                StartButton(m_pOptions[i]);
        SelectOption(m_kind == 0 ? eOptClean : eOptAdult, false);
        for (int i : {eOptChooseForMe, eOptLetMeChoose, eOptFindFriends})
            StartButton(m_pOptions[i]);
        // Choice mode 0, 1 or 2 selects the matching one of the three choice options.
        SelectOption(eOptChooseForMe + m_choiceMode, false);
        if (m_pList->GetLineCount() > 0 && !m_continueShown)
            ShowContinue();
        break;
    case ePageList:
        m_choiceMode = 1;
        Play(cChanFrame, cSceneFrame);
        Play(cChanList, cSceneList);
        PlayPhraseOnce(1225);
        SendTo(m_pList, ET_Startup);
        // The list must be visible before Refresh, which does nothing while it is hidden.
        m_listHidden = false;
        Refresh(false);
        if (from != ePageOptions)
        {
            for (int i : {eOptClean, eOptAdult})
                StartButton(m_pOptions[i]);
            if (m_pList->GetLineCount() > 0)
                ShowContinue();
        }
        SelectOption(m_kind == 0 ? eOptClean : eOptAdult, false);
        if (from != ePageFind)
            StartButton(m_pBack);
        StartButton(m_pFindFriends);
        m_pList->SetSelection(0);
        break;
    case ePageFind: {
        if (from != ePageList)
            StartButton(m_pBack);
        StartButton(m_pFind);
        StartButton(m_pChooseRoom);
        ClearFriendDisplay();
        PostTo(m_pEdit, ET_Startup);
        PostTo(m_pEdit, ET_Enable);
        PostTo(m_pEdit, ET_KeySetFocus);
        // The find page gets the long countdown and starts it at once, since Continue is never
        // shown there.
        m_inactivityMs = cLongInactivityMs;
        RestartInactivity();
        PlayPhraseOnce(1244);
        break;
    }
    default:
        break;
    }
}

void ChooseGameRoomUI::LeavePage(int page, int to)
{
    switch (page)
    {
    case ePageOptions:
        m_pAnim->StopScene(cChanFrame);
        m_pAnim->StopScene(cChanOptions);
        if (to != ePageList)
        {
            for (int i : {eOptClean, eOptAdult})
                StopButton(m_pOptions[i]);
            HideContinue();
        }
        for (int i : {eOptChooseForMe, eOptLetMeChoose, eOptFindFriends})
            StopButton(m_pOptions[i]);
        break;
    case ePageList:
        m_pAnim->StopScene(cChanFrame);
        m_pAnim->StopScene(cChanList);
        m_listHidden = true;
        SendTo(m_pList, ET_Shutdown);
        if (to != ePageOptions)
        {
            for (int i : {eOptClean, eOptAdult})
                StopButton(m_pOptions[i]);
            HideContinue();
        }
        if (to != ePageFind)
            StopButton(m_pBack);
        StopButton(m_pFindFriends);
        break;
    case ePageFind:
        m_pAnim->StopScene(cChanFriend);
        m_pAnim->StopScene(cChanMessage);
        SendTo(m_pEdit, ET_ShutdownQuick);
        // The field's keyboard slave goes inactive with the field, and under an inactive parent it never
        // gets the idle pass that would move the focus on: the chooser takes its keys back.
        SendTo(m_pKeys, ET_KeySetFocus);
        if (to != ePageList)
            StopButton(m_pBack);
        StopButton(m_pFind);
        StopButton(m_pGoTo);
        m_goToUp = false;
        StopButton(m_pChooseRoom);
        m_searching = false;
        break;
    default:
        break;
    }
}

void ChooseGameRoomUI::SelectOption(int option, bool withPhrase)
{
    // Options fall into two radio groups: the language kinds, and the three ways of choosing.
    if (option < 0 || option >= eNumOptions)
        return;
    const bool kindOption = option <= eOptAdult;
    const int first = kindOption ? eOptClean : eOptChooseForMe;
    const int last = kindOption ? eOptAdult : eOptFindFriends;
    if (!m_pOptions[option]->IsSelected())
        m_pOptions[option]->SetSelected(true);
    TextStrip* pText = AnimateService::GetTextStrips();
    // Every other selected option in the group is deselected, and each caption's colour index
    // follows the choice.
    for (int i = first; i <= last; ++i)
    {
        if (i != option && m_pOptions[i]->IsSelected())
            m_pOptions[i]->SetSelected(false);
        // The chosen option's caption is drawn in the slot's highlight colour.
        if (pText)
            pText->SetColorIndex(cOptionCaption[i], i == option ? 1 : 0);
    }
    if (withPhrase)
        PlayPhraseOnce(cOptionPhrase[option]);
    m_byClick = false;
    switch (option)
    {
    case eOptClean:
    case eOptAdult: {
        // Only a real change of kind resets the list to its top row.
        const int kind = option == eOptClean ? 0 : 1;
        const bool changed = kind != m_kind;
        m_kind = kind;
        Refresh(changed);
        break;
    }
    case eOptChooseForMe:
        m_choiceMode = 0;
        // Continue is hidden only when no room is known at all.
        if (m_continueShown && m_rooms.Empty())
            HideContinue();
        RestartInactivity();
        break;
    case eOptLetMeChoose:
        m_choiceMode = 1;
        if (!m_rooms.Empty())
            ShowContinue();
        else
            HideContinue();
        RestartInactivity();
        break;
    case eOptFindFriends:
        m_choiceMode = 2;
        // Continue leads on to the find page, so it is shown whether rooms exist or not.
        ShowContinue();
        RestartInactivity();
        break;
    default:
        break;
    }
}

void ChooseGameRoomUI::ContinuePressed()
{
    // On the list page Continue always takes the selected room. Elsewhere the choice mode decides:
    // 0 chooses at once, 1 opens the list, 2 opens the find page.
    if (m_page == ePageList)
    {
        ChooseRoom(nullptr);
        return;
    }
    switch (m_choiceMode)
    {
    case 0:
        ChooseRoom(nullptr);
        break;
    case 1:
        ChooseRoomPage();
        break;
    case 2:
        GoToPage(ePageFind);
        break;
    default:
        break;
    }
}

void ChooseGameRoomUI::ChooseRoomPage()
{
    GoToPage(ePageList);
    // The countdown restarts only when Continue is up to start it from.
    m_inactivityMs = cLongInactivityMs;
    if (m_continueShown)
        RestartInactivity();
    PostTo(this, ET_ListSelectionChanged);
}

void ChooseGameRoomUI::BackPressed()
{
    // Continue was stopped for the bad selection and Back leaves the list, so Continue is started
    // again.
    if (m_badSelection)
    {
        m_badSelection = false;
        StartButton(m_pContinue);
    }
    m_returning = true;
    // A friend's room found on the find page is dropped when leaving it.
    if (m_page == ePageFind)
        sm_chosen = GameRoomInfo();
    GoToPage(ePageOptions);
    m_byClick = false;
}

void ChooseGameRoomUI::ClearFriendDisplay()
{
    // Blanks the five friend-room slots, 109 to 113, and replays the friend scene over them.
    for (int slot = cSlotFriendRoom; slot < cSlotFriendRoom + 5; ++slot)
        SetSlot(slot, "");
    Play(cChanFriend, cSceneFriend);
}

void ChooseGameRoomUI::ShowMessage(const char* text)
{
    m_pAnim->StopScene(cChanMessage);
    ClearFriendDisplay();
    SetSlot(cSlotMessage, text);
    Play(cChanMessage, cSceneMessage);
}

void ChooseGameRoomUI::Find()
{
    char name[EditControl::cMaxLength + 1];
    // An empty name field sends nothing.
    if (m_pEdit->GetText(name, static_cast<int>(sizeof name)) <= 0)
        return;
    Event command(ET_BotCommand);
    command.SetParam(0, static_cast<int32_t>(0));
    command.SetParam(1, name);
    SendTo(m_pListService, command);
    m_searching = true;
    // The field stays disabled until a found or not-found answer re-enables it. Any earlier Go To
    // button is removed.
    PostTo(m_pEdit, ET_Disable);
    StopButton(m_pGoTo);
    m_goToUp = false;
    ShowMessage("Searching...");
}

void ChooseGameRoomUI::OnPlayerFound(const Event& event)
{
    // Answers are taken only while a search is pending on the find page.
    if (!m_searching || m_page != ePageFind)
    {
        xTrace("Attention: ChooseGameRoomUI: A player_found answer nobody asked for is ignored.");
        return;
    }
    m_searching = false;
    std::string nickname;
    if (event.GetParamType(0) == ePTString)
        event.GetParam(0, nickname);
    RoomList::Block block{};
    // A missing or wrongly sized room leaves the block zeroed, and it is read as a room whose
    // player is not choosing.
    if (event.GetParamType(1) == ePTData && event.GetParamLength(1) == GameRoomInfo::cBlockSize)
        event.GetParam(1, block.data(), static_cast<int>(block.size()));
    constexpr size_t n = GameRoomInfo::cBlockSize;
    if (GameRoomInfo::GetNumber16(block.data(), n, GameRoomInfo::cChoosing) != 0)
    {
        char text[200];
        std::snprintf(text, sizeof text, "'%s' is currently choosing a room.", nickname.c_str());
        ShowMessage(text);
        PlayPhraseOnce(1248);
    }
    else
    {
        // The room replaces the "Searching..." line.
        m_pAnim->StopScene(cChanMessage);
        ClearFriendDisplay();
        const int32_t players = GameRoomInfo::GetNumber32(block.data(), n, GameRoomInfo::cPlayerCount);
        // More than 13 players reads "Full": 14 shows "Full", 13 shows "13".
        const std::string playerText = players > 13 ? "Full" : std::to_string(players);
        const std::string high =
            std::to_string(GameRoomInfo::GetNumber32(block.data(), n, GameRoomInfo::cHighScore));
        SetSlot(cSlotFriendRoom, GameRoomInfo::GetText(block.data(), n, GameRoomInfo::cRoomName));
        SetSlot(cSlotFriendRoom + 1, playerText.c_str());
        SetSlot(cSlotFriendRoom + 2, high.c_str());
        SetSlot(cSlotFriendRoom + 3, GameRoomInfo::GetText(block.data(), n, GameRoomInfo::cStatusText));
        SetSlot(cSlotFriendRoom + 4, GameRoomInfo::GetNumber16(block.data(), n, GameRoomInfo::cCleanLanguage)
                                         ? "Keep It Clean"
                                         : "Adult");
        Play(cChanFriend, cSceneFriend);
        // A room that cannot be joined is shown but offers no Go To button.
        if (const char* fault = RoomList::BlockFault(block.data()))
        {
            xTrace("Attention: ChooseGameRoomUI: The friend's room cannot be joined (%s).", fault);
            PlayPhraseOnce(1247);
        }
        else
        {
            // Only a joinable room becomes the chosen room that Go To and the inactivity timeout
            // use.
            sm_chosen = GameRoomInfo(block.data());
            char label[120];
            std::snprintf(label, sizeof label, "Go to %s", sm_chosen.GetText(GameRoomInfo::cRoomName));
            m_pGoTo->SetLabel(label);
            StartButton(m_pGoTo);
            m_goToUp = true;
            PlayPhraseOnce(1245);
        }
    }
    // Both answers give the field back its input and focus.
    PostTo(m_pEdit, ET_Enable);
    PostTo(m_pEdit, ET_KeySetFocus);
}

void ChooseGameRoomUI::OnPlayerNotFound(const Event& event)
{
    if (!m_searching || m_page != ePageFind)
    {
        xTrace("Attention: ChooseGameRoomUI: A player_not_found answer nobody asked for is ignored.");
        return;
    }
    m_searching = false;
    std::string name;
    if (event.GetParamType(0) == ePTString)
        event.GetParam(0, name);
    char text[200];
    std::snprintf(text, sizeof text, "Could not find player with username '%s'.", name.c_str());
    ShowMessage(text);
    PlayPhraseOnce(1246);
    PostTo(m_pEdit, ET_Enable);
    PostTo(m_pEdit, ET_KeySetFocus);
}

bool ChooseGameRoomUI::SelectionIsBad() const
{
    const int row = m_pList->GetSelection();
    if (row < 0 || row >= m_pList->GetLineCount())
        return true;
    // A selection is bad when no row is selected, the players cell does not start with a digit (as
    // "Full"), the status starts with 'U', or the row is disabled.
    const std::string players = m_pList->GetCell(row, 1);
    const std::string status = m_pList->GetCell(row, 3);
    return players.empty() || !std::isdigit(static_cast<unsigned char>(players[0])) ||
           (!status.empty() && status[0] == 'U') || !m_pList->IsRowEnabled(row);
}

void ChooseGameRoomUI::OnSelectionChanged()
{
    // Only the list page with Continue up reacts. Continue is stopped or started only when the bad
    // state flips.
    if (m_page != ePageList || !m_continueShown)
        return;
    RestartInactivity();
    const bool bad = SelectionIsBad();
    if (bad == m_badSelection)
        return;
    m_badSelection = bad;
    if (bad)
        StopButton(m_pContinue);
    else
        StartButton(m_pContinue);
}

void ChooseGameRoomUI::ChooseRoom(const GameRoomInfo* pRoom)
{
    // Set first: from here list ends and inactivity are ignored, and the board's waiting signal no
    // longer reopens a page.
    m_choosing = true;
    StopInactivity();
    GameRoomInfo room;
    bool have = pRoom != nullptr;
    if (have)
        room = *pRoom;
    else if (m_choiceMode == 1)
    {
        const int index = SelectedRoom();
        if (index < 0 || SelectionIsBad())
        {
            xErrorBox("Choose Game", "%s", "Invalid game room selected.\nPlease retry.");
            return;
        }
        room = GameRoomInfo(m_rooms.Room(static_cast<size_t>(index)));
        have = true;
    }
    else if (m_choiceMode == 0 || (m_choiceMode == 2 && sm_chosen.GetText(GameRoomInfo::cServerName)[0] == 0))
    {
        const int index = PickBest(false);
        if (index >= 0)
        {
            room = GameRoomInfo(m_rooms.Room(static_cast<size_t>(index)));
            have = true;
        }
    }
    else if (m_choiceMode == 2)
    {
        room = sm_chosen;
        have = true;
    }
    if (!have)
    {
        xErrorBox("All Game Rooms Full",
                  "We are sorry, but all %s game rooms are full.\nPlease try again later.",
                  m_kind == 0 ? "clean" : "adult");
        return;
    }
    sm_chosen = room;
    xTrace("ChooseGameRoomUI: Game Room Choosen:");
    xTrace("    server name =  %s", sm_chosen.GetText(GameRoomInfo::cServerName));
    xTrace("    server port =  %d", sm_chosen.GetUShort(GameRoomInfo::cServerPort));
    xTrace("    channel name = %s", sm_chosen.GetText(GameRoomInfo::cChannelName));
    // The client records mode plus one: 0 becomes 1, 1 becomes 2, 2 becomes 3.
    if (m_choiceMode >= 0 && m_choiceMode <= 2)
    {
        if (GameClient* pClient = GetGameClient())
            pClient->SetRoomChoiceMethod(m_choiceMode + 1);
    }
    else
        xTrace("ERROR: ChooseGameUI in bad state.");
    // Closing has two halves: the list log-off and the closing scene. FinishIfDone waits for both.
    // If they take longer than cStandByMs, StandBy shows the stand-by art.
    PostTo(m_pListService, ET_LogOffOfGameRoom);
    m_pStandBy->SetTimer(0, cStandByMs, 0);
    PostTo(this, ET_Shutdown);
}

void ChooseGameRoomUI::OnInactivity()
{
    // Once a room is being chosen, a late timeout does nothing.
    if (m_choosing)
        return;
    StopInactivity();
    if (m_page == ePageFind)
    {
        if (m_goToUp)
        {
            ChooseRoom(&sm_chosen);
            return;
        }
        m_choiceMode = 0;
    }
    else
        m_choiceMode = m_pList->GetSelection() >= 0 && m_page == ePageList ? 1 : 0;
    ChooseRoom(nullptr);
}

void ChooseGameRoomUI::StandBy()
{
    // One-shot: the timer is cleared as soon as it fires.
    m_pStandBy->ClearTimer(0);
    for (int16_t c = 0; c < cNumChannels; ++c)
        m_pAnim->StopScene(c);
    // Marked first: the stand-by art plays on board channel 0, and without this flag its waiting
    // signal would reopen the options page.
    m_standingBy = true;
    if (m_pAnim->IsArtLoaded())
        m_pAnim->Unload();
    m_pAnim->Load(cStandByArt);
    SetSlot(7, "Please Stand By...");
    Play(0, 1);
    SetSlot(8, "Logging onto game room.");
    Play(1, 14);
}

void ChooseGameRoomUI::OnKey(int16_t key)
{
    // Before the chooser is up, keys are handed back to the parent.
    if (!m_up)
    {
        PostTo(m_pParent, ET_KeySetFocus);
        return;
    }
    if (m_continueShown || m_page == ePageFind)
        RestartInactivity();
    if (m_page == ePageFind)
    {
        // On the find page, Enter goes to the found room if there is one and searches otherwise.
        // Up means Back and Down opens the list. Other keys, except Tab, 16 to 22, Home and End,
        // edit the name, so the message and Go To button are cleared.
        if (key == cKeyEnter)
        {
            if (m_goToUp)
                ChooseRoom(&sm_chosen);
            else
                Find();
        }
        else if (key == cKeyUp)
            BackPressed();
        else if (key == cKeyDown)
            ChooseRoomPage();
        else if (key != cKeyTab && !(key >= 16 && key <= 22) && key != cKeyHome && key != cKeyEnd)
        {
            ShowMessage("");
            StopButton(m_pGoTo);
            m_goToUp = false;
        }
        return;
    }
    if (key >= 32 && key < 127)
        xTrace("ChooseGameRoomUI: Key press received = '%c'.", static_cast<char>(key));
    // Letter shortcuts are case-insensitive. Key codes outside 0 to 127 are matched as 0, so they
    // fall through.
    switch (std::toupper(key >= 0 && key < 128 ? key : 0))
    {
    case 'K':
        SelectOption(eOptClean, true);
        return;
    case 'A':
        SelectOption(eOptAdult, true);
        return;
    case 'C':
        if (m_page == ePageOptions)
            SelectOption(eOptChooseForMe, true);
        return;
    case 'L':
        if (m_page == ePageOptions)
            SelectOption(eOptLetMeChoose, true);
        return;
    case 'F':
        if (m_page == ePageList)
            GoToPage(ePageFind);
        else
            SelectOption(eOptFindFriends, true);
        return;
    case 'B':
        if (m_page != ePageOptions)
            BackPressed();
        return;
    default:
        break;
    }
    if (key == cKeyEnter)
    {
        // Enter acts only like a click on a visible, usable Continue.
        if (m_continueShown && !m_badSelection)
            ContinuePressed();
        return;
    }
    if (m_pList->GetLineCount() <= 0 || m_page != ePageList)
        return;
    const int row = m_pList->GetSelection();
    switch (key)
    {
    case cKeyUp:
        m_pList->StepSelection(-1);
        break;
    case cKeyDown:
        m_pList->StepSelection(1);
        break;
    case cKeyPageUp:
        // A page is 14 rows, one less than the 15 visible. End selects the last row and then moves
        // 14 back: with 40 rows, 39 then 25.
        m_pList->SetSelection(std::max(row - 14, 0));
        break;
    case cKeyPageDown:
        m_pList->SetSelection(row + 14);
        break;
    case cKeyHome:
        m_pList->SetSelection(0);
        break;
    case cKeyEnd:
        m_pList->SetSelection(ListControl::csToTheEnd);
        m_pList->SetSelection(std::max(m_pList->GetSelection() - 14, 0));
        break;
    default:
        return;
    }
    // Sent at once so Continue follows the new row.
    Event changed(ET_ListSelectionChanged);
    SendTo(this, changed);
}

void ChooseGameRoomUI::OnButton(const Event& event, bool click)
{
    EventHandler* p = event.GetSource();
    if (!m_up)
        return;
    if (m_continueShown || m_page == ePageFind)
        RestartInactivity();
    // Selection events count only for option buttons. Parameter 2 equal to 1 marks a user's
    // choice, which also speaks the option's phrase.
    if (!click)
    {
        for (int i = 0; i < eNumOptions; ++i)
            if (p == m_pOptions[i])
            {
                const bool byUser = event.GetParam(2) == 1;
                SelectOption(i, byUser);
                return;
            }
        return;
    }
    if (p == m_pContinue)
        ContinuePressed();
    else if (p == m_pBack)
        BackPressed();
    else if (p == m_pFind)
        Find();
    else if (p == m_pGoTo)
        ChooseRoom(&sm_chosen);
    else if (p == m_pChooseRoom)
        ChooseRoomPage();
    else if (p == m_pFindFriends)
        GoToPage(ePageFind);
}

void ChooseGameRoomUI::Shutdown()
{
    // Cleared first so keys and buttons are ignored while the closing scene plays.
    m_up = false;
    // Leaving the page stops its scenes and controls before the closing scene starts.
    GoToPage(ePageNone);
    for (int16_t c = 0; c < cNumChannels; ++c)
        m_pAnim->StopScene(c);
    Play(cChanClosing, cSceneClosing);
    m_pVoice->StopVoice();
    if (SoundService* pSound = SoundService::GetMasterInstance())
        pSound->SetChannelVolume(cVoice, m_savedVoiceVolume);
    xTrace("ChooseGameRoomUI: Shutdown.");
}

void ChooseGameRoomUI::FinishIfDone()
{
    // Runs twice, once after the log-off and once after the close, but acts only when both are
    // done, in either order.
    if (!m_loggedOff || !m_closed)
        return;
    xTrace("ChooseGameRoomUI: ShutdownDone.");
    m_pStandBy->ClearTimer(0);
    PostTo(m_pListService, ET_Shutdown);
    PostTo(m_pParent, ET_ShutdownDone);
    for (int16_t c = 0; c < cNumChannels; ++c)
        m_pAnim->StopScene(c);
    if (ResourceService* pResources = ResourceService::Get())
        pResources->ApplyPendingUpdates();
    SetActive(0);
    // Posted after ET_ShutdownDone, carrying the chosen room's bytes.
    Event chosen(ET_GameRoomChoosen);
    chosen.SetParam(0, sm_chosen.Bytes(), static_cast<uint16_t>(GameRoomInfo::cSize));
    PostTo(m_pParent, chosen);
}

int16_t ChooseGameRoomUI::Handle(Event& event)
{
    EventHandler* pSource = event.GetSource();
    // A missing parameter 0 is read as 0.
    const int32_t param0 = event.GetParamType(0) == ePTNone ? 0 : static_cast<int32_t>(event.GetParam(0));
    switch (event.GetType())
    {
    case ET_Startup:
        Startup(event);
        return 0;
    case ET_Shutdown:
        Shutdown();
        return 0;
    case ET_AnimateWaiting:
        // The board's waiting signal completes an opening only when no page is up and the chooser
        // is neither up, choosing nor standing by.
        if (pSource == m_pAnim && param0 == cChanBoard && !m_up && !m_choosing && !m_standingBy &&
            m_page == ePageNone)
        {
            GoToPage(ePageOptions);
            m_up = true;
            PostTo(m_pParent, ET_StartupDone);
            PostTo(this, ET_ListSelectionChanged);
        }
        return 0;
    case ET_AnimateDone:
        // The closing scene's end is taken once per opening.
        if (pSource == m_pAnim && param0 == cChanClosing && !m_closingDone)
        {
            m_closingDone = true;
            PostTo(this, ET_ShutdownDone);
        }
        return 0;
    case ET_StartupDone:
        if (FromList(event))
            LogOntoList();
        return 0;
    case ET_ShutdownDone:
        if (pSource == this)
        {
            // Own shutdown: every button still up is stopped, then ET_ChooseGameUIShutdownDone
            // marks the close as done.
            m_rooms.Clear();
            for (ButtonControl* p : m_pOptions)
                StopButton(p);
            StopButton(m_pBack);
            HideContinue();
            StopButton(m_pContinue);
            StopButton(m_pFindFriends);
            PostTo(this, ET_ChooseGameUIShutdownDone);
        }
        return 0;
    case ET_ChooseGameUIShutdownDone:
        m_closed = true;
        FinishIfDone();
        return 0;
    case ET_LogOntoGameRoomDone:
        if (FromList(event))
            m_loggedOn = true;
        return 0;
    case ET_LogOffOfGameRoomDone:
        if (FromList(event))
        {
            m_loggedOff = true;
            FinishIfDone();
        }
        return 0;
    case ET_QuorListStart:
    case ET_QuorListItem:
    case ET_QuorListEnd:
        // Only the list service's bot list counts. Items arriving before its logon completes are
        // dropped, and traced once per opening.
        if (!FromList(event) || param0 != eListTypeBot)
            return 0;
        if (!m_loggedOn)
        {
            if (!m_itemsTraced)
                xTrace("Attention: ChooseGameRoomUI: Room list before the list logon is done is ignored.");
            m_itemsTraced = true;
            return 0;
        }
        if (event.GetType() == ET_QuorListStart)
        {
            m_listStarted = true;
            m_rooms.BeginList();
        }
        else if (event.GetType() == ET_QuorListItem)
            OnListItem(event);
        else
            OnListEnd();
        return 0;
    case ET_QuorPlayerFound:
        if (FromList(event))
            OnPlayerFound(event);
        return 0;
    case ET_QuorPlayerNotFound:
        if (FromList(event))
            OnPlayerNotFound(event);
        return 0;
    case ET_ButtonSelected:
        OnButton(event, false);
        return 0;
    case ET_ButtonClick:
        OnButton(event, true);
        return 0;
    case ET_ListSelectionChanged:
        OnSelectionChanged();
        return 0;
    case ET_ListUserScrollUp:
    case ET_ListUserScrollDown:
        if (m_continueShown)
            RestartInactivity();
        return 0;
    case ET_Timer:
        // Two timers, told apart by source: inactivity chooses a room, stand-by swaps in the
        // stand-by art.
        if (pSource == m_pInactivity)
            OnInactivity();
        else if (pSource == m_pStandBy)
            StandBy();
        return 0;
    case ET_KeySetFocus:
        // Handed back by the UI manager (the control panel has closed): to the name field on the find page.
        if (pSource == m_pParent && m_up)
        {
            if (m_page == ePageFind)
                PostTo(m_pEdit, ET_KeySetFocus);
            else
                SendTo(m_pKeys, ET_KeySetFocus);
        }
        return 0;
    case ET_Key: {
        int16_t key = 0;
        // The key code travels in parameter 0.
        event.GetParam(0, key);
        OnKey(key);
        return 0;
    }
    default:
        // Unlisted events are consumed here with 0 rather than passed to EventHandler::Handle.
        return 0;
    }
}
