// The categories screen: who chooses, the board of four rows from the category list, the choice by click
// or chat command, the time-up and the exit.
#include "GameClient/Screens/CategoriesUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/BackgroundService.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/Game/QuorListKind.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "GameClient/Screens/ScreenKit.h"
#include "GameClient/Sound/HostVoicePhrase.h"
#include "GameClient/Sound/HostVoiceService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "GameClient/UI/GridControl.h"
#include "GameClient/UI/TimerControl.h"
#include "XPlat/X/xTrace.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Chat command code for choosing a category; Handle passes over an ET_ChatCommand whose parameter
// 0 holds any other code.
constexpr int32_t cCommandCategory = 2;
// Rows are drawn with this style until chosen. Choose switches a row to cStylePressed and back,
// and Shutdown resets every row to it.
constexpr const char* cStyleNormal = "Categories";
// The rows lie over the board.
constexpr int16_t cButtonDepth = 10;
constexpr const char* cStylePressed = "CategoriesPressed";
} // namespace

// Each service and control made here is owned by the screen and deleted in the destructor. The
// game service is made only when QuorGameService has a master, and the background only when
// BackgroundService has a master instance. Later code therefore checks m_pGame for null before
// posting to it.
CategoriesUI::CategoriesUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("CategoriesUI");
    SetActive(0);
    if (QuorGameService::HasMaster())
        m_pGame = xNew QuorGameService(this, false);
    if (BackgroundService::GetMasterInstance())
        m_pBackground = xNew BackgroundService(this, 0);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pVoice = xNew HostVoiceService(this);
    m_pVoice->Init();
    // Registered once; each choice loads it and unloads it when spoken.
    m_pVoice->AddPhrase(cPhraseChoose, static_cast<int16_t>(cPhraseChoose));
    // Unloaded straight after registration so the phrase is not held until a choice starts.
    // StartCategories loads it for the chooser, and ET_HostVoicePhraseDone unloads it again.
    m_pVoice->GetPhrase(cPhraseChoose)->Unload();
    m_pTimer = xNew TimerControl(this);
    m_pTimer->Init(10, TimerControl::eStyleBar, 0);
    // The program registers no button styles of its own yet: the screen brings the two it draws with.
    for (const char* name : {cStyleNormal, cStylePressed})
        if (!ButtonStyle::Find(name))
        {
            // Only styles missing from the registry are made here. They are kept in m_ownStyles so
            // the destructor deletes exactly these and no style found already registered.
            ButtonStyle* pStyle = xNew ButtonStyle(name);
            pStyle->Startup();
            m_ownStyles.push_back(pStyle);
        }
    m_pGrid = xNew GridControl(this);
    m_pGrid->Init(cRows, cRows, 1);
    // Each row has its own scene, two apart: rows 0 to 3 use scenes 31, 33, 35 and 37. eSticky
    // keeps a clicked row selected until it is deselected.
    for (int row = 0; row < cRows; ++row)
    {
        ButtonControl* pButton = xNew ButtonControl(m_pGrid);
        pButton->Init(cStyleNormal, cArt, static_cast<int16_t>(eSceneFirstRow + 2 * row),
                      ButtonControl::eSticky, cButtonDepth);
        m_pGrid->SetControl(row, 0, pButton);
    }
    // Must follow the button loop, because StyleLabels reads each button's label slot.
    StyleLabels();
}

CategoriesUI::~CategoriesUI()
{
    if (m_pAnim)
        StopAll();
    // The grid goes before the screen's own styles; the buttons placed in it were set up with
    // those styles.
    delete m_pGrid;
    for (ButtonStyle* pStyle : m_ownStyles)
        delete pStyle;
    delete m_pTimer;
    delete m_pVoice;
    delete m_pAnim;
    delete m_pBackground;
    delete m_pGame;
}

