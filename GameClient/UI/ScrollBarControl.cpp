/*
 * A vertical scroll bar that turns button clicks, track presses and slider drags into scroll
 * events for its parent, and places its slider from the range the parent gives. Init builds the
 * animation, the three part buttons and a mouse service for the track, and derives the track
 * rectangle from the parts' areas. SetRange and PlaceSlider map a first line to a pixel offset;
 * Press, Drag and LineAt map a pointer position back to a line. Startup and Shutdown forward to
 * the three buttons and count their answers before telling the parent. Init must run before the
 * first ET_Startup, because Startup uses the track mouse service without a check.
 */
#include "GameClient/UI/ScrollBarControl.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/UI/ButtonControl.h"
#include "GameClient/UI/ButtonStyle.h"
#include "XPlat/X/xAssert.h"
#include <algorithm>

// Stays inactive until ET_Startup arrives.
ScrollBarControl::ScrollBarControl(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ScrollBarControl");
    SetActive(0);
}

ScrollBarControl::~ScrollBarControl()
{
    // A capture the track still holds is released before the service is deleted, so the capture is
    // not left with a deleted service.
    if (m_pTrackMouse && MouseService::GetMaster() &&
        MouseService::GetMaster()->GetCaptureHolder() == m_pTrackMouse)
        m_pTrackMouse->ReleaseCapture();
    delete m_pTrackMouse;
    delete m_pUp;
    delete m_pDown;
    delete m_pSlider;
    // Only the styles this bar registered in Init are deleted; unused slots are null, and deleting
    // null does nothing.
    for (ButtonStyle* style : m_ownStyles)
        delete style;
    delete m_pAnim;
}

void ScrollBarControl::Init(int32_t art, int16_t trackScene, int16_t upScene, int16_t downScene,
                            int16_t sliderScene, int16_t depth)
{
    // m_pAnim is set only here, so it also marks that Init has already run.
    if (m_pAnim)
    {
        xReportHere("ScrollBarControl::Init called twice.");
        return;
    }
    m_trackScene = trackScene;
    m_depth = depth;
    SetBounds(cScreenRect);
    m_pAnim = xNew AnimateService(this, 0);
    m_pAnim->Startup(art, cScreenRect, false);

    // The bar's parts are drawn by its own scenes: their styles carry no frame. They are registered here
    // unless the art registered them already.
    int owned = 0;
    // At most three styles are made, matching the three slots of m_ownStyles. A style the art
    // already registered is left to its owner.
    for (const char* name : {"ScrollUp", "ScrollDown", "Slider"})
        if (!ButtonStyle::Find(name))
        {
            m_ownStyles[owned] = xNew ButtonStyle(name, ButtonStyle::eFrameless);
            m_ownStyles[owned++]->Startup();
        }

    // The buttons lie above the track's own mouse area; the slider only shows where the view is.
    m_pUp = xNew ButtonControl(this);
    // The buttons sit at depth + 2, above the track's mouse area at depth + 1, so a click on a
    // button is not also taken as a track press.
    m_pUp->Init("ScrollUp", art, upScene, ButtonControl::ePush, static_cast<int16_t>(depth + 2));
    m_pDown = xNew ButtonControl(this);
    m_pDown->Init("ScrollDown", art, downScene, ButtonControl::ePush, static_cast<int16_t>(depth + 2));
    m_pSlider = xNew ButtonControl(this);
    m_pSlider->Init("Slider", art, sliderScene, ButtonControl::eInert, static_cast<int16_t>(depth + 2));

    const HandlerRect up = m_pUp->GetArea(), down = m_pDown->GetArea();
    m_slider = m_pSlider->GetArea();
    // The track spans the slider's width, from the up button's bottom to the down button's top.
    // For example, up.bottom 20 and down.top 200 give a track 180 pixels tall.
    m_track = {m_slider.left, up.bottom, m_slider.right, down.top};
    // The track takes clicks only while the bar runs.
    m_pTrackMouse = xNew MouseService(this, false);
    // Empty bounds keep the track from taking clicks until Startup gives it m_track.
    m_pTrackMouse->SetBounds({0, 0, 0, 0});
    m_pTrackMouse->SetDepth(depth + 1);
    SetActive(0);
}

