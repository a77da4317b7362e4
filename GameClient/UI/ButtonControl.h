// A button of a screen: the area scene of its owner's art (the frame's rectangle is the hit area and its
// external text part draws the label) over its style's normal or selected scene. Kinds: inert (a caption
// that ignores the mouse), push, toggle, sticky. Events go to the parent with parameters 0 and 1 = the
// button's two numbers and, for a selection change, 2 = 1 when the player made it, 0 when the program did.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>

class AnimateService;
class MouseService;

class ButtonControl : public EventHandler
{
public:
    enum : int16_t
    {
        eInert = 0,
        ePush = 1,
        eToggle = 2,
        eSticky = 3,
    };
    // Label colours (the label slot's four colours).
    enum : int16_t
    {
        eColourNormal = 0,
        eColourSelected = 1,
        eColourOwn = 2,
        eColourDisabled = 3,
    };
    // Channels of its two animation slaves.
    static constexpr int16_t csStyleChannel = 0;
    static constexpr int16_t csAreaChannel = 1;

    explicit ButtonControl(EventHandler* pParent);
    ~ButtonControl() override;
    int16_t Handle(Event& event) override;

    // Style name, the owner's art and the area scene in it, the kind and the drawing depth.
    void Init(const char* style, int32_t art, int16_t scene, int16_t kind, int16_t depth = 0);
    void SetStyle(const char* style);
    void SetNumbers(int32_t param0, int32_t param1);
    void SetLabel(const char* text);
    // The label's colour while enabled and not shown selected (eColourNormal or eColourOwn, say).
    void SetColour(int16_t colour);
    void SetSelected(bool selected);
    void SetEnabled(bool enabled);
    // Moves the button (drawing and hit area) by an offset from its scene's place (a scroll bar's slider).
    void SetOffset(int16_t dx, int16_t dy);

    bool IsSelected() const { return m_selected; }
    bool IsEnabled() const { return m_enabled; }
    bool IsPressed() const { return m_pressed; }
    int16_t GetKind() const { return m_kind; }
    int16_t GetScene() const { return m_scene; }
    // The colour the label is drawn in now.
    int16_t GetShownColour() const;
    // The label's text slot, -1 when the area has no label box.
    int GetLabelSlot() const { return m_labelSlot; }
    // The hit area in the parent's coordinates, with the offset.
    HandlerRect GetArea() const;

private:
    void Startup();
    void Shutdown();
    void MouseDown();
    void MouseUp(int16_t x, int16_t y);
    void PostButtonEvent(uint32_t type, int32_t param2 = -1);
    // Changes the selection; who: 0 by the program, 1 by the player.
    void ChangeSelection(bool selected, int32_t who);
    void DrawStyle();
    void DrawArea();
    void ApplyColour();
    void ReleaseMouse();
    void Tell(uint32_t type);

    AnimateService* m_pStyleAnim = nullptr;
    AnimateService* m_pAreaAnim = nullptr;
    MouseService* m_pMouse = nullptr;
    std::string m_style;
    int32_t m_art = -1;
    int16_t m_scene = 0;
    int16_t m_kind = ePush;
    int16_t m_depth = 0;
    int32_t m_numbers[2] = {-1, -1};
    int16_t m_colour = eColourNormal;
    int m_labelSlot = -1;
    HandlerRect m_area = {0, 0, 0, 0}; // the scene's frame
    int16_t m_offset[2] = {0, 0};
    bool m_selected = false;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_opening = false;
};