void CategoriesUI::StyleLabels()
{
    // The rows' label slots are made by the buttons with the strip's plain settings: give them the board's
    // type and the four label colours (normal, chosen, own, disabled).
    TextStrip* pText = AnimateService::GetTextStrips();
    // Without the shared text strips the rows keep the strip's plain settings.
    if (!pText)
        return;
    const uint8_t colours[4][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 0}, {128, 128, 128}};
    for (int row = 0; row < cRows; ++row)
    {
        const ButtonControl* pButton = GetButton(row);
        // A row with no button, or a button without a label slot (negative), is skipped.
        const int slot = pButton ? pButton->GetLabelSlot() : -1;
        if (slot < 0)
            continue;
        pText->SetFont(slot, 5);
        pText->SetSizes(slot, 24, 22, 20, 18);
        pText->SetAlignment(slot, 1);
        // Colour index i follows the table's order: 0 white, 1 yellow, 2 green, 3 grey, as in the
        // comment above.
        for (int i = 0; i < 4; ++i)
        {
            xColor c;
            c.red = colours[i][0];
            c.green = colours[i][1];
            c.blue = colours[i][2];
            pText->SetColor(slot, i, c);
        }
    }
}

ButtonControl* CategoriesUI::GetButton(int row) const
{
    // Returns whatever the grid holds in column 0 of that row; callers check the result for null
    // before using it.
    return static_cast<ButtonControl*>(m_pGrid->GetControl(row, 0));
}

void CategoriesUI::Play(int16_t channel, int16_t scene, bool holds)
{
    ScreenKit::Play(*m_pAnim, channel, scene, holds);
}

// Hands the board and instruction channel numbers (0 and 2) to ScreenKit.
void CategoriesUI::StopAll() { ScreenKit::StopChannels(*m_pAnim, eChannelBoard, eChannelInstruction); }

void CategoriesUI::ReleaseResources() { ScreenKit::ReleaseResources(); }

void CategoriesUI::ChatLine(const char* text) { ScreenKit::PostChatLine(*this, m_pParent, text); }

void CategoriesUI::StartCategories(const Event& event)
{
    xTrace("CategoriesUI: ET_QuorStartCategories");
    std::string chooser;
    // An absent parameter 3 leaves the name empty.
    if (event.GetParamType(3) != ePTNone)
        event.GetParam(3, chooser);
    // This client is the chooser only when the named player is its own nickname.
    m_chooser = chooser == QuorGameService::GetNickname();
    TextStrip* pText = AnimateService::GetTextStrips();
    if (m_chooser)
    {
        // Only the chooser opens the choice; IsChoiceOpen also needs the screen up.
        m_choiceOpen = true;
        m_pAnim->SetText(eSlotTitle, "Pick a Category");
        m_pAnim->SetText(eSlotInstruction, "Please choose the next category.");
        if (pText)
            pText->SetColorIndex(eSlotInstruction, 1);
        // The phrase is loaded just before it plays, and the phrase-done case in Handle unloads
        // it.
        if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(cPhraseChoose))
            pPhrase->Load();
        m_pVoice->PlayPhrase(cPhraseChoose);
        return;
    }
    m_choiceOpen = false;
    // The database leaves the buffer alone for a player it does not know: the nickname stands in.
    char name[64] = "";
    // The nickname is copied into the buffer first and cut to 63 characters. If the database knows
    // the player, it overwrites the buffer with the stored name.
    std::snprintf(name, sizeof name, "%s", chooser.c_str());
    PlayerDBService::GetPlayerName(chooser.c_str(), name, sizeof name);
    const std::string line = "Please wait while " + std::string(name) + " chooses the next category.";
    m_pAnim->SetText(eSlotTitle, "Categories");
    m_pAnim->SetText(eSlotInstruction, line.c_str());
    if (pText)
        pText->SetColorIndex(eSlotInstruction, 0);
}

