// The control panel: its switches, volume steps, actions, key table and the catcher that keeps clicks from
// the screens below.
#include "GameClient/Screens/ControlPanelUI.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Config/AboutBox.h"
#include "GameClient/Config/ConfigFile.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "XPlat/X/xAboutBox.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>

namespace
{
// The control panel lets the player toggle host voice, music and sound effects, step the main
// volume through seven levels, and pick New Room, Resume or Exit by click or key. Startup reads
// the saved switches and the current volume, widens a mouse catcher over the screen, takes key
// focus and posts ET_Startup to every button. The panel counts as up, and tells its parent, once
// every check box has reported ET_StartupDone. Switch and volume changes reach the master
// SoundService at once and are saved as user numbers. Level i plays at cPercent[i] percent, e.g.
// level 4 at 60.
constexpr int32_t cPercent[ControlPanelUI::cLevels] = {0, 25, 40, 50, 60, 75, 100};
// Entry i of the switch tables belongs to switch i, so their order must match the switch numbers
// used to index m_switch and m_pChecks.
constexpr const char* cSwitchKey[] = {"HostVoice", "BackgroundMusic", "SoundEffects"};
constexpr const char* cSwitchCaption[] = {"Host Voice", "Music", "Sound Effects"};
constexpr int16_t cCheckScene[] = {11, 13, 15};
// Indexed by action number; RunAction treats eNewRoom and eResume by name and every other action
// as Exit.
constexpr int16_t cActionScene[] = {17, 19, 21};
constexpr const char* cActionLabel[] = {"New Room", "Resume", "Exit"};
// Caption i plays on channel 2 + i with its text in cCaptionSlot[i], so the captions use channels
// 2 to 4.
constexpr int16_t cCaptionScene[] = {3, 5, 7};
constexpr int cCaptionSlot[] = {4, 5, 6};
// The indicator scene is 39 plus the level, so levels 0 to 6 use scenes 39 to 45.
constexpr int16_t cSceneBoard = 1, cSceneIndicator = 39;
constexpr int16_t cChanBoard = 0, cChanIndicator = 1;
// Channels 0 to 4 are the board, the indicator and the three captions; Shutdown stops each of
// them.
constexpr int16_t cNumChannels = 5;
// Key codes of the key buffer.
constexpr int16_t cKeyEnter = 13, cKeyEscape = 27, cKeyUp = 16, cKeyDown = 17, cKeyLeft = 18, cKeyRight = 19,
                  cKeyPageUp = 20, cKeyPageDown = 21;

// There may be no master SoundService; every caller checks for null.
SoundService* Sound() { return SoundService::GetMasterInstance(); }

// The sound channels a switch mutes: host voice 2, music 0, sound effects 3 and 1.
void MuteSwitch(int which, bool mute)
{
    // SetChannelMute gets 1 to mute and 0 to unmute; the default case serves the sound-effects
    // switch and any other index.
    SoundService* pSound = Sound();
    if (!pSound)
        return;
    const int16_t value = mute ? 1 : 0;
    switch (which)
    {
    case ControlPanelUI::eHostVoice:
        pSound->SetChannelMute(2, value);
        break;
    case ControlPanelUI::eMusic:
        pSound->SetChannelMute(0, value);
        break;
    default:
        pSound->SetChannelMute(3, value);
        pSound->SetChannelMute(1, value);
        break;
    }
}
} // namespace

int32_t ControlPanelUI::PercentOfLevel(int32_t level)
{
    // An out-of-range level gives -1, e.g. 7 gives -1 and 4 gives 60.
    return level >= 0 && level < cLevels ? cPercent[level] : -1;
}

// A bad level changes nothing and returns false; a good one sets the volume as a fraction (level 5
// gives 0.75) and is saved even when no SoundService exists.
bool ControlPanelUI::ApplyVolumeLevel(int32_t level)
{
    if (level < 0 || level >= cLevels)
    {
        xTrace("Attention: ControlPanelUI: Volume level %d is not 0-6; the volume is kept.", level);
        return false;
    }
    if (SoundService* pSound = Sound())
        pSound->SetMainVolume(cPercent[level] / 100.0);
    WriteUserNumber("Volume", level);
    return true;
}

int32_t ControlPanelUI::LevelOfVolume(double volume)
{
    // Rounds to the nearest percent, so 0.6 gives 60 and level 4. Level 3 is skipped in the loop
    // and is the fallback, so 0.5 and any volume not in the table, such as 0.33, both give level
    // 3.
    const int32_t percent = static_cast<int32_t>(volume * 100 + 0.5);
    for (int32_t level = 0; level < cLevels; ++level)
        if (level != 3 && cPercent[level] == percent)
            return level;
    return 3;
}

