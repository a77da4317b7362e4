/*
 * A fixture for control tests: a recording screen turns each event it gets into a text line, and
 * the fixture stands up the services that controls run against. SetUp makes a fake clock, a test
 * folder, resources with skeleton art, an animate service that must cover 800x600, a mouse
 * service, five started button styles and the recording screen. TearDown deletes them in reverse
 * order. Step drives time by hand: each frame advances the clock by 50, then runs the screen's
 * handlers and then the animate service's. The mouse helpers feed the mouse service and step
 * twice, while Snapshot and PixelAt read the animate engine's compose canvas.
 */
#include "ControlFixture.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Text/TextStrip.h"
#include "GameClient/UI/ButtonStyle.h"
#include "GoldenImage.h"
#include "SkeletonArt.h"
#include "XPlat/X/Graphics/WinScreenCanvas.h"
#include "XPlat/X/Graphics/WinStretchCanvas.h"
#include "XPlat/X/Graphics/xSpriteEngine.h"
#include "XPlat/X/xModule.h"
#include <cstdlib>

RecordingScreen::RecordingScreen() : EventHandler(nullptr)
{
    SetName("RecordingScreen");
    SetBounds(cScreenRect);
}

// Builds the line from the type name without its "ET_" prefix, then each integer parameter in
// order until the first none, string or data parameter. For example, params 7, 9, 0 give
// "ButtonSelected 7 9 0". Every event is answered with 1.
int16_t RecordingScreen::Handle(Event& event)
{
    std::string text = event.GetTypeName(event.GetType());
    if (text.rfind("ET_", 0) == 0)
        text = text.substr(3);
    for (int16_t i = 0; i < Event::csMaxParamCount; ++i)
    {
        const int32_t type = event.GetParamType(i);
        if (type == ePTNone || type == ePTString || type == ePTData)
            break;
        text += " " + std::to_string(static_cast<long>(event.GetParam(i)));
    }
    m_events.push_back(text);
    return 1;
}

std::vector<std::string> RecordingScreen::Take()
{
    std::vector<std::string> out;
    // Swapping hands back everything recorded and leaves the log empty, so the next Take sees only
    // later events.
    out.swap(m_events);
    return out;
}

void ControlFixture::SetUp()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    m_clock = std::make_unique<FakeClock>();
    m_folder = std::make_unique<SrfTestFolder>();
    m_resources = xNew ResourceService(nullptr);
    SkeletonArt::Put(*m_folder, 800);
    m_animate = xNew AnimateService(nullptr, 1);
    m_animate->Startup(-1, cScreenRect, false);
    const HandlerRect area = m_animate->GetBounds();
    // The tests' fixed pixel coordinates rely on this 800x600 area.
    ASSERT_EQ(area.right - area.left, 800);
    ASSERT_EQ(area.bottom - area.top, 600);
    m_mouse = xNew MouseService(nullptr, true);
    // Only these styles are started. A button naming any other style meets one that never started.
    for (const char* name : {"Default", "ScrollUp", "ScrollDown", "Slider", "CPanelCheckbox"})
    {
        m_styles.push_back(new ButtonStyle(name));
        m_styles.back()->Startup();
    }
    m_screen = xNew RecordingScreen();
}

void ControlFixture::TearDown()
{
    // Deletes in reverse order of creation.
    delete m_screen;
    for (ButtonStyle* s : m_styles)
        delete s;
    m_styles.clear();
    delete m_mouse;
    delete m_animate;
    delete m_resources;
    m_folder.reset();
    m_clock.reset();
    xCloseShowWindow();
}

void ControlFixture::Step(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        // Each frame handles the screen's queue before the animate service's.
        m_clock->Advance(50);
        m_screen->HandleEvents();
        m_animate->HandleEvents();
    }
}

// Checks the log before each step, so an event already recorded returns without stepping. A line
// matches on the exact name or the name followed by a space. Gives up with false after 100 steps
// and removes nothing from the log.
bool ControlFixture::StepUntil(const std::string& name)
{
    for (int i = 0; i < 100; ++i)
    {
        for (const std::string& e : m_screen->m_events)
            if (e == name || e.rfind(name + " ", 0) == 0)
                return true;
        Step();
    }
    return false;
}

void ControlFixture::Down(int x, int y)
{
    m_mouse->MouseInput(MouseService::eActionDown, static_cast<int16_t>(x), static_cast<int16_t>(y));
    Step(2); // the control's pass, then the screen's
}

void ControlFixture::Up(int x, int y)
{
    m_mouse->MouseInput(MouseService::eActionUp, static_cast<int16_t>(x), static_cast<int16_t>(y));
    Step(2); // the control's pass, then the screen's
}

void ControlFixture::Move(int x, int y)
{
    m_mouse->MouseInput(MouseService::eActionMove, static_cast<int16_t>(x), static_cast<int16_t>(y));
    Step(2); // the control's pass, then the screen's
}

void ControlFixture::Click(int x, int y)
{
    // A click is a press and release at one point, four frames in all.
    Down(x, y);
    Up(x, y);
}

std::string ControlFixture::Snapshot(const char* name, const xRect& rect)
{
    WinStretchCanvas* compose = m_animate->GetEngine()->GetComposeCanvas();
    WinStretchCanvas shot;
    // Copies rect from the compose canvas into a new canvas of the same size at the origin, then
    // compares it with the golden image. An empty string means a match.
    shot.Init(AnimateService::GetScreenCanvas(), rect.Width(), rect.Height());
    shot.CopyFrom(xRect{0, 0, static_cast<int16_t>(rect.Width()), static_cast<int16_t>(rect.Height())},
                  compose, rect);
    const xBlitTarget t = shot.GetTarget();
    return CompareWithGolden(name, t.rows, rect.Width(), rect.Height(),
                             AnimateService::GetScreenCanvas()->GetPaletteTable().Platform());
}

uint8_t ControlFixture::PixelAt(int x, int y) const
{
    const xBlitTarget t = m_animate->GetEngine()->GetComposeCanvas()->GetTarget();
    // Points outside the canvas read as 0, the same value LabelPixels skips.
    if (x < t.bounds.left || x >= t.bounds.right || y < t.bounds.top || y >= t.bounds.bottom)
        return 0;
    return t.rows[y][x];
}

// Adds count slots with box ids firstBox, firstBox+10, and so on. Returns the first new slot, or
// -1 when count is 0 or less.
int ControlFixture::AddSlots(int32_t firstBox, int count)
{
    TextStrip* strip = AnimateService::GetTextStrips();
    int first = -1;
    for (int i = 0; i < count; ++i)
    {
        const int slot = strip->AddSlot(static_cast<int16_t>(firstBox + 10 * i));
        if (i == 0)
            first = slot;
    }
    return first;
}