void CategoriesUI::ListEvent(const Event& event)
{
    switch (event.GetType())
    {
    case ET_QuorListStart:
        // Reached only for category lists, because Handle filters on the list kind. The board is
        // held. When it reports waiting, Handle starts the instruction scene.
        StopAll();
        Play(eChannelBoard, eSceneBoard, true);
        xTrace("CategoriesUI: ET_QuorListStart, count = %d", static_cast<int>(event.GetParam(1)));
        return;
    case ET_QuorListItem: {
        // The row comes from the network: only the four rows there are.
        const int32_t row = static_cast<int32_t>(event.GetParam(1));
        std::string name;
        if (event.GetParamType(2) != ePTNone)
            event.GetParam(2, name);
        if (row < 0 || row >= cRows)
        {
            xTrace("CategoriesUI: ignored category item #%d (%s): rows are 0 to 3", static_cast<int>(row),
                   name.c_str());
            return;
        }
        xTrace("CategoriesUI: ET_QuorListItem #%d = %s", static_cast<int>(row), name.c_str());
        // Every player sees the labels, but only the chooser gets clickable rows.
        if (ButtonControl* pButton = GetButton(row))
        {
            pButton->SetLabel(name.c_str());
            pButton->SetEnabled(m_chooser);
        }
        return;
    }
    case ET_QuorListEnd:
        xTrace("CategoriesUI: ET_QuorListEnd");
        // The grid starts only once the whole list has arrived. The timer runs only for the
        // chooser, with the answer time QuorGameService gives for true.
        PostTo(m_pGrid, ET_Startup);
        if (m_chooser)
        {
            SendTo(m_pTimer, ET_Startup);
            m_pTimer->Set(QuorGameService::AnswerTime(true));
        }
        return;
    default:
        return;
    }
}

void CategoriesUI::Choose(Event& event)
{
    // Only called while IsChoiceOpen holds. ET_ButtonNotSelected just puts the row back into the
    // normal style.
    const bool selected = event.GetType() == ET_ButtonSelected;
    const int32_t row = static_cast<int32_t>(event.GetParam(0));
    ButtonControl* pButton = GetButton(row);
    if (!pButton)
        return;
    if (!selected)
    {
        xTrace("CategoriesUI: ET_ButtonNotSelected");
        pButton->SetStyle(cStyleNormal);
        return;
    }
    xTrace("CategoriesUI: ET_ButtonSelected");
    // A chat line is written only when parameter 2 is present and zero. An absent parameter 2
    // writes nothing.
    if (event.GetParamType(2) != ePTNone && static_cast<int32_t>(event.GetParam(2)) == 0)
        ChatLine("Category was accepted");
    // The response carries 3 in parameter 0, the row in parameter 1 and the current round number
    // in parameter 2. It is posted only if a game service exists, but the row is marked pressed
    // either way.
    Event response(ET_QuorResponse);
    response.SetParam(0, static_cast<int32_t>(3));
    response.SetParam(1, static_cast<int16_t>(row));
    response.SetParam(2, static_cast<int32_t>(QuorGameService::GetRoundNumber()));
    if (m_pGame)
        PostTo(m_pGame, response);
    pButton->SetStyle(cStylePressed);
    // One choice at a time: a later choice replaces the earlier.
    for (int r = 0; r < cRows; ++r)
        if (r != row && GetButton(r) && GetButton(r)->IsSelected())
            GetButton(r)->SetSelected(false);
}

void CategoriesUI::ChatCommand(const Event& event)
{
    std::string argument;
    if (event.GetParamType(1) != ePTNone)
        event.GetParam(1, argument);
    char line[128];
    // A leading digit is read as a row number, from 1 to 4. For example, "3" selects row 2, and
    // "3x" also gives 3 through strtol. "9" gives "Sorry, '9' is invalid." A word such as "abc" is
    // quoted back, cut to 80 characters so the line fits the 128-byte buffer.
    if (!argument.empty() && std::isdigit(static_cast<unsigned char>(argument[0])))
    {
        const long n = std::strtol(argument.c_str(), nullptr, 10);
        if (n >= 1 && n <= cRows)
        {
            GetButton(static_cast<int>(n - 1))->SetSelected(true);
            return;
        }
        std::snprintf(line, sizeof line, "Sorry, '%d' is invalid.", static_cast<int>(n));
    }
    else
        std::snprintf(line, sizeof line, "Sorry, '%.80s' is invalid.", argument.c_str());
    ChatLine(line);
}

