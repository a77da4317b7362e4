// The edit field of the screens: a one-line editor of at most 256 characters drawn in a text slot, with a
// blinking caret, opened and closed by scenes of its art and fed by a keyboard service slave.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>

class AnimateService;
class KeyboardService;
class SoundEffectsService;
class TimerEventHandler;

class EditControl : public EventHandler
{
public:
    static constexpr int cMaxLength = 256;
    static constexpr uint32_t cCaretBlinkMs = 600;
    // Channels of the control's scenes.
    enum : int16_t
    {
        eChannelBackground = 0,
        eChannelClosing = 1,
        eChannelOpening = 2,
        eChannelCaret = 3,
    };
    // Caret styles: 0 the mark blinks in the text; 1 it stays on (the caret scene, if any, blinks).
    enum : int16_t
    {
        eCaretBlink = 0,
        eCaretSteady = 1,
    };
    // Key codes beside the printable characters.
    enum : int16_t
    {
        eKeyBackspace = 8,
        eKeyLeft = 18,
        eKeyRight = 19,
        eKeyDelete = 23,
        eKeyHome = 24,
        eKeyEnd = 25,
    };

    explicit EditControl(EventHandler* pParent);
    ~EditControl() override;
    int16_t Handle(Event& event) override;

    // Scenes of art: background (channel 0), closing (1), opening (2), caret (3, 0 for none).
    void Init(int textSlot, int32_t art, int16_t background, int16_t closing, int16_t opening, int16_t caret,
              int16_t depth, int16_t caretStyle);
    // Copies at most length - 1 characters and ends the buffer with NUL; returns the characters copied.
    int GetText(char* buffer, int length) const;
    int GetLength() const { return static_cast<int>(m_line.size()); }
    // Only clearing is supported: a null or empty text.
    void SetText(const char* text);
    void SetOpenWithSound(bool on) { m_openWithSound = on; }
    void SetKeyClicks(bool on) { m_keyClicks = on; }
    // Off: the field opens disabled and takes keys only after ET_Enable.
    void SetEnableOnOpen(bool on) { m_enableOnOpen = on; }

    int GetCaret() const { return m_caret; }
    bool IsOpen() const { return m_open; }
    bool IsEnabled() const { return m_enabled; }
    bool HasFocus() const { return m_hasFocus; }
    AnimateService* GetAnimate() const { return m_pAnim; }
    SoundEffectsService* GetEffects() const { return m_pSfx; }

private:
    void Open();
    void Close();
    void ShutdownQuick();
    void StopChannels();
    void OnKey(int16_t key);
    void StartCaret();
    void StopCaret();
    void ShowLine();
    void Play(int16_t channel, int16_t scene);
    void PlayEffect(int32_t effect, int16_t channel);

    AnimateService* m_pAnim = nullptr;
    KeyboardService* m_pKeys = nullptr;
    SoundEffectsService* m_pSfx = nullptr;
    TimerEventHandler* m_pBlink = nullptr;
    int m_slot = -1;
    int16_t m_scenes[4] = {};
    int16_t m_depth = 0;
    int16_t m_caretStyle = eCaretBlink;
    std::string m_line;
    int m_caret = 0;
    bool m_caretOn = false;    // the caret runs (focus and enabled)
    bool m_caretShown = false; // the mark is in the text now
    bool m_enabled = false;
    bool m_hasFocus = false;
    bool m_openWithSound = false;
    bool m_enableOnOpen = true;
    bool m_keyClicks = false;
    bool m_opening = false;      // waiting for the opening scenes
    bool m_waitingSound = false; // waiting for effect 5's start before opening
    bool m_open = false;
    bool m_closing = false;
};
