/*
 * Drives a screen button with two animation slaves and, unless it is inert, a mouse service. The
 * style slave plays the style's normal or selected scene on channel 0, and the area slave plays
 * the owner's area scene on channel 1, one depth above it. Init must run once before Startup: it
 * takes the scene's frame as the hit area, finds or adds the label's text slot and creates the
 * mouse service. Mouse events reach MouseDown and MouseUp through Handle, which press and redraw
 * the area, post events to the parent and, on a click inside, change the selection by kind. The
 * label colour is recomputed whenever the enabled state, the selection or the chosen colour
 * changes.
 */
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonStyle.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xTrace.h"

ButtonControl::ButtonControl(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ButtonControl");
    SetActive(0);
}

ButtonControl::~ButtonControl()
{
    ReleaseMouse();
    delete m_pMouse;
    delete m_pAreaAnim;
    delete m_pStyleAnim;
}

void ButtonControl::Init(const char* style, int32_t art, int16_t scene, int16_t kind, int16_t depth)
{
    // The area slave exists only after Init, so a second call is reported and ignored.
    if (m_pAreaAnim)
    {
        xReportHere("ButtonControl::Init called twice.");
        return;
    }
    m_style = style ? style : "";
    m_art = art;
    m_scene = scene;
    // Out-of-range kinds fall back to push; kind 7, say, becomes ePush (1).
    m_kind = (kind >= eInert && kind <= eSticky) ? kind : static_cast<int16_t>(ePush);
    m_depth = depth;
    SetBounds(cScreenRect);

    // The style slave starts with no art (-1); DrawStyle loads the style's art when it first
    // draws.
    m_pStyleAnim = xNew AnimateService(this, 0);
    m_pStyleAnim->Startup(-1, cScreenRect, false);
    m_pAreaAnim = xNew AnimateService(this, 0);
    m_pAreaAnim->Startup(art, cScreenRect, false);

    const int layout = ArtContract::ShowLayout();
    xRect frame;
    // The frame comes from the loaded art when it is not simulating, otherwise from the contract
    // row for this layout; with neither, it keeps its constructed value.
    if (m_pAreaAnim->IsArtLoaded() && !m_pAreaAnim->IsSimulating())
        frame = m_pAreaAnim->GetFrameBounds(scene);
    else if (const ArtContractRow* row = ArtContract::FindScene(art, scene, layout))
        frame = xRect{row->left, row->top, row->right, row->bottom};
    m_area = {frame.left, frame.top, frame.right, frame.bottom};

    // The label slot: the label box the contract gives this area, shared by every button on it.
    if (const int32_t box = ArtContract::LabelBox(art, scene, layout))
        if (TextStrip* text = AnimateService::GetTextStrips())
        {
            // Looking the box up first lets buttons on the same box share one slot instead of each
            // adding its own.
            m_labelSlot = text->FindSlot(static_cast<int16_t>(box));
            if (m_labelSlot < 0)
                m_labelSlot = text->AddSlot(static_cast<int16_t>(box));
        }

    // An inert button never gets a mouse service, so m_pMouse stays null and MouseDown returns
    // before touching it.
    if (m_kind != eInert)
    {
        m_pMouse = xNew MouseService(this, false);
        m_pMouse->SetDepth(depth);
        PlaceMouse();
    }
    // Init leaves the button stopped, so PlaceMouse above gave the mouse service zero bounds.
    SetActive(0);
}

HandlerRect ButtonControl::GetArea() const
{
    // The frame moved by the offset; area {10,20,60,40} with offset (5,-3) gives {15,17,65,37}.
    return {static_cast<int16_t>(m_area.left + m_offset[0]), static_cast<int16_t>(m_area.top + m_offset[1]),
            static_cast<int16_t>(m_area.right + m_offset[0]),
            static_cast<int16_t>(m_area.bottom + m_offset[1])};
}

void ButtonControl::SetOffset(int16_t dx, int16_t dy)
{
    // An unchanged offset returns early, skipping the mouse move and the redraw of both channels.
    if (dx == m_offset[0] && dy == m_offset[1])
        return;
    m_offset[0] = dx;
    m_offset[1] = dy;
    PlaceMouse();
    // A stopped button is not redrawn here; Startup draws it at the current offset.
    if (IsActive())
    {
        DrawStyle();
        DrawArea();
    }
}

void ButtonControl::PlaceMouse()
{
    // A stopped button takes no clicks from what lies below it.
    if (m_pMouse)
        m_pMouse->SetBounds(IsActive() ? GetArea() : HandlerRect{0, 0, 0, 0});
}

void ButtonControl::Tell(uint32_t type)
{
    // A bare event type, without the button's numbers that PostButtonEvent adds.
    if (m_pParent)
        PostTo(m_pParent, type);
}

