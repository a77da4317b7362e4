// The control panel over the show (Escape): the host voice, music and sound-effects switches, seven volume
// steps and the New Room, Resume and Exit actions. While up it holds the keyboard and swallows every click
// outside its own buttons. The switches and the level are the player's stored settings.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>

class AnimateService;
class ButtonControl;
class ButtonStyle;
class KeyboardService;
class MouseService;

class ControlPanelUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 1000;
    static constexpr int32_t cLevels = 7;
    enum Switch : int
    {
        eHostVoice,
        eMusic,
        eSoundEffects,
        eNumSwitches,
    };
    enum Action : int
    {
        eNewRoom,
        eResume,
        eExit,
        eNumActions,
    };

    explicit ControlPanelUI(EventHandler* pParent);
    ~ControlPanelUI() override;
    void Init(int16_t depth);
    int16_t Handle(Event& event) override;

    bool IsUp() const { return m_up; }
    bool IsActionTaken() const { return m_actionTaken; }
    bool GetSwitch(int which) const { return which >= 0 && which < eNumSwitches && m_switch[which]; }
    int32_t GetLevel() const { return m_level; }
    ButtonControl* GetCheckBox(int which) const { return m_pChecks[which]; }
    ButtonControl* GetActionButton(int which) const { return m_pActions[which]; }

    // Sets the master volume of a level 0-6 and writes it as "Volume"; any other level is refused with an
    // "Attention:" line (a setting read from a file may hold anything). True when applied.
    static bool ApplyVolumeLevel(int32_t level);
    // The level of a master volume: its percentage when that is one of the steps, else 3.
    static int32_t LevelOfVolume(double volume);
    static int32_t PercentOfLevel(int32_t level);

private:
    void Startup();
    void Shutdown();
    void OnControlStarted(EventHandler* pSource);
    void OnKey(int16_t key);
    void SetSwitch(int which, int value);
    void SetVolumeLevel(int32_t level);
    void RunAction(int which);
    void SelectAction(int which);
    void Play(int16_t channel, int16_t scene, int16_t depth);
    int IndexOf(ButtonControl* const* buttons, int count, const EventHandler* pSource) const;
    static int32_t LevelFromSound();

    int16_t m_depth = 0;
    AnimateService* m_pAnim = nullptr;
    KeyboardService* m_pKeys = nullptr;
    MouseService* m_pCatcher = nullptr;
    ButtonStyle* m_pStyles[4] = {};
    ButtonControl* m_pChecks[eNumSwitches] = {};
    ButtonControl* m_pActions[eNumActions] = {};
    ButtonControl* m_pMinus = nullptr;
    ButtonControl* m_pPlus = nullptr;
    ButtonControl* m_pCaption = nullptr;
    bool m_up = false;
    bool m_starting = false;
    bool m_actionTaken = false;
    bool m_switch[eNumSwitches] = {true, true, true};
    bool m_checkStarted[eNumSwitches] = {};
    int32_t m_level = 3;
};