// With no SoundService the volume counts as 1.0, which gives level 6.
int32_t ControlPanelUI::LevelFromSound() { return LevelOfVolume(Sound() ? Sound()->GetMainVolume() : 1.0); }

ControlPanelUI::ControlPanelUI(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ControlPanelUI");
    // The panel stays inactive until Startup.
    SetActive(0);
}

ControlPanelUI::~ControlPanelUI()
{
    // The panel owns every object Init creates; the animation service, created first, is deleted
    // last.
    for (ButtonControl* p : m_pChecks)
        delete p;
    for (ButtonControl* p : m_pActions)
        delete p;
    delete m_pMinus;
    delete m_pPlus;
    delete m_pCaption;
    for (ButtonStyle* p : m_pStyles)
        delete p;
    delete m_pCatcher;
    delete m_pKeys;
    delete m_pAnim;
}

void ControlPanelUI::Init(int16_t depth)
{
    // m_pAnim doubles as the flag that Init has run.
    if (m_pAnim)
    {
        xTrace("ERROR: ControlPanelUI::Init() called twice.");
        return;
    }
    m_depth = depth;
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(cArt, cScreenRect, false);
    m_pKeys = xNew KeyboardService(this, false);
    // Only a panel that is up takes keys: an idle panel's slave would catch the focus as it moves on.
    m_pKeys->SetActive(0);
    m_pCatcher = xNew MouseService(this, false);
    // An empty catcher lets clicks through while the panel is idle; Startup widens it to 32000 by
    // 32000 so it takes every click beneath the panel.
    m_pCatcher->SetBounds({0, 0, 0, 0});
    m_pCatcher->SetDepth(depth - 1);
    // Controls sit at the panel's depth plus 99, like the volume indicator; the captions go one
    // step further, at plus 100.
    const int16_t controlDepth = static_cast<int16_t>(depth + 99);
    auto make = [&](const char* style, int16_t scene, int16_t kind, const char* label) {
        ButtonControl* p = xNew ButtonControl(this);
        p->Init(style, cArt, scene, kind, controlDepth);
        p->SetLabel(label);
        return p;
    };
    const char* styles[] = {"CPanelCheckbox", "CPanelPushButton", "CPanelVolumeButton",
                            "CPanelVolumeCaption"};
    // The volume caption is a label alone: its style has no frame in the panel's art.
    const ButtonStyle::Frame frames[] = {ButtonStyle::eFramed, ButtonStyle::eFramed, ButtonStyle::eFramed,
                                         ButtonStyle::eFrameless};
    int style = 0;
    // Each call creates the next style in table order and returns its name, so the calls below
    // must come as checkbox, push button, volume button, caption.
    auto registerStyle = [&] {
        m_pStyles[style] = xNew ButtonStyle(styles[style], frames[style]);
        m_pStyles[style]->Startup();
        return styles[style++];
    };
    const char* checkStyle = registerStyle();
    for (int i = 0; i < eNumSwitches; ++i)
        m_pChecks[i] = make(checkStyle, cCheckScene[i], ButtonControl::eToggle, "");
    const char* pushStyle = registerStyle();
    for (int i = 0; i < eNumActions; ++i)
        m_pActions[i] = make(pushStyle, cActionScene[i], ButtonControl::eSticky, cActionLabel[i]);
    const char* volumeStyle = registerStyle();
    m_pMinus = make(volumeStyle, 23, ButtonControl::ePush, "-");
    m_pPlus = make(volumeStyle, 25, ButtonControl::ePush, "+");
    m_pCaption = make(registerStyle(), 9, ButtonControl::eInert, "Volume");
    // The initial switch state follows the mute state; sound effects are judged by channel 3
    // alone. Without a SoundService, m_switch keeps its values.
    if (SoundService* pSound = Sound())
    {
        m_switch[eHostVoice] = !pSound->IsChannelMute(2);
        m_switch[eMusic] = !pSound->IsChannelMute(0);
        m_switch[eSoundEffects] = !pSound->IsChannelMute(3);
    }
    m_level = LevelFromSound();
}

void ControlPanelUI::Play(int16_t channel, int16_t scene, int16_t depth)
{
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = 1;
    r.depth = depth;
    m_pAnim->Play(r);
}