void ButtonControl::SetStyle(const char* style)
{
    m_style = style ? style : "";
    if (IsActive())
        DrawStyle();
}

void ButtonControl::SetNumbers(int32_t param0, int32_t param1)
{
    m_numbers[0] = param0;
    m_numbers[1] = param1;
}

void ButtonControl::SetLabel(const char* text)
{
    TextStrip* strip = AnimateService::GetTextStrips();
    if (m_labelSlot < 0 || !strip)
        return;
    strip->SetText(m_labelSlot, text);
    if (m_pAreaAnim)
        m_pAreaAnim->RedrawChannel(csAreaChannel);
}

void ButtonControl::SetColour(int16_t colour)
{
    // Only colours 0 to 3 are taken; any other value is ignored.
    if (colour < eColourNormal || colour > eColourDisabled)
        return;
    m_colour = colour;
    ApplyColour();
}

int16_t ButtonControl::GetShownColour() const
{
    // Disabled wins over a chosen colour, which wins over the selection; enabled, selected and set
    // to eColourOwn shows eColourOwn (2).
    if (!m_enabled)
        return eColourDisabled;
    if (m_colour != eColourNormal)
        return m_colour;
    return m_selected ? eColourSelected : eColourNormal;
}

void ButtonControl::ApplyColour()
{
    TextStrip* strip = AnimateService::GetTextStrips();
    if (m_labelSlot < 0 || !strip)
        return;
    strip->SetColorIndex(m_labelSlot, GetShownColour());
    if (m_pAreaAnim)
        m_pAreaAnim->RedrawChannel(csAreaChannel);
}

void ButtonControl::SetSelected(bool selected) { ChangeSelection(selected, 0); }

void ButtonControl::ChangeSelection(bool selected, int32_t who)
{
    // No change posts nothing, so setting the current state is silent.
    if (selected == m_selected)
        return;
    m_selected = selected;
    PostButtonEvent(selected ? ET_ButtonSelected : ET_ButtonNotSelected, who);
    if (IsActive())
        DrawStyle();
    // The colour is applied even while stopped, so the label is right at the next draw.
    ApplyColour();
}

void ButtonControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    // Disabling mid-press drops the press and the capture without posting ButtonUp or ButtonClick.
    if (!enabled && m_pressed)
    {
        m_pressed = false;
        ReleaseMouse();
        if (IsActive())
            DrawArea();
    }
    ApplyColour();
}

void ButtonControl::PostButtonEvent(uint32_t type, int32_t param2)
{
    if (!m_pParent)
        return;
    Event event(type);
    event.SetParam(0, m_numbers[0]);
    event.SetParam(1, m_numbers[1]);
    // A negative param2 (the default -1) leaves parameter 2 unset; selection changes pass 0 or 1.
    if (param2 >= 0)
        event.SetParam(2, param2);
    PostTo(m_pParent, event);
}

void ButtonControl::DrawStyle()
{
    if (!m_pStyleAnim)
        return;
    // Stopped before the lookup, so a missing style or a non-positive scene leaves the style
    // channel empty.
    m_pStyleAnim->StopScene(csStyleChannel);
    ButtonStyle* style = ButtonStyle::Find(m_style.c_str());
    if (!style)
    {
        xTrace("**** Attention: ButtonStyle never started up. ****");
        return;
    }
    const int32_t art = style->GetArt();
    const int16_t scene = style->GetScene(m_selected);
    if (art < 0 || scene <= 0)
        return;
    // The art is reloaded only when the id differs or the art is not loaded.
    if (m_pStyleAnim->GetArtId() != art || !m_pStyleAnim->IsArtLoaded())
    {
        if (m_pStyleAnim->IsArtLoaded())
            m_pStyleAnim->Unload();
        m_pStyleAnim->Load(art);
    }
    // The style's frame is drawn at the button's area.
    xRect frame;
    // While simulating, the frame keeps its constructed value and the offset is taken from it as
    // it is.
    if (!m_pStyleAnim->IsSimulating())
        frame = m_pStyleAnim->GetFrameBounds(scene);
    AnimatePlayRequest request;
    request.channel = csStyleChannel;
    request.first = scene;
    request.depth = m_depth;
    const HandlerRect area = GetArea();
    // Puts the style frame's top-left on the area's top-left; frame left 100 and area left 30 give
    // an x offset of -70.
    request.offset =
        xPoint{static_cast<int16_t>(area.left - frame.left), static_cast<int16_t>(area.top - frame.top)};
    m_pStyleAnim->Play(request);
}

