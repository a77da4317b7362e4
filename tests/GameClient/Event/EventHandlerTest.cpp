// The handler tree: queues, delivery passes, posting and sending, names, geometry and trace lines.
#include "GameClient/Event/EventHandler.h"
#include "AllocationCounter.h"
#include "FakeClock.h"
#include "GameClient/Event/TimerEventHandler.h"
#include "RecordingHandler.h"
#include "TraceCapture.h"
#include "VerboseTrace.h"
#include "XPlat/X/xExcept.h"
#include <gtest/gtest.h>

namespace
{
// Posts count ET_Key events from `from` to `to`, with parameter 0 set to a running number so later
// checks can confirm order. For example, count 3 with first 10 posts 10, 11 and 12.
void PostNumbered(EventHandler& from, EventHandler& to, int count, int first = 0)
{
    for (int i = first; i < first + count; ++i)
    {
        Event e(ET_Key);
        e.SetParam(0, int32_t{i});
        from.PostTo(&to, e);
    }
}
} // namespace

TEST(EventQueue, QueueGrowsThenOverflowIsFatal)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler target(&root, "Target");
    // Each step gives the total posted so far and the capacity expected at that point. The table
    // expects growth from 10 to 30 to 90 to 180, and no growth past 180.
    struct Step
    {
        int posted;
        uint32_t capacity;
    } steps[] = {{10, 10}, {11, 30}, {30, 30}, {31, 90}, {90, 90}, {91, 180}, {180, 180}};
    int posted = 0;
    for (const Step& s : steps)
    {
        // Only the difference from the previous step is posted, numbered from where the last batch
        // stopped, so posts 0 to 179 form one unbroken sequence.
        PostNumbered(root, target, s.posted - posted, posted);
        posted = s.posted;
        EXPECT_EQ(target.GetQueueCapacity(), s.capacity) << posted;
        EXPECT_EQ(target.GetQueueCount(), static_cast<uint32_t>(posted));
    }
    // The 181st post finds the queue at its 180 ceiling. xProtected runs the lambda, and the code
    // it returns must be 7.
    int16_t code = xProtected([&] { PostNumbered(root, target, 1); });
    EXPECT_EQ(code, 7);
    // Clears the error code so this expected failure does not show up in later checks.
    xSetErrorCode(0);
    EXPECT_TRUE(trace.Contains("(ERROR: EventHandler event queue overflow.)"));
    // The refused event is not counted, so the queue still holds exactly 180.
    EXPECT_EQ(target.GetQueueCount(), 180u);

    // Growth kept the order: the events come out as they were posted, with their parameters.
    std::vector<intptr_t> seen;
    // Records parameter 0 of each delivered event, so the next loop can compare it with posting
    // order.
    target.onHandle = [&](Event& e) { seen.push_back(e.GetParam(0)); };
    target.HandleEvents();
    ASSERT_EQ(seen.size(), 180u);
    for (int i = 0; i < 180; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

// Odd events go to the front and even events to the back. The fronts therefore come out newest
// first (11 down to 1), followed by the backs in posting order (0 up to 10). With 12 events the
// queue must grow past 10 while both ends are in use.
TEST(EventQueue, QueueFrontGoesAheadAndSurvivesGrowth)
{
    FakeClock clock;
    RecordingHandler h(nullptr);
    for (int i = 0; i < 12; ++i)
    {
        Event e(ET_Key);
        e.SetParam(0, int32_t{i});
        if (i % 2)
            h.QueueFront(e);
        else
            h.QueueBack(e);
    }
    std::vector<intptr_t> seen;
    Event out;
    while (h.Dequeue(&out))
        seen.push_back(out.GetParam(0));
    EXPECT_EQ(seen, (std::vector<intptr_t>{11, 9, 7, 5, 3, 1, 0, 2, 4, 6, 8, 10}));
    // On an empty queue, Dequeue returns 0 even when given no event to fill.
    EXPECT_EQ(h.Dequeue(nullptr), 0u);

    // Putting an event in front of a full queue is just as fatal.
    TraceCapture trace;
    // The loop above emptied the queue, so these 180 front insertions fill it exactly to the
    // ceiling.
    for (int i = 0; i < 180; ++i)
        h.QueueFront(Event(ET_Key));
    EXPECT_EQ(xProtected([&] { h.QueueFront(Event(ET_Key)); }), 7);
    xSetErrorCode(0);
    EXPECT_TRUE(trace.Contains("(ERROR: EventHandler event queue overflow.)"));
    h.ClearQueue();
    EXPECT_EQ(h.GetQueueCount(), 0u);
}

// An ET_None event is dropped by every post and send path. Nothing is queued, nothing reaches
// Handle, no verbose line is traced, and SendTo returns 0.
TEST(EventQueue, NoneIsNeverQueuedNorTraced)
{
    FakeClock clock;
    TraceCapture trace;
    VerboseTrace verbose;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler child(&root, "Child");
    Event none;
    root.PostTo(&child, none);
    child.Post(none);
    root.PostToChildren(ET_None);
    EXPECT_EQ(root.SendTo(&child, ET_None), 0);
    root.SendToChildren(ET_None);
    EXPECT_EQ(child.GetQueueCount(), 0u);
    EXPECT_TRUE(child.types.empty());
    EXPECT_FALSE(trace.Contains("-----"));
}

TEST(EventQueue, StopMarkerAndBudgetEndAPass)
{
    FakeClock clock;
    RecordingHandler h(nullptr);
    h.Post(Event(ET_Key));
    // The stop marker ends the first pass after ET_Key. The second pass consumes the marker
    // without handling it, then handles ET_MouseMove.
    h.Post(Event(ET_IdleStopHandlingEvents));
    h.Post(Event(ET_MouseMove));
    h.HandleEvents();
    EXPECT_EQ(h.types, (std::vector<uint32_t>{ET_Key}));
    h.HandleEvents();
    EXPECT_EQ(h.types, (std::vector<uint32_t>{ET_Key, ET_MouseMove})); // marker consumed, not handled

    // Each Handle takes 150 ms: the second event starts within the 200 ms, the third waits.
    h.types.clear();
    // Each Handle advances the fake clock 150 ms. The first event runs from 0 to 150 ms. The
    // second starts at 150, still under 200, and ends at 300. The third sees 300 and is left for
    // the next pass.
    h.onHandle = [&](Event&) { clock.Advance(150); };
    PostNumbered(h, h, 3);
    h.HandleEvents();
    EXPECT_EQ(h.types.size(), 2u);
    h.HandleEvents();
    EXPECT_EQ(h.types.size(), 3u);

    // The budget also holds across the wrap of the 32-bit clock.
    h.types.clear();
    h.onHandle = nullptr;
    // The clock starts 16 ticks before the 32-bit wrap. Handling costs no time here, so all three
    // events must fit in one pass even though the clock wraps.
    clock.Set(0xFFFFFFF0u);
    PostNumbered(h, h, 3);
    h.HandleEvents();
    EXPECT_EQ(h.types.size(), 3u);
}

TEST(EventQueue, InactiveParentFreezesChildrenAndTimersButNotItself)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler parent(&root, "Parent");
    RecordingHandler child(&parent, "Child");
    // The timer is a child of parent, so deactivating parent freezes it along with child.
    TimerEventHandler timer(&parent);
    ASSERT_EQ(timer.SetTimer(0, 100, -1), 0);
    // Parent goes inactive, but its own queue is still handled. Only its subtree (child and timer)
    // is frozen.
    parent.SetActive(0);
    root.PostTo(&parent, ET_Key);
    root.PostTo(&child, ET_Key);
    clock.Advance(500);
    root.HandleEvents();
    EXPECT_EQ(parent.types, (std::vector<uint32_t>{ET_Key}));
    EXPECT_TRUE(child.types.empty());
    EXPECT_EQ(child.GetQueueCount(), 1u);
    EXPECT_FALSE(root.HasPendingWorkInTree(clock.Now())); // frozen work does not keep the loop awake
    EXPECT_EQ(parent.IsActiveInTree(), 0);
    EXPECT_EQ(child.IsActiveInTree(), 0);

    // The 0 returned is the setting before the call, as the SetVisible checks below also show.
    EXPECT_EQ(parent.SetActive(1), 0);
    EXPECT_TRUE(root.HasPendingWorkInTree(clock.Now()));
    root.HandleEvents();
    EXPECT_EQ(child.types, (std::vector<uint32_t>{ET_Key}));
    // The timer fired on this pass; its event reaches the parent on the next one.
    root.HandleEvents();
    EXPECT_EQ(parent.types.back(), static_cast<uint32_t>(ET_Timer));
}