// How far the slider's top can move: the track height minus the slider height, never below 0. For
// example, a 180-pixel track and a 30-pixel slider give 150.
int ScrollBarControl::Travel() const
{
    return std::max(0, (m_track.bottom - m_track.top) - (m_slider.bottom - m_slider.top));
}

void ScrollBarControl::SetRange(int total, int shown, int top)
{
    // total is kept at 0 or above and shown at 1 or above, so GetMaxTop is never negative and the
    // clamp below has a valid range. With total 100 and shown 20, maxTop is 80, and a top of 95
    // becomes 80.
    m_total = std::max(0, total);
    m_shown = std::max(1, shown);
    m_top = std::clamp(top, 0, GetMaxTop());
    // During a drag the slider stays where the pointer put it; the new position applies when the
    // drag ends.
    if (!m_dragging)
        PlaceSlider();
}

void ScrollBarControl::PlaceSlider()
{
    const int maxTop = GetMaxTop();
    // The first line is scaled onto the travel. For example, top 40, maxTop 80 and travel 150 give
    // y 75. When everything fits (maxTop 0), the slider stays at the track's top.
    const int y = maxTop > 0 ? m_top * Travel() / maxTop : 0;
    // The offset is measured from the slider scene's own place, which lies at the track's top, so
    // y 75 gives an offset of 75.
    m_sliderOffset = static_cast<int16_t>(m_track.top + y - m_slider.top);
    if (m_pSlider)
        m_pSlider->SetOffset(0, m_sliderOffset);
}

int ScrollBarControl::LineAt(int16_t y) const
{
    const int travel = Travel();
    if (travel <= 0)
        return 0;
    // The inverse of PlaceSlider: the pointer less the grab point, measured along the track and
    // clamped to the travel.
    const int along = std::clamp(y - m_grab - m_track.top, 0, travel);
    // The result is rounded to the nearest line. For example, along 75, maxTop 80 and travel 150
    // give (6000 + 75) / 150 = 40.
    return (along * GetMaxTop() + travel / 2) / travel;
}

void ScrollBarControl::Tell(uint32_t type, int32_t param0)
{
    // A bar without a parent sends nothing.
    if (!m_pParent)
        return;
    Event event(type);
    event.SetParam(0, param0);
    PostTo(m_pParent, event);
}

void ScrollBarControl::Press(int16_t y)
{
    const HandlerRect origin = GetScreenBounds();
    // The pointer comes in screen coordinates; subtracting the bar's screen top makes it
    // comparable with the scene rectangles.
    y = static_cast<int16_t>(y - origin.top);
    // The slider's current rectangle is its scene rectangle moved by the offset PlaceSlider or
    // Drag last set.
    const int16_t sliderTop = static_cast<int16_t>(m_slider.top + m_sliderOffset);
    const int16_t sliderBottom = static_cast<int16_t>(m_slider.bottom + m_sliderOffset);
    if (y < sliderTop)
        Tell(ET_ScrollPageUp, 0);
    else if (y >= sliderBottom)
        Tell(ET_ScrollPageDown, 0);
    else
    {
        // A press on the slider starts a drag. The grab point keeps the slider from jumping under
        // the pointer, and the capture lets moves outside the track still reach the bar.
        m_dragging = true;
        m_grab = static_cast<int16_t>(y - sliderTop);
        m_pTrackMouse->Capture();
    }
}

void ScrollBarControl::Drag(int16_t y)
{
    const HandlerRect origin = GetScreenBounds();
    y = static_cast<int16_t>(y - origin.top);
    const int line = LineAt(y);
    // The slider follows the pointer within the track; the owner hears of each new first line.
    const int16_t at = static_cast<int16_t>(std::clamp(y - m_grab - m_track.top, 0, Travel()));
    m_sliderOffset = static_cast<int16_t>(m_track.top + at - m_slider.top);
    m_pSlider->SetOffset(0, m_sliderOffset);
    // The parent is told only when the first line actually changes, not on every move.
    if (line != m_top)
    {
        m_top = line;
        Tell(ET_ScrollTrack, line);
    }
}

