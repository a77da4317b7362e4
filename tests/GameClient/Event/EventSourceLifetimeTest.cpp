// Queued events outlive the handler that sent them: when it goes, every event of its that still waits (in
// any queue, in any tree, held back at a screen, or being handled right now) loses its source.
#include "FakeClock.h"
#include "RecordingHandler.h"
#include "TraceCapture.h"
#include "VerboseTrace.h"
#include <gtest/gtest.h>
#include <new>

TEST(EventSourceLifetime, AChildGoneBeforeDeliveryIsTracedAsUnknown)
{
    FakeClock clock;
    TraceCapture trace;
    VerboseTrace verbose;
    RecordingHandler root(nullptr, "Root");
    auto* child = new RecordingHandler(&root, "Child");
    child->PostTo(&root, ET_StartupDone);
    // Counts events this handler is the source of that are still waiting anywhere.
    EXPECT_EQ(child->GetQueuedFromHereCount(), 1u);
    delete child;

    root.HandleEvents();
    ASSERT_EQ(root.types, (std::vector<uint32_t>{ET_StartupDone}));
    EXPECT_EQ(root.sources[0], nullptr);
    EXPECT_TRUE(trace.Contains("-----Handle---- ET_StartupDone("));
    EXPECT_TRUE(trace.Contains("--To-- " + root.GetFullName() + " --From-- <Unknown>"));
}

TEST(EventSourceLifetime, EveryQueueLosesTheGoneSourceAndKeepsTheOthers)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler keeper(&root, "Keeper");
    RecordingHandler elsewhere(nullptr, "OtherTree");
    auto* gone = new RecordingHandler(&root, "Gone");
    RecordingScreen screen(gone, "Screen");

    // Interleaved with the keeper's events, at the back and the front, so that the queue grows meanwhile.
    for (int i = 0; i < 12; ++i)
    {
        Event fromKeeper(ET_Key);
        fromKeeper.SetParam(0, int32_t{i});
        keeper.PostTo(&elsewhere, fromKeeper);
        Event fromGone(ET_Timer);
        fromGone.SetSource(gone);
        // Odd passes go to the front and even passes to the back, so the 24 events are mixed and
        // the queue grows while they are added.
        if (i % 2)
            elsewhere.QueueFront(fromGone);
        else
            elsewhere.QueueBack(fromGone);
    }
    // The capacity triples from 10 to 30 when needed, and 24 events fit in 30.
    EXPECT_EQ(elsewhere.GetQueueCapacity(), 30u);
    gone->PostTo(&root, ET_ShutdownDone);
    gone->PostTo(&screen, ET_MouseMove); // held back: it comes from the screen's parent
    EXPECT_EQ(screen.GetDeferredCount(), 1u);
    // Twelve timers with the source set by hand, one ShutdownDone and one held-back MouseMove give
    // 14. Events whose source was set by hand count like posted ones.
    EXPECT_EQ(gone->GetQueuedFromHereCount(), 14u);
    EXPECT_EQ(keeper.GetQueuedFromHereCount(), 12u);

    delete gone; // reported: the screen is still attached
    // Only the deleted handler's entries are touched.
    EXPECT_EQ(keeper.GetQueuedFromHereCount(), 12u);

    elsewhere.HandleEvents();
    // All 24 events are still delivered. The 12 keys keep the keeper as source; the 12 timers read
    // null.
    ASSERT_EQ(elsewhere.types.size(), 24u);
    for (size_t i = 0; i < elsewhere.types.size(); ++i)
    {
        if (elsewhere.types[i] == ET_Key)
            EXPECT_EQ(elsewhere.sources[i], &keeper) << i;
        else
            EXPECT_EQ(elsewhere.sources[i], nullptr) << i;
    }
    // Delivering its events brings the keeper's count back to zero.
    EXPECT_EQ(keeper.GetQueuedFromHereCount(), 0u);

    root.HandleEvents();
    ASSERT_EQ(root.types, (std::vector<uint32_t>{ET_ShutdownDone}));
    EXPECT_EQ(root.sources[0], nullptr);

    // Starting the screen releases the held MouseMove after the Startup, and its source is now
    // null.
    keeper.SendTo(&screen, ET_Startup);
    screen.HandleEvents();
    ASSERT_EQ(screen.types, (std::vector<uint32_t>{ET_Startup, ET_MouseMove}));
    EXPECT_EQ(screen.sources[1], nullptr);
}