void ButtonControl::DrawArea()
{
    if (!m_pAreaAnim || !m_pAreaAnim->IsArtLoaded())
        return;
    m_pAreaAnim->StopScene(csAreaChannel);
    AnimatePlayRequest request;
    request.channel = csAreaChannel;
    request.first = m_scene;
    // One above the style, so the area and its label draw over the style's frame.
    request.depth = static_cast<int16_t>(m_depth + 1);
    // Pressed, the label sits one pixel right and down.
    const int16_t shift = m_pressed ? 1 : 0;
    // The area scene already sits at its own place, so only the offset (and the press shift) is
    // added.
    request.offset =
        xPoint{static_cast<int16_t>(m_offset[0] + shift), static_cast<int16_t>(m_offset[1] + shift)};
    m_pAreaAnim->Play(request);
}

void ButtonControl::Startup()
{
    if (IsActive())
    {
        xReportHere("Trying to startup a button that is already active.");
        return;
    }
    SetActive(1);
    SetVisible(1);
    // Art let go for an update while the button was stopped comes back before it is drawn.
    if (m_pAreaAnim && !m_pAreaAnim->IsArtLoaded() && m_art >= 0)
        m_pAreaAnim->Load(m_art);
    PlaceMouse();
    m_pressed = false;
    m_opening = true;
    ApplyColour();
    DrawStyle();
    DrawArea();
    // Without loaded area art StartupDone is sent at once; otherwise Handle sends it on the area
    // slave's first waiting or done event while m_opening is set.
    if (!m_pAreaAnim || !m_pAreaAnim->IsArtLoaded())
    {
        m_opening = false;
        Tell(ET_StartupDone);
    }
}

void ButtonControl::Shutdown()
{
    if (IsActive())
    {
        m_selected = false;
        m_pressed = false;
        m_opening = false;
        ReleaseMouse();
        if (m_pStyleAnim)
            m_pStyleAnim->StopScene(csStyleChannel);
        if (m_pAreaAnim)
            m_pAreaAnim->StopScene(csAreaChannel);
        SetActive(0);
        PlaceMouse();
    }
    // ShutdownDone goes to the parent even when the button was already stopped.
    Tell(ET_ShutdownDone);
}

void ButtonControl::ReleaseMouse()
{
    // Releases only a capture this service holds, leaving another handler's capture alone.
    if (m_pMouse && m_pMouse->GetMaster() && m_pMouse->GetMaster()->GetCaptureHolder() == m_pMouse)
        m_pMouse->ReleaseCapture();
}

void ButtonControl::MouseDown()
{
    if (!IsActive() || !m_enabled || m_kind == eInert || m_pressed)
        return;
    m_pressed = true;
    // The capture is let go in MouseUp, when disabled, on Shutdown or in the destructor.
    m_pMouse->Capture();
    DrawArea();
    PostButtonEvent(ET_ButtonDown);
}

void ButtonControl::MouseUp(int16_t x, int16_t y)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    ReleaseMouse();
    DrawArea();
    PostButtonEvent(ET_ButtonUp);
    // The hit test is half-open: a point on the right or bottom edge counts as outside.
    const HandlerRect a = m_pMouse->GetArea();
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom)
        return; // outside: toggle and sticky keep their state
    PostButtonEvent(ET_ButtonClick);
    // Push ends unselected, toggle flips, sticky ends selected; each goes through ChangeSelection
    // with who = 1.
    if (m_kind == ePush)
        ChangeSelection(false, 1);
    else if (m_kind == eToggle)
        ChangeSelection(!m_selected, 1);
    else if (m_kind == eSticky)
        ChangeSelection(true, 1);
}

int16_t ButtonControl::Handle(Event& event)
{
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 1;
    case ET_Shutdown:
        Shutdown();
        return 1;
    case ET_Enable:
        SetEnabled(true);
        return 1;
    case ET_Disable:
        SetEnabled(false);
        return 1;
    case ET_MouseButtonDown:
        // Mouse events from other sources are still consumed by returning 1.
        if (event.GetSource() == m_pMouse)
            MouseDown();
        return 1;
    case ET_MouseButtonUp:
        if (event.GetSource() == m_pMouse)
        {
            int16_t x = 0, y = 0;
            event.GetParam(2, x);
            event.GetParam(3, y);
            MouseUp(x, y);
        }
        return 1;
    case ET_MouseMove:
        return 1;
    case ET_AnimateWaiting:
    case ET_AnimateDone:
        // Only the area slave's events end the opening; the style slave's are ignored here.
        if (event.GetSource() == m_pAreaAnim && m_opening)
        {
            m_opening = false;
            Tell(ET_StartupDone);
        }
        return 1;
    default:
        return EventHandler::Handle(event);
    }
}