int16_t CategoriesUI::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_QuorStartCategories:
        StartCategories(event);
        return 0;
    case ET_QuorListStart:
    case ET_QuorListItem:
    case ET_QuorListEnd:
        // List events for any other kind of list are consumed without effect.
        if (static_cast<int32_t>(event.GetParam(0)) == eListTypeCategory)
            ListEvent(event);
        return 0;
    case ET_Startup:
        // Startup reports done at once, without waiting for any scene. It also clears m_closing in
        // case an earlier exit never finished.
        m_up = true;
        m_closing = false;
        SetActive(1);
        if (m_pGame)
            PostTo(m_pGame, ET_Startup);
        ReleaseResources();
        xTrace("CategoriesUI: Startup.");
        PostTo(m_pParent, ET_StartupDone);
        return 0;
    case ET_Shutdown:
        // A second shutdown while the exit scene plays is ignored; m_closing stays set until the
        // exit channel reports back.
        if (m_closing)
            return 0;
        m_closing = true;
        StopAll();
        Play(eChannelExit, eSceneExit, true);
        // Only the chooser's timer was started in ListEvent, so only the chooser's timer is shut
        // down.
        if (m_chooser)
            PostTo(m_pTimer, ET_Shutdown);
        m_up = false;
        m_choiceOpen = false;
        for (int r = 0; r < cRows; ++r)
            if (ButtonControl* pButton = GetButton(r))
                pButton->SetStyle(cStyleNormal);
        PostTo(m_pGrid, ET_Shutdown);
        if (m_pGame)
            PostTo(m_pGame, ET_Shutdown);
        xTrace("CategoriesUI: Shutdown.");
        return 0;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        if (pSource != m_pAnim)
            return 0;
        // The held board's waiting signal brings in the instruction scene, unless the screen is
        // closing. Either signal from the exit channel while closing completes the close: parent
        // notified, channels stopped, resources released, screen inactive.
        if (event.GetParam(0) == eChannelBoard && event.GetType() == ET_AnimateWaiting && !m_closing)
            Play(eChannelInstruction, eSceneInstruction, true);
        else if (event.GetParam(0) == eChannelExit && m_closing)
        {
            m_closing = false;
            PostTo(m_pParent, ET_ShutdownDone);
            StopAll();
            ReleaseResources();
            SetActive(0);
        }
        return 0;
    case ET_HostVoicePhraseDone:
        // Only the choose phrase is unloaded; other phrase-done events pass untouched.
        if (static_cast<int32_t>(event.GetParam(0)) == cPhraseChoose)
            if (HostVoicePhrase* pPhrase = m_pVoice->GetPhrase(cPhraseChoose))
                pPhrase->Unload();
        return 0;
    case ET_ButtonSelected:
    case ET_ButtonNotSelected:
        if (IsChoiceOpen())
            Choose(event);
        return 0;
    case ET_ChatCommand:
        if (IsChoiceOpen() && static_cast<int32_t>(event.GetParam(0)) == cCommandCategory)
            ChatCommand(event);
        return 0;
    case ET_Timer:
        // Only this screen's own timer counts. Time-up closes the choice and disables every row,
        // and no response is sent.
        if (pSource == m_pTimer)
        {
            xTrace("CategoriesUI: ET_Timer");
            m_choiceOpen = false;
            m_pAnim->SetText(eSlotInstruction, "Time is up!");
            for (int r = 0; r < cRows; ++r)
                if (ButtonControl* pButton = GetButton(r))
                    pButton->SetEnabled(false);
        }
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
