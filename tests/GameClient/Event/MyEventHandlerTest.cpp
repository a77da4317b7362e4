// Screens hold back their parent's events until started, then take one per pass.
#include "FakeClock.h"
#include "RecordingHandler.h"
#include "TraceCapture.h"
#include <gtest/gtest.h>

TEST(DeferredParentEvents, OnePerPassAfterASynchronousStart)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    RecordingScreen screen(&root, "Screen");
    root.PostTo(&screen, ET_Key);
    root.PostTo(&screen, ET_MouseMove);
    root.PostTo(&screen, ET_Startup); // a posted start from the parent waits like the rest
    // Three passes deliver nothing, because the screen has not started.
    for (int i = 0; i < 3; ++i)
        root.HandleEvents();
    EXPECT_TRUE(screen.types.empty());
    EXPECT_EQ(screen.GetDeferredCount(), 3u);
    // Held-back events do not count as pending work.
    EXPECT_FALSE(root.HasPendingWorkInTree(clock.Now()));

    // The synchronous start returns 0 and marks the screen started, which makes the held events
    // pending work.
    EXPECT_EQ(root.SendTo(&screen, ET_Startup), 0);
    EXPECT_EQ(screen.IsStarted(), 1);
    EXPECT_TRUE(root.HasPendingWorkInTree(clock.Now()));
    screen.PostTo(&screen, ET_Timer); // the screen's own event waits for a pass without parent events

    std::vector<std::vector<uint32_t>> passes;
    // Each pass releases one held event in posting order, the posted Startup included. The
    // screen's own Timer comes in the fourth pass, and the fifth pass is empty.
    for (int i = 0; i < 5; ++i)
    {
        screen.types.clear();
        root.HandleEvents();
        passes.push_back(screen.types);
    }
    std::vector<std::vector<uint32_t>> expected = {{ET_Key}, {ET_MouseMove}, {ET_Startup}, {ET_Timer}, {}};
    EXPECT_EQ(passes, expected);
    EXPECT_EQ(screen.sources.back(), &screen);
}

TEST(DeferredParentEvents, ShutdownHoldsTheRestUntilTheNextStart)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    auto* screen = new RecordingScreen(&root, "Screen");
    root.SendTo(screen, ET_Startup);
    root.PostTo(screen, ET_Key);
    root.PostTo(screen, ET_MouseMove);
    root.HandleEvents();
    // The synchronous shutdown clears started. The MouseMove still held stays behind, so the
    // deferred count is 1.
    root.SendTo(screen, ET_Shutdown);
    EXPECT_EQ(screen->IsStarted(), 0);
    root.HandleEvents();
    root.HandleEvents();
    EXPECT_EQ(screen->types, (std::vector<uint32_t>{ET_Startup, ET_Key, ET_Shutdown}));
    EXPECT_EQ(screen->GetDeferredCount(), 1u);
    // Other senders are not held back.
    root.GetChildCount();
    RecordingHandler sibling(&root, "Sibling");
    // The sibling is not the screen's parent, so its event is delivered even though the screen is
    // stopped.
    sibling.PostTo(screen, ET_Enable);
    root.HandleEvents();
    EXPECT_EQ(screen->types.back(), static_cast<uint32_t>(ET_Enable));

    // The destructor traces its address and the one event still held.
    delete screen;
    EXPECT_TRUE(trace.Contains("~MyEventHandler 0x"));
    EXPECT_TRUE(trace.Contains(" temp queue size 1"));
}

TEST(DeferredParentEvents, FlushDropsQueuedAndHeldEvents)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    RecordingScreen screen(&root, "Screen");
    root.PostTo(&screen, ET_Key);
    screen.PostTo(&screen, ET_Key);
    // Flush empties both the held and the queued events, so only the later Startup arrives.
    screen.Flush();
    EXPECT_EQ(screen.GetDeferredCount(), 0u);
    EXPECT_EQ(screen.GetQueueCount(), 0u);
    root.SendTo(&screen, ET_Startup);
    root.HandleEvents();
    EXPECT_EQ(screen.types, (std::vector<uint32_t>{ET_Startup}));
}
