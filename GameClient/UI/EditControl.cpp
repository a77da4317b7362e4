// The edit field: opening and closing scenes, the line editor, focus, caret and key clicks.
#include "GameClient/UI/EditControl.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "GameClient/Input/KeyboardService.h"
#include "GameClient/Sound/SoundEffectsService.h"
#include "GameClient/Sound/SoundService.h"
#include "GameClient/Text/TextStrip.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstring>

namespace
{
// Opening sound, key click and the sound of a full line; clicks use cClickChannel, so StopEffects
// on cEffectsChannel after opening leaves them alone.
constexpr int32_t cEffectOpen = 5;
constexpr int32_t cEffectClick = 9;
constexpr int32_t cEffectFull = 19;
constexpr int16_t cEffectsChannel = 3;
constexpr int16_t cClickChannel = 1;
// The mark itself (0x7F) never enters the line: it is how the caret is drawn.
constexpr int16_t cFirstPrintable = 32;
// Only key codes 32 to 126 are typed into the line; everything else is an edit key handled in
// OnKey or is ignored.
constexpr int16_t cLastPrintable = 126;
} // namespace

EditControl::EditControl(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("EditControl");
    SetActive(0);
}

EditControl::~EditControl()
{
    // The channels are stopped while the animation service still exists; it is deleted last.
    if (m_pAnim)
        StopChannels();
    delete m_pBlink;
    delete m_pSfx;
    delete m_pKeys;
    delete m_pAnim;
}

void EditControl::Init(int textSlot, int32_t art, int16_t background, int16_t closing, int16_t opening,
                       int16_t caret, int16_t depth, int16_t caretStyle)
{
    if (m_pAnim)
    {
        xReportHere("ERROR: EditControl::Init() called twice.");
        return;
    }
    m_slot = textSlot;
    m_scenes[eChannelBackground] = background;
    m_scenes[eChannelClosing] = closing;
    m_scenes[eChannelOpening] = opening;
    m_scenes[eChannelCaret] = caret;
    m_depth = depth;
    m_caretStyle = caretStyle;
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(art, cScreenRect, false);
    m_pKeys = xNew KeyboardService(this, false);
    m_pKeys->SetActive(0);
    m_pSfx = xNew SoundEffectsService(this, 0);
    m_pSfx->Init();
    m_pBlink = xNew TimerEventHandler(this);
    if (TextStrip* pText = AnimateService::GetTextStrips())
    {
        // Room for a full line, the caret mark and the end.
        const TextSlot* s = pText->GetSlot(textSlot);
        // A slot smaller than cMaxLength + 2 = 258 characters is grown to that size; a larger slot
        // is left as it is.
        if (s && s->characters < cMaxLength + 2)
            pText->SetCharacters(textSlot, cMaxLength + 2);
        pText->SetEditSlot(textSlot, true);
    }
}

