// A vertical scroll bar: a held track scene, line-up and line-down buttons (styles "ScrollUp" and
// "ScrollDown") and a slider (style "Slider") placed along the track for the view's first line. Its
// parent gets ET_ScrollLineUp / ET_ScrollLineDown from the buttons, ET_ScrollPageUp / ET_ScrollPageDown
// from a press on the track above or below the slider, and ET_ScrollTrack (parameter 0 = the first line)
// while the slider is dragged; ET_ScrollPosition (parameter 0) places the slider.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>

class AnimateService;
class ButtonControl;
class ButtonStyle;
class MouseService;

class ScrollBarControl : public EventHandler
{
public:
    static constexpr int16_t csTrackChannel = 0;

    explicit ScrollBarControl(EventHandler* pParent);
    ~ScrollBarControl() override;
    int16_t Handle(Event& event) override;

    // The scenes of art: the track (held), the two buttons' areas and the slider's area at the track's top.
    void Init(int32_t art, int16_t trackScene, int16_t upScene, int16_t downScene, int16_t sliderScene,
              int16_t depth = 0);
    // Lines in all, lines shown, and the first shown line.
    void SetRange(int total, int shown, int top);
    int GetTop() const { return m_top; }
    int GetMaxTop() const { return m_total > m_shown ? m_total - m_shown : 0; }
    // The slider's offset from its scene's place along the track.
    int16_t GetSliderOffset() const { return m_sliderOffset; }
    ButtonControl* GetUpButton() const { return m_pUp; }
    ButtonControl* GetDownButton() const { return m_pDown; }
    ButtonControl* GetSlider() const { return m_pSlider; }

private:
    void PlaceSlider();
    int Travel() const;
    int LineAt(int16_t y) const;
    void Press(int16_t y);
    void Drag(int16_t y);
    void Tell(uint32_t type, int32_t param0);
    void Startup();
    void Shutdown();

    AnimateService* m_pAnim = nullptr;
    MouseService* m_pTrackMouse = nullptr;
    ButtonControl* m_pUp = nullptr;
    ButtonControl* m_pDown = nullptr;
    ButtonControl* m_pSlider = nullptr;
    ButtonStyle* m_ownStyles[3] = {};  // the parts' styles this bar registered itself
    int16_t m_trackScene = 0;
    int16_t m_depth = 0;
    HandlerRect m_track = {0, 0, 0, 0};  // where the slider may go: between the two buttons
    HandlerRect m_slider = {0, 0, 0, 0}; // the slider's scene rectangle
    int m_total = 0;
    int m_shown = 1;
    int m_top = 0;
    int16_t m_sliderOffset = 0;
    bool m_dragging = false;
    int16_t m_grab = 0; // where in the slider the pointer holds it
    int m_pending = 0;  // start-up or shutdown answers still awaited from the parts
    bool m_opening = false;
    bool m_closing = false;
};