void ControlPanelUI::Startup()
{
    if (m_starting)
    {
        xTrace("ControlPanelUI: Startup while opening is ignored.");
        return;
    }
    // Startup while up, as on a second Escape, selects Resume, which closes the panel through
    // ET_ButtonSelected and RunAction.
    if (m_up)
    {
        // Escape again: the panel closes as Resume does.
        if (!m_actionTaken)
            SelectAction(eResume);
        return;
    }
    xTrace("ControlPanelUI: Startup.");
    SetActive(1);
    m_actionTaken = false;
    m_starting = true;
    m_pCatcher->SetBounds({0, 0, 32000, 32000});
    for (int i = 0; i < eNumSwitches; ++i)
        m_switch[i] = ReadUserNumber(cSwitchKey[i], 1) != 0;
    m_level = LevelFromSound();
    m_pKeys->SetActive(1);
    // The flush drops keys pressed before the panel opened, then the panel's keyboard service
    // takes focus.
    SendTo(m_pKeys, ET_KeyFlushBuffer);
    SendTo(m_pKeys, ET_KeySetFocus);
    Play(cChanBoard, cSceneBoard, m_depth);
    for (int i = 0; i < eNumSwitches; ++i)
    {
        m_pAnim->SetText(cCaptionSlot[i], cSwitchCaption[i]);
        Play(static_cast<int16_t>(2 + i), cCaptionScene[i], static_cast<int16_t>(m_depth + 100));
    }
    // Only boxes whose state differs are changed.
    for (int i = 0; i < eNumSwitches; ++i)
        if (m_pChecks[i]->IsSelected() != m_switch[i])
            m_pChecks[i]->SetSelected(m_switch[i]);
    for (ButtonControl* p : m_pChecks)
        PostTo(p, ET_Startup);
    for (ButtonControl* p : m_pActions)
        PostTo(p, ET_Startup);
    for (ButtonControl* p : {m_pMinus, m_pPlus, m_pCaption})
        PostTo(p, ET_Startup);
}

void ControlPanelUI::OnControlStarted(EventHandler* pSource)
{
    // Only check boxes set m_checkStarted; once every entry is true, an ET_StartupDone from any
    // control passes the test below.
    const int check = IndexOf(m_pChecks, eNumSwitches, pSource);
    if (check >= 0)
        m_checkStarted[check] = true;
    if (!std::all_of(std::begin(m_checkStarted), std::end(m_checkStarted), [](bool b) { return b; }))
        return;
    // A late ET_StartupDone after Shutdown is ignored.
    if (!m_starting && !m_up)
        return;
    if (m_starting)
        xTrace("ControlPanelUI: Startup done.");
    m_starting = false;
    m_up = true;
    // SetVolumeLevel needs m_up, so it runs after the flag is set; it plays the indicator and
    // applies and saves the level.
    SetVolumeLevel(LevelFromSound());
    PostTo(m_pParent, ET_StartupDone);
}

int ControlPanelUI::IndexOf(ButtonControl* const* buttons, int count, const EventHandler* pSource) const
{
    // Null entries never match; a source that is not in the array gives -1.
    for (int i = 0; i < count; ++i)
        if (buttons[i] && buttons[i] == pSource)
            return i;
    return -1;
}

void ControlPanelUI::SetSwitch(int which, int value)
{
    if (!m_up || which < 0 || which >= eNumSwitches)
        return;
    // -1 toggles, 0 and 1 set the switch; any other value keeps it but still reapplies the mute
    // and saves it.
    if (value == -1)
        m_switch[which] = !m_switch[which];
    else if (value == 0 || value == 1)
        m_switch[which] = value == 1;
    const bool on = m_switch[which];
    if (m_pChecks[which]->IsSelected() != on)
        m_pChecks[which]->SetSelected(on);
    MuteSwitch(which, !on);
    WriteUserNumber(cSwitchKey[which], on ? 1 : 0);
}

void ControlPanelUI::SetVolumeLevel(int32_t level)
{
    if (!m_up)
        return;
    // An out-of-range level keeps the current one; the indicator is stopped and replayed at scene
    // 39 plus the level.
    if (level >= 0 && level < cLevels)
        m_level = level;
    m_pAnim->StopScene(cChanIndicator);
    Play(cChanIndicator, static_cast<int16_t>(cSceneIndicator + m_level), static_cast<int16_t>(m_depth + 99));
    ApplyVolumeLevel(m_level);
}

void ControlPanelUI::SelectAction(int which)
{
    // Only the button is selected here; the action runs when Handle gets its ET_ButtonSelected.
    if (!m_pActions[which]->IsSelected())
        m_pActions[which]->SetSelected(true);
}