TEST(EventSourceLifetime, AHandlerMadeAtAFreedAddressIsNotTheSourceOfOlderEvents)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    alignas(RecordingHandler) unsigned char storage[sizeof(RecordingHandler)];
    // The second handler is placed at the same address as the first, so comparing a stored address
    // with live handlers would match the new one.
    auto* first = ::new (storage) RecordingHandler(&root, "First");
    first->PostTo(&root, ET_StartupDone);
    // Ends the first handler's life without freeing the stack storage.
    first->~RecordingHandler();
    auto* second = ::new (storage) RecordingHandler(&root, "Second");
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));

    root.HandleEvents();
    ASSERT_EQ(root.sources.size(), 1u);
    EXPECT_NE(root.sources[0], second)
        << "a source check would take the first handler's event for the new one";
    EXPECT_EQ(root.sources[0], nullptr);
    // Called by hand because placement-new objects on the stack are not destroyed automatically.
    second->~RecordingHandler();
}

TEST(EventSourceLifetime, TheEventBeingHandledLosesASourceDeletedMeanwhile)
{
    FakeClock clock;
    TraceCapture trace;
    VerboseTrace verbose;
    RecordingHandler root(nullptr, "Root");
    auto* child = new RecordingHandler(&root, "Child");
    child->PostTo(&root, ET_ShutdownDone);
    child->PostTo(&root, ET_Key);
    EventHandler* seenAfterDelete = child;
    // Deletes the child while its ShutdownDone is being handled.
    root.onHandle = [&](Event& event) {
        if (event.GetType() != ET_ShutdownDone)
            return;
        delete child;
        child = nullptr;
        // Read after the delete within the same Handle. The test expects null already.
        seenAfterDelete = event.GetSource();
    };
    root.HandleEvents();
    EXPECT_EQ(seenAfterDelete, nullptr);
    ASSERT_EQ(root.sources.size(), 2u);
    // The ET_Key still queued from the deleted child also lost its source.
    EXPECT_EQ(root.sources[1], nullptr);
}

TEST(EventSourceLifetime, CountsFollowEveryWayAnEventLeavesAQueue)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler sender(&root, "Sender");
    auto* holder = new RecordingHandler(&root, "Holder");
    RecordingScreen screen(&sender, "Screen");

    for (int i = 0; i < 40; ++i) // grows 10 -> 30 -> 90
        sender.PostTo(holder, ET_Key);
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 40u);
    // Dequeue takes one event off and lowers the sender's count from 40 to 39.
    EXPECT_EQ(holder->Dequeue(nullptr), static_cast<uint32_t>(ET_Key));
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 39u);
    // ClearQueue drops the other 39 and brings the count to zero.
    holder->ClearQueue();
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 0u);

    sender.PostTo(holder, ET_Key);
    sender.PostTo(holder, ET_Key);
    delete holder; // its queue goes with it
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 0u);

    // The sender is the screen's parent and the screen has not started, so all three events are
    // held back.
    sender.PostTo(&screen, ET_Key);
    sender.PostTo(&screen, ET_MouseMove);
    sender.PostTo(&screen, ET_Timer);
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 3u);
    sender.SendTo(&screen, ET_Startup);
    // The synchronous startup adds nothing to the count. One pass moves one held event along, so
    // the count drops from 3 to 2.
    screen.HandleEvents(); // one held-back event moves to the queue and is handled
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 2u);
    // Flush drops what is held and what is queued, and the count reaches 0.
    screen.Flush();
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 0u);

    {
        RecordingScreen shortLived(&sender, "ShortLived");
        sender.PostTo(&shortLived, ET_Key);
        // The sender's event is held back because it comes from the parent, while the screen's
        // event is queued normally. Both counts drop when shortLived is destroyed.
        screen.PostTo(&shortLived, ET_Key);
        EXPECT_EQ(sender.GetQueuedFromHereCount(), 1u);
        EXPECT_EQ(screen.GetQueuedFromHereCount(), 1u);
    }
    EXPECT_EQ(sender.GetQueuedFromHereCount(), 0u);
    EXPECT_EQ(screen.GetQueuedFromHereCount(), 0u);
}
