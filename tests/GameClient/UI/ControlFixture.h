// The rig of the control tests: skeleton art from the art contract in a test folder, the resource service,
// the animate master on the dummy video driver at 800 x 600, the mouse master, the button styles, a fake
// clock and a screen that keeps the events its controls post.
#pragma once
#include "FakeClock.h"
#include "GameClient/Event/EventHandler.h"
#include "SrfTestFolder.h"
#include "XPlat/X/Graphics/xGraphicsTypes.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class AnimateService;
class ButtonStyle;
class MouseService;
class ResourceService;

// The controls' parent: records each event as its name and numeric parameters ("ButtonSelected 3 -1 1").
class RecordingScreen : public EventHandler
{
public:
    RecordingScreen();
    int16_t Handle(Event& event) override;
    std::vector<std::string> Take();
    std::vector<std::string> m_events;
};

class ControlFixture : public ::testing::Test
{
protected:
    // The art the controls' own rows live in.
    static constexpr int32_t csControlsArt = 24200;

    void SetUp() override;
    void TearDown() override;

    // One frame: the clock moves 50 ms and the tree runs one pass (the screen, then the show).
    void Step(int frames = 1);
    // Steps until the screen has an event of that name (at most 100 frames); false when none came.
    bool StepUntil(const std::string& name);
    // Mouse input in screen-area coordinates, then two frames (the control's events reach the screen).
    void Down(int x, int y);
    void Up(int x, int y);
    void Move(int x, int y);
    void Click(int x, int y);
    // The composed show's pixels in a rectangle, compared with tests/golden/<name>.png.
    std::string Snapshot(const char* name, const xRect& rect);
    // The composed pixel at a point.
    uint8_t PixelAt(int x, int y) const;
    // Adds slots for consecutive text boxes; returns the first slot index.
    int AddSlots(int32_t firstBox, int count);

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<SrfTestFolder> m_folder;
    ResourceService* m_resources = nullptr;
    AnimateService* m_animate = nullptr;
    MouseService* m_mouse = nullptr;
    std::vector<ButtonStyle*> m_styles;
    RecordingScreen* m_screen = nullptr;
};