void ControlPanelUI::RunAction(int which)
{
    // After the first action, or while down, a selected action button is cleared again, so one
    // action runs per opening; Startup resets m_actionTaken.
    if (!m_up || m_actionTaken)
    {
        if (m_pActions[which]->IsSelected())
            m_pActions[which]->SetSelected(false);
        return;
    }
    m_actionTaken = true;
    switch (which)
    {
    case eNewRoom:
        PostTo(m_pParent, ET_ControlPanelNewRoom);
        xTrace("ControlPanelUI: <NEW ROOM>");
        break;
    case eResume:
        // Resume closes through the panel's own ET_Shutdown.
        PostTo(this, ET_Shutdown);
        xTrace("ControlPanelUI: <RESUME>");
        break;
    default:
        if (GameClient* pClient = GetGameClient())
            pClient->Close();
        xTrace("ControlPanelUI: <EXIT>");
        break;
    }
}

void ControlPanelUI::OnKey(int16_t key)
{
    // Keys count only while the panel is up.
    if (!m_up)
        return;
    switch (key)
    {
    case cKeyEnter:
    case cKeyEscape:
    case 'R':
    case 'r':
        if (!m_actionTaken)
            SelectAction(eResume);
        break;
    case cKeyUp:
    case cKeyRight:
    case cKeyPageUp:
    case '+':
    case '=':
        // The level is clamped, so at level 6 the plus keys replay the same indicator.
        SetVolumeLevel(std::min(m_level + 1, cLevels - 1));
        break;
    case cKeyDown:
    case cKeyLeft:
    case cKeyPageDown:
    case '-':
    case '_':
        SetVolumeLevel(std::max(m_level - 1, 0));
        break;
    case '/':
    case '?':
        // Shutdown closes the about box if it is still open.
        ShowAboutBox(m_pAnim->GetMainWindow());
        break;
    case 'E':
    case 'Q':
    case 'X':
    case 'e':
    case 'q':
    case 'x':
        if (!m_actionTaken)
            SelectAction(eExit);
        break;
    case 'H':
    case 'h':
        SetSwitch(eHostVoice, -1);
        break;
    case 'M':
    case 'm':
        SetSwitch(eMusic, -1);
        break;
    case 'N':
    case 'n':
        if (!m_actionTaken)
            SelectAction(eNewRoom);
        break;
    case 'S':
    case 's':
        SetSwitch(eSoundEffects, -1);
        break;
    default:
        break;
    }
}

void ControlPanelUI::Shutdown()
{
    // Buttons are shut down at once with SendTo before the catcher shrinks and m_up clears; the
    // parent then gets ET_ShutdownDone and key focus back.
    if (!m_up)
        return;
    if (xAboutBoxIsOpen())
        xAboutBoxClose();
    for (ButtonControl* p : m_pChecks)
        SendTo(p, ET_Shutdown);
    for (ButtonControl* p : m_pActions)
        SendTo(p, ET_Shutdown);
    for (ButtonControl* p : {m_pMinus, m_pPlus, m_pCaption})
        SendTo(p, ET_Shutdown);
    m_pCatcher->SetBounds({0, 0, 0, 0});
    m_up = false;
    for (int16_t c = 0; c < cNumChannels; ++c)
        m_pAnim->StopScene(c);
    PostTo(m_pParent, ET_ShutdownDone);
    PostTo(m_pParent, ET_KeySetFocus);
    m_pKeys->SetActive(0);
    SetActive(0);
    xTrace("ControlPanelUI: Shutdown.");
}

int16_t ControlPanelUI::Handle(Event& event)
{
    EventHandler* pSource = event.GetSource();
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 0;
    case ET_Shutdown:
        Shutdown();
        return 0;
    case ET_StartupDone:
        // The panel's own and the animation's ET_StartupDone don't count as controls starting.
        if (pSource != this && pSource != m_pAnim)
            OnControlStarted(pSource);
        return 0;
    case ET_Key:
        if (pSource == m_pKeys)
        {
            int16_t key = 0;
            event.GetParam(0, key);
            OnKey(key);
        }
        return 0;
    case ET_KeyLostFocus:
        // The panel takes focus back whenever it loses it while up.
        if (m_up)
            SendTo(m_pKeys, ET_KeySetFocus);
        return 0;
    case ET_ButtonDown:
        if (pSource == m_pMinus)
            SetVolumeLevel(std::max(m_level - 1, 0));
        else if (pSource == m_pPlus)
            SetVolumeLevel(std::min(m_level + 1, cLevels - 1));
        return 0;
    case ET_ButtonSelected:
    case ET_ButtonNotSelected: {
        const bool selected = event.GetType() == ET_ButtonSelected;
        // Check boxes follow selection both ways; action buttons act only on selection, and their
        // deselection is ignored.
        if (const int check = IndexOf(m_pChecks, eNumSwitches, pSource); check >= 0)
            SetSwitch(check, selected ? 1 : 0);
        else if (const int action = IndexOf(m_pActions, eNumActions, pSource); action >= 0 && selected)
            RunAction(action);
        return 0;
    }
    default:
        return 0;
    }
}