TEST(EventQueue, SendsAreSynchronousAndPostsSetTheSource)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler a(&root, "A");
    RecordingHandler b(&root, "B");
    a.onHandle = [](Event&) {};
    // Handle records the event as usual and then returns 42, which SendTo must hand back to the
    // sender.
    struct Answering : RecordingHandler
    {
        using RecordingHandler::RecordingHandler;
        int16_t Handle(Event& e) override
        {
            RecordingHandler::Handle(e);
            return 42;
        }
    } answering(&root, "Answering");

    // The send is delivered at once, with the sender recorded as the source.
    EXPECT_EQ(a.SendTo(&answering, ET_Key), 42);
    ASSERT_EQ(answering.sources.size(), 1u);
    EXPECT_EQ(answering.sources[0], &a);

    // SendToChildren delivers to each child immediately, so both record ET_Enable without any
    // HandleEvents call.
    root.SendToChildren(ET_Enable);
    EXPECT_EQ(a.types.back(), static_cast<uint32_t>(ET_Enable));
    EXPECT_EQ(b.types.back(), static_cast<uint32_t>(ET_Enable));

    // PostToChildren queues one event per child. They arrive only when root.HandleEvents walks
    // down to the children, with root as the source.
    root.PostToChildren(ET_Disable);
    EXPECT_EQ(a.GetQueueCount(), 1u);
    EXPECT_EQ(b.GetQueueCount(), 1u);
    root.HandleEvents();
    EXPECT_EQ(b.types.back(), static_cast<uint32_t>(ET_Disable));
    EXPECT_EQ(b.sources.back(), &root);

    // A null destination is reported once by PostTo and once by SendTo, 2 reports in all, and
    // SendTo returns 0.
    ReportCounter reports;
    a.PostTo(nullptr, ET_Key);
    EXPECT_EQ(a.SendTo(nullptr, ET_Key), 0);
    EXPECT_EQ(reports.Count(), 2);
    EXPECT_TRUE(trace.Contains("(pDestination is NOT TRUE)"));
}

