// The category choice: four category buttons; the player the ZireZir names picks one by clicking it or by
// the chat command until the time is up, everybody else reads who is choosing.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <vector>

class AnimateService;
class BackgroundService;
class ButtonControl;
class ButtonStyle;
class GridControl;
class HostVoiceService;
class QuorGameService;
class TimerControl;

class CategoriesUI : public EventHandler
{
public:
    static constexpr int32_t cArt = 26000;
    static constexpr int32_t cPhraseChoose = 1215;
    static constexpr int cRows = 4;
    enum : int
    {
        eSlotTitle = 163,
        eSlotInstruction = 164,
    };
    enum : int16_t
    {
        eChannelBoard = 0,
        eChannelExit = 1,
        eChannelInstruction = 2,
    };
    enum : int16_t
    {
        eSceneBoard = 1,
        eSceneExit = 5,
        eSceneInstruction = 21,
        eSceneFirstRow = 31, // rows at 31, 33, 35, 37
    };

    explicit CategoriesUI(EventHandler* pParent);
    ~CategoriesUI() override;
    int16_t Handle(Event& event) override;

    // Whether the player may choose now (read by the UI manager's chat gate).
    bool IsChoiceOpen() const { return m_up && m_chooser && m_choiceOpen; }
    bool IsChooser() const { return m_chooser; }
    ButtonControl* GetButton(int row) const;

private:
    void StartCategories(const Event& event);
    void ListEvent(const Event& event);
    void Choose(Event& event);
    void ChatCommand(const Event& event);
    void ChatLine(const char* text);
    void Play(int16_t channel, int16_t scene, bool holds);
    void StopAll();
    void StyleLabels();
    void ReleaseResources();

    QuorGameService* m_pGame = nullptr;
    BackgroundService* m_pBackground = nullptr;
    AnimateService* m_pAnim = nullptr;
    HostVoiceService* m_pVoice = nullptr;
    TimerControl* m_pTimer = nullptr;
    GridControl* m_pGrid = nullptr;
    bool m_up = false;
    bool m_choiceOpen = false;
    bool m_chooser = false;
    bool m_closing = false;
    std::vector<ButtonStyle*> m_ownStyles;
};
