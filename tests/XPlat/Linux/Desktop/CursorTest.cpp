// Cursor visibility over the show window.
#include "XPlat/X/xCursor.h"
#include "XPlat/X/xModule.h"
#include <gtest/gtest.h>
#include <stdlib.h>

TEST(Cursor, ReturnsThePreviouslyRequestedState)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(xOpenShowWindow("cursor"));
    EXPECT_TRUE(xSetCursorVisible(false));
    EXPECT_FALSE(xSetCursorVisible(false));
    EXPECT_FALSE(xSetCursorVisible(true));
    EXPECT_TRUE(xSetCursorVisible(true));
    xCloseShowWindow();
}