TEST(EventQueue, VerboseTraceLinesNameVerbEventAndHandlers)
{
    FakeClock clock;
    TraceCapture trace;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler child(&root, "Child");
    std::string rootName = root.GetFullName();
    std::string childName = child.GetFullName();

    Event e(ET_Timer);
    root.PostTo(&child, e);
    EXPECT_FALSE(trace.Contains("-----Post")); // verbose off: nothing

    VerboseTrace verbose;
    Event f(ET_Timer);
    root.PostTo(&child, f);
    // The Post line names the caller's event f with its bare serial.
    std::string queuedName = "ET_Timer(" + std::to_string(f.GetSerial()) + ")";
    EXPECT_TRUE(
        trace.Contains("-----Post------ " + queuedName + " --To-- " + childName + " --From-- " + rootName));
    child.HandleEvents();
    // The event that Handle receives is a second-generation copy of f, hence the ".2" after the
    // serial.
    std::string handledName = "ET_Timer(" + std::to_string(f.GetSerial()) + ".2)";
    EXPECT_TRUE(
        trace.Contains("-----Handle---- " + handledName + " --To-- " + childName + " --From-- " + rootName));
    Event g(ET_Key);
    root.SendTo(&child, g);
    EXPECT_TRUE(trace.Contains("-----Send------ ET_Key("));
    // A Post with no sending handler traces its source as <Unknown>.
    child.Post(Event(ET_Key));
    EXPECT_TRUE(trace.Contains("--To-- " + childName + " --From-- <Unknown>"));
}

