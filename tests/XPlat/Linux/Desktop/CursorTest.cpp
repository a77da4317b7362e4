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

// Shows and hides nest: the cursor stays up until every show has been matched by a hide.
TEST(Cursor, TheDisplayCounterShowsWhileTheCountIsNotNegative)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(xOpenShowWindow("cursor"));
    while (xGetCursorCount() != 0)
        xShowCursor(xGetCursorCount() < 0);
    struct Step
    {
        bool show;
        int count;
    };
    const Step steps[] = {{true, 1}, {false, 0}, {false, -1}, {false, -2}, {true, -1}, {true, 0}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(xShowCursor(step.show), step.count);
        // The switch answers with the state last requested, so asking for it again returns it.
        const bool visible = step.count >= 0;
        EXPECT_EQ(xSetCursorVisible(visible), visible) << "at count " << step.count;
    }
    xCloseShowWindow();
}