void ScrollBarControl::Startup()
{
    SetActive(1);
    SetVisible(1);
    m_opening = true;
    m_closing = false;
    // Three answers are expected, one from each of the up button, the down button and the slider.
    m_pending = 3;
    m_pTrackMouse->SetBounds(m_track);
    AnimatePlayRequest request;
    request.channel = csTrackChannel;
    request.first = m_trackScene;
    request.depth = m_depth;
    // Without loaded art the track scene does not play, but the bar still runs.
    if (m_pAnim && m_pAnim->IsArtLoaded())
        m_pAnim->Play(request);
    // The slider is placed before the buttons start, so it appears at the current line.
    PlaceSlider();
    for (ButtonControl* b : {m_pUp, m_pDown, m_pSlider})
        SendTo(b, ET_Startup);
}

void ScrollBarControl::Shutdown()
{
    // A drag in progress is dropped, so later mouse moves or releases are ignored.
    m_dragging = false;
    m_opening = false;
    m_closing = true;
    // Three shutdown answers are expected from the parts before the parent hears ET_ShutdownDone.
    m_pending = 3;
    if (m_pTrackMouse && MouseService::GetMaster() &&
        MouseService::GetMaster()->GetCaptureHolder() == m_pTrackMouse)
        m_pTrackMouse->ReleaseCapture();
    if (m_pTrackMouse)
        m_pTrackMouse->SetBounds({0, 0, 0, 0});
    if (m_pAnim)
        m_pAnim->StopScene(csTrackChannel);
    for (ButtonControl* b : {m_pUp, m_pDown, m_pSlider})
        SendTo(b, ET_Shutdown);
}

int16_t ScrollBarControl::Handle(Event& event)
{
    int16_t y = 0;
    switch (event.GetType())
    {
    case ET_Startup:
        Startup();
        return 1;
    case ET_Shutdown:
        Shutdown();
        return 1;
    case ET_StartupDone:
        // Each ET_StartupDone that arrives while opening counts as one part's answer; the third
        // one tells the parent. Answers arriving outside an opening are ignored.
        if (m_opening && --m_pending == 0)
        {
            m_opening = false;
            Tell(ET_StartupDone, 0);
        }
        return 1;
    case ET_ShutdownDone:
        if (m_closing && --m_pending == 0)
        {
            m_closing = false;
            // The bar goes inactive only after all three parts have closed.
            SetActive(0);
            Tell(ET_ShutdownDone, 0);
        }
        return 1;
    // The slider is inert, so only the up and down buttons produce line events.
    case ET_ButtonClick:
        if (event.GetSource() == m_pUp)
            Tell(ET_ScrollLineUp, 0);
        else if (event.GetSource() == m_pDown)
            Tell(ET_ScrollLineDown, 0);
        return 1;
    case ET_ScrollPosition:
        // Only the first line moves; total and shown are kept, and SetRange clamps the value.
        SetRange(m_total, m_shown, static_cast<int>(event.GetParam(0)));
        return 1;
    case ET_MouseButtonDown:
        // Presses count only while the bar is active.
        if (event.GetSource() == m_pTrackMouse && IsActive())
        {
            event.GetParam(3, y);
            Press(y);
        }
        return 1;
    case ET_MouseMove:
        if (event.GetSource() == m_pTrackMouse && m_dragging)
        {
            event.GetParam(3, y);
            Drag(y);
        }
        return 1;
    // Releasing the pointer ends the drag and snaps the slider from its pixel position to the
    // exact place of the line it chose.
    case ET_MouseButtonUp:
        if (event.GetSource() == m_pTrackMouse && m_dragging)
        {
            m_dragging = false;
            m_pTrackMouse->ReleaseCapture();
            PlaceSlider();
        }
        return 1;
    default:
        // The buttons' other events are consumed here and never reach the parent.
        return 1; // the buttons' other events stay here
    }
}