// A full name joins each ancestor's name and serial tag with ":", for example "A(1):B(2):C(3)".
// c's full name is fixed when c is named, so renaming b afterwards leaves it unchanged. An unnamed
// root's full name is only its tag.
TEST(EventQueue, FullNamesAreFixedWhenNamed)
{
    EventHandler a(nullptr);
    a.SetName("A");
    EventHandler b(&a);
    b.SetName("B");
    EventHandler c(&b);
    c.SetName("C");
    auto tag = [](const EventHandler& h) { return "(" + std::to_string(h.GetSerial()) + ")"; };
    EXPECT_EQ(c.GetFullName(), "A" + tag(a) + ":B" + tag(b) + ":C" + tag(c));
    EXPECT_EQ(c.GetName(), "C" + tag(c));
    // b and c are constructed one after the other, so their serials are consecutive.
    EXPECT_EQ(b.GetSerial() + 1, c.GetSerial());
    b.SetName("Renamed");
    EXPECT_EQ(c.GetFullName(), "A" + tag(a) + ":B" + tag(b) + ":C" + tag(c));
    EventHandler unnamed(nullptr);
    EXPECT_EQ(unnamed.GetFullName(), tag(unnamed));
    EXPECT_EQ(c.GetRoot(), &a);
}

TEST(EventQueue, TreeMaintenanceReportsAndDetachesOrphans)
{
    FakeClock clock;
    TraceCapture trace;
    EventHandler root(nullptr);
    EventHandler stranger(nullptr);
    ReportCounter reports;
    EXPECT_EQ(root.GetParent(), nullptr);
    // Four reports in all: GetParent on a root, AddChild(nullptr), RemoveChild(nullptr), and
    // RemoveChild of a handler that is not a child.
    root.AddChild(nullptr);
    root.RemoveChild(nullptr);
    root.RemoveChild(&stranger);
    EXPECT_EQ(reports.Count(), 4);
    EXPECT_TRUE(trace.Contains("(m_pParent is NOT TRUE)"));
    EXPECT_TRUE(trace.Contains("(pChild is NOT TRUE)"));
    EXPECT_TRUE(trace.Contains("(ERROR: EventHandler::RemoveChild() couldn't find child.)"));

    // The parent is on the heap so it can be deleted while its child still lives.
    EventHandler* parent = new EventHandler(&root);
    EventHandler child(parent);
    EXPECT_EQ(root.GetChildCount(), 1);
    // Deleting a parent that still has a child traces a warning, removes the parent from root and
    // detaches the child.
    delete parent;
    EXPECT_TRUE(trace.Contains("(**** Attention: An EventHandler is being deleted while it has children.)"));
    EXPECT_EQ(root.GetChildCount(), 0);
    // The orphan no longer points at its deleted parent: it is a root now.
    EXPECT_EQ(child.GetRoot(), &child);
    // Handling events on the orphan must not reach the deleted parent.
    child.HandleEvents();
}

TEST(EventQueue, ChildrenAddedDuringAPassGetTheirPassInTheSameRound)
{
    FakeClock clock;
    RecordingHandler root(nullptr, "Root");
    RecordingHandler* late = nullptr;
    RecordingHandler first(&root, "First");
    // This handler adds a new child to root in the middle of root's pass and queues an event for
    // it. The check below expects that event handled within the same HandleEvents call.
    first.onHandle = [&](Event&) {
        late = new RecordingHandler(&root, "Late");
        late->Post(Event(ET_Key));
    };
    first.Post(Event(ET_Key));
    root.HandleEvents();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->types, (std::vector<uint32_t>{ET_Key}));
    // late was created with new, so deleting it here takes it out of root before root is
    // destroyed.
    delete late;
}