int EditControl::GetText(char* buffer, int length) const
{
    if (!buffer || length <= 0)
        return 0;
    // A length of 10 with a 20-character line copies 9 characters and writes the NUL at buffer[9].
    const int n = std::min(length - 1, GetLength());
    std::memcpy(buffer, m_line.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

void EditControl::SetText(const char* text)
{
    if (text && *text)
    {
        xReportHere("ERROR: EditControl::SetText() code not written yet.");
        return;
    }
    m_line.clear();
    m_caret = 0;
    ShowLine();
}

void EditControl::Play(int16_t channel, int16_t scene)
{
    // A scene of 0 or less means the art has none, so that channel plays nothing.
    if (!m_pAnim || scene <= 0)
        return;
    AnimatePlayRequest r;
    r.channel = channel;
    r.first = scene;
    r.flags = 1;
    r.depth = m_depth;
    m_pAnim->Play(r);
}

void EditControl::PlayEffect(int32_t effect, int16_t channel)
{
    if (m_pSfx && SoundEffectsService::GetEffectSlot(effect) >= 0)
        m_pSfx->PlayEffect(effect, 1, channel);
}

void EditControl::StopChannels()
{
    for (int16_t c = eChannelBackground; c <= eChannelCaret; ++c)
        if (m_pAnim->IsChannelActive(c))
            m_pAnim->StopScene(c);
}

void EditControl::Open()
{
    m_waitingSound = false;
    // Opening always starts from an empty line, with the caret at 0 and no mark shown.
    StopChannels();
    m_opening = true;
    Play(eChannelBackground, m_scenes[eChannelBackground]);
    m_line.clear();
    m_caret = 0;
    m_caretShown = false;
    ShowLine();
    xTrace("EditControl: Startup");
    // Art without a background scene opens at once.
    if (m_scenes[eChannelBackground] <= 0)
    {
        // Carrying the background channel and the animation service as its source, this event
        // passes Handle's checks as if the background had reached its wait, so the opening scene
        // is played next.
        Event waiting(ET_AnimateWaiting);
        waiting.SetParam(0, static_cast<int32_t>(eChannelBackground));
        waiting.SetSource(m_pAnim);
        Handle(waiting);
    }
}

void EditControl::Close()
{
    // Keys stop being taken at once, while the closing scene is still playing.
    m_open = false;
    m_enabled = false;
    StopCaret();
    m_closing = true;
    Play(eChannelClosing, m_scenes[eChannelClosing]);
    xTrace("EditControl: Shutdown");
    if (m_scenes[eChannelClosing] <= 0)
    {
        // Without a closing scene, this event on the closing channel finishes the close at once
        // through Handle.
        Event done(ET_AnimateDone);
        done.SetParam(0, static_cast<int32_t>(eChannelClosing));
        done.SetSource(m_pAnim);
        Handle(done);
    }
}

void EditControl::ShutdownQuick()
{
    // The parent is told the control is done first, without waiting for any scene.
    if (m_pParent)
        PostTo(m_pParent, ET_ShutdownDone);
    if (m_pAnim)
        StopChannels();
    StopCaret();
    m_open = m_opening = m_closing = m_waitingSound = false;
    m_enabled = false;
    if (m_pKeys)
        m_pKeys->SetActive(0);
    SetActive(0);
}

void EditControl::StartCaret()
{
    // Runs only once until StopCaret; with no timer handler there is never a caret.
    if (m_caretOn || !m_pBlink)
        return;
    m_caretOn = true;
    m_caretShown = true;
    if (m_caretStyle == eCaretBlink)
        m_pBlink->SetTimer(0, cCaretBlinkMs / 2, -1);
    Play(eChannelCaret, m_scenes[eChannelCaret]);
    ShowLine();
}

void EditControl::StopCaret()
{
    if (!m_caretOn)
        return;
    m_caretOn = false;
    m_caretShown = false;
    if (m_pBlink)
        m_pBlink->ClearTimer(0);
    if (m_pAnim && m_pAnim->IsChannelActive(eChannelCaret))
        m_pAnim->StopScene(eChannelCaret);
    ShowLine();
}

void EditControl::ShowLine()
{
    if (!m_pAnim || m_slot < 0)
        return;
    std::string shown = m_line;
    // The mark goes only into the copy shown, so m_line, GetText and GetLength never see it: line
    // "AB" with the caret at 1 shows A, mark, B.
    if (m_caretShown)
        shown.insert(static_cast<size_t>(m_caret), 1, cTextCursorMark);
    m_pAnim->SetText(m_slot, shown.c_str());
    m_pAnim->RedrawChannel(eChannelBackground);
}

void EditControl::OnKey(int16_t key)
{
    const int length = GetLength();
    switch (key)
    {
    case eKeyBackspace:
        if (m_caret > 0)
            m_line.erase(static_cast<size_t>(--m_caret), 1);
        break;
    case eKeyLeft:
        m_caret = std::max(0, m_caret - 1);
        break;
    case eKeyRight:
        m_caret = std::min(length, m_caret + 1);
        break;
    case eKeyDelete:
        if (m_caret < length)
            m_line.erase(static_cast<size_t>(m_caret), 1);
        break;
    case eKeyHome:
        m_caret = 0;
        break;
    case eKeyEnd:
        m_caret = length;
        break;
    default:
        if (key < cFirstPrintable || key > cLastPrintable)
            break;
        // A full line takes no more characters; the full sound plays only when key clicks are on.
        if (length >= cMaxLength)
        {
            if (m_keyClicks)
                PlayEffect(cEffectFull, cClickChannel);
            break;
        }
        // Inserts at the caret and then advances it, so the caret stays just after the typed
        // character.
        m_line.insert(static_cast<size_t>(m_caret++), 1, static_cast<char>(key));
        if (m_keyClicks)
            PlayEffect(cEffectClick, cClickChannel);
        break;
    }
    // Typing shows the caret at once, whatever the blink was doing.
    if (m_caretOn)
        m_caretShown = true;
    ShowLine();
}

int16_t EditControl::Handle(Event& event)
{
    const EventHandler* pSource = event.GetSource();
    // An event without parameter 0 reads as 0, which is also the background channel.
    const int32_t param0 = event.GetParamType(0) == ePTNone ? 0 : static_cast<int32_t>(event.GetParam(0));
    switch (event.GetType())
    {
    case ET_Startup:
        if (IsActive())
        {
            xTrace("Attention: EditControl started twice.");
            return 0;
        }
        SetActive(1);
        if (m_pKeys)
            m_pKeys->SetActive(1);
        if (m_pSfx && m_pSfx->GetSoundService())
            m_pSfx->GetSoundService()->SetActive(1);
        // When the open sound is on and its slot exists, opening waits for that effect's start
        // event; otherwise the field opens at once.
        if (m_openWithSound && SoundEffectsService::GetEffectSlot(cEffectOpen) >= 0)
        {
            m_waitingSound = true;
            PlayEffect(cEffectOpen, cEffectsChannel);
        }
        else
            Open();
        return 0;
    case ET_SoundEffectsSfxStart:
        if (m_waitingSound && pSource == m_pSfx)
            Open();
        return 0;
    case ET_AnimateWaiting:
        if (pSource != m_pAnim || !m_opening)
            return 0;
        // The background at rest starts the opening scene. The field opens when that scene waits,
        // or at once when the art has no opening scene.
        if (param0 == eChannelBackground)
        {
            Play(eChannelOpening, m_scenes[eChannelOpening]);
            if (m_scenes[eChannelOpening] > 0)
                return 0;
        }
        else if (param0 != eChannelOpening)
            return 0;
        m_opening = false;
        m_open = true;
        // The field opens enabled unless SetEnableOnOpen(false) was called.
        m_enabled = m_enableOnOpen;
        if (m_openWithSound && m_pSfx)
            m_pSfx->StopEffects(cEffectsChannel);
        if (m_pParent)
            PostTo(m_pParent, ET_StartupDone);
        if (m_hasFocus && m_enabled)
            StartCaret();
        return 0;
    case ET_AnimateDone:
        // Only the end of the closing channel during a close finishes the shutdown.
        if (pSource == m_pAnim && param0 == eChannelClosing && m_closing)
        {
            m_closing = false;
            StopChannels();
            if (m_pKeys)
                m_pKeys->SetActive(0);
            SetActive(0);
            if (m_pParent)
                PostTo(m_pParent, ET_ShutdownDone);
        }
        return 0;
    case ET_Shutdown:
        if (IsActive() && !m_closing)
            Close();
        return 0;
    case ET_ShutdownQuick:
        ShutdownQuick();
        return 0;
    case ET_Key:
        if (m_open && m_enabled)
        {
            int16_t key = 0;
            event.GetParam(0, key);
            OnKey(key);
        }
        // Every key goes on to the parent whether or not the field took it, and the parent's
        // answer is returned.
        return m_pParent ? SendTo(m_pParent, event) : 0;
    case ET_Enable:
        m_enabled = true;
        xTrace("EditControl: Enabled.");
        if (m_hasFocus && m_open)
            StartCaret();
        return 0;
    case ET_Disable:
        m_enabled = false;
        xTrace("EditControl: Disabled.");
        StopCaret();
        return 0;
    case ET_KeySetFocus:
    case ET_KeyChangeFocus:
        if (m_pKeys)
        {
            // A fresh event of the same type is sent to the keyboard service, so only the type is
            // relayed, not the parameters.
            Event relay(event.GetType());
            return SendTo(m_pKeys, relay);
        }
        return 0;
    case ET_KeyGotFocus:
        m_hasFocus = true;
        if (m_enabled)
        {
            xTrace("EditControl: Got keyboard focus.");
            StartCaret();
        }
        return m_pParent ? SendTo(m_pParent, event) : 0;
    case ET_KeyLostFocus:
        m_hasFocus = false;
        xTrace("EditControl: Lost keyboard focus.");
        StopCaret();
        return m_pParent ? SendTo(m_pParent, event) : 0;
    case ET_Timer:
        // Ticks are ignored after StopCaret, which also clears the timer.
        if (pSource == m_pBlink && m_caretOn)
        {
            m_caretShown = !m_caretShown;
            ShowLine();
        }
        return 0;
    default:
        return EventHandler::Handle(event);
    }
}
