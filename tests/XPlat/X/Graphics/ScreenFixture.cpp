// Screen canvas fixture.
#include "ScreenFixture.h"
#include "XPlat/X/xModule.h"
#include <cstdlib>

void ScreenFixture::SetUp()
{
    // This is set before the canvas is created, replacing any existing value, so the window opens
    // without a real display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    m_screen = xNew WinScreenCanvas();
    m_screen->Init("Quorumatic Vidcast");
    ASSERT_TRUE(m_screen->HasWindow());
}

void ScreenFixture::TearDown()
{
    delete m_screen;
    m_screen = nullptr;
    xCloseShowWindow();
}