TEST(EventQueue, GeometryAndFlags)
{
    EventHandler root(nullptr);
    EventHandler child(&root);
    EXPECT_EQ(root.GetBounds(), cScreenRect);
    root.SetBounds(HandlerRect{10, 20, 110, 220});
    child.SetBounds(HandlerRect{5, 5, 15, 15});
    // Screen bounds add the parent's origin: {5,5,15,15} moved by (10,20) gives {15,25,25,35}.
    EXPECT_EQ(child.GetScreenBounds(), (HandlerRect{15, 25, 25, 35}));
    child.SetBounds(HandlerRect{0, 0, 100, 50});
    // The 100 by 50 handler keeps its size and is expected to have its top-left at (270, 215).
    child.CenterOnScreen(100, 50);
    EXPECT_EQ(child.GetBounds(), (HandlerRect{270, 215, 370, 265}));
    // MoveBy returns the offset it applied. Moving by (-270, -215) puts the handler back at the
    // origin.
    EXPECT_EQ(child.MoveBy(HandlerPoint{-270, -215}), (HandlerPoint{-270, -215}));
    EXPECT_EQ(child.GetBounds(), (HandlerRect{0, 0, 100, 50}));

    // SetVisible returns the earlier flag: 1 on the first call, 0 on the repeat.
    EXPECT_EQ(root.SetVisible(0), 1);
    EXPECT_EQ(root.SetVisible(0), 0);
    EXPECT_EQ(child.IsVisible(), 1);
    // IsVisible reads only the handler's own flag. IsVisibleInTree is 0 because the root above it
    // is hidden.
    EXPECT_EQ(child.IsVisibleInTree(), 0);
    // SetState sets both flags and the bounds in one call. {0, 1, ...} gives a handler that is
    // inactive but visible.
    root.SetState(HandlerState{0, 1, cScreenRect});
    EXPECT_EQ(root.IsActive(), 0);
    EXPECT_EQ(root.IsVisible(), 1);
}

// Once the queue has grown to 180, posting, carrying a text parameter, dequeuing and firing timers
// must not allocate. The chat text is stored inside the event.
TEST(EventQueue, NoHeapAllocationOnceTheQueueHasGrown)
{
    struct Counting : EventHandler
    {
        using EventHandler::EventHandler;
        int16_t Handle(Event& e) override
        {
            timers += e.GetType() == ET_Timer;
            return 0;
        }
        int timers = 0;
    };
    FakeClock clock;
    Counting root(nullptr);
    EventHandler target(&root);
    TimerEventHandler timer(&root);
    // Grow to the full 180 once, then empty the queue.
    PostNumbered(root, target, 180);
    root.HandleEvents();
    ASSERT_EQ(target.GetQueueCapacity(), 180u);
    // The timer is set after growth so its first firing falls inside the counted rounds.
    ASSERT_EQ(timer.SetTimer(0, 10, -1), 0);

    long allocations = 0;
    {
        AllocationCounter counter;
        for (int round = 0; round < 5; ++round)
        {
            // 179 numbered posts plus the chat event fill target exactly to 180 without overflow.
            // Dequeue(nullptr) then drops one event.
            PostNumbered(root, target, 179);
            Event text(ET_ChatMessageIn);
            text.SetParam(0, "a line of chat that travels inside the event");
            root.PostTo(&target, text);
            target.Dequeue(nullptr);
            // Advancing 11 ms per round makes the timer due once per round. Its event is handled
            // by root on the following pass.
            clock.Advance(11);
            root.HandleEvents();
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(target.GetQueueCount(), 0u);
    // One timer event per pass: four handled, the last one still queued at the owner.
    EXPECT_EQ(root.timers, 4);
    EXPECT_EQ(root.GetQueueCount(), 1u);
}
