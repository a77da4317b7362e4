// The countdown: the filling second, the reset, counting down to the end, notifications compared
// unsigned, the tick, the mark on the bar and dragging.
#include "GameClient/UI/TimerControl.h"
#include "ControlRig.h"
#include "GameClient/Animate/AnimateService.h"
#include "GameClient/Input/MouseService.h"
#include "GameClient/Text/TextStrip.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <string>

// Fixture over ControlRig that builds a started timer control and reads back what its digits box
// shows, so each test starts from a control that has finished its start-up chain.
class TimerControlTest : public ControlRig
{
protected:
    // Creates the control under the rig's owner, initialises it with the given style and steps
    // until the owner has recorded ET_StartupDone. The owner's event log is then cleared, so later
    // counts in a test include only events caused after start-up.
    TimerControl* Make(int16_t style)
    {
        auto* timer = xNew TimerControl(m_pOwner);
        timer->Init(10, style, 20);
        m_pOwner->PostTo(timer, ET_Startup);
        EXPECT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_StartupDone"); }));
        m_pOwner->m_events.clear();
        return timer;
    }
    // Looks up the digits box slot in the shared text strips and copies its text. The buffer
    // starts zeroed and at most 15 bytes are requested, so the returned string is always
    // terminated.
    static std::string Digits()
    {
        TextStrip* text = AnimateService::GetTextStrips();
        char buffer[16] = {};
        text->GetText(text->FindSlot(TimerControl::cDigitsBox), buffer, sizeof buffer - 1);
        return buffer;
    }
    // Steps until ms milliseconds have passed since the mark.
    void RunTo(uint32_t mark, uint32_t ms)
    {
        // Elapsed time is an unsigned difference, which stays correct even if the clock value
        // wraps between the mark and now.
        while (m_clock->Now() - mark < ms)
            Step();
    }
};

TEST_F(TimerControlTest, FillsForASecondThenCountsDownToTheEnd)
{
    TraceCapture trace;
    TimerControl* timer = Make(TimerControl::eStyleBar);
    EXPECT_TRUE(trace.Contains("TimerControl: Startup"));
    EXPECT_FALSE(trace.Contains("SIMUTALE"));
    // Set starts a 20000 ms countdown. The points below trace the first second, in which the
    // digits fill from 00 towards 20 while IsFilling is true, and then the countdown itself.
    timer->Set(20000);
    // Taken right after Set, so every point's time is measured from the same moment.
    const uint32_t set = m_clock->Now();
    // The fill is linear over the second: 500 ms in shows 10, half of 20. The count only starts
    // after the fill, so 19 first appears at 2020 ms, about one counted second past the 1000 ms
    // reset.
    struct Point
    {
        uint32_t at; // ms since Set
        const char* digits;
        bool filling;
    } points[] = {
        {0, "00", true},      {100, "02", true},    {500, "10", true},   {980, "20", true},
        {1000, "20", false},  {1020, "20", false},  {2000, "20", false}, {2020, "19", false},
        {11000, "11", false}, {20960, "01", false},
    };
    for (const Point& p : points)
    {
        RunTo(set, p.at);
        EXPECT_EQ(Digits(), p.digits) << p.at;
        EXPECT_EQ(timer->IsFilling(), p.filling) << p.at;
        // The top 640 by 110 area is compared at the half-filled moment. The check passes when
        // Snapshot returns an empty string.
        if (p.at == 500)
        {
            EXPECT_EQ(Snapshot("timer_fill", 0, 0, 640, 110), "");
        }
    }
    // One more step after the last point, so that the reset at the end of the fill has been
    // reported exactly once.
    Step();
    EXPECT_EQ(m_pOwner->Count("ET_ResetDone"), 1);
    // The reset restarted the clock: the end comes 20 s after it.
    EXPECT_FALSE(m_pOwner->Has("ET_Timer 0"));
    // The reset came about 1000 ms after Set, so 21000 ms after Set is the 20 s end. The extra
    // step delivers the end notification.
    RunTo(set, 21000);
    Step();
    EXPECT_EQ(m_pOwner->Count("ET_Timer 0"), 1);
    EXPECT_EQ(Digits(), "00");
    EXPECT_FALSE(timer->IsCounting());
    // A further 100 steps must not bring a second end event, so the end fires once and counting
    // stops.
    Step(100);
    EXPECT_EQ(m_pOwner->Count("ET_Timer 0"), 1);
    // The shutdown is posted and waited for, so the trace holds the control's shutdown line before
    // the test checks it.
    m_pOwner->PostTo(timer, ET_Shutdown);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ShutdownDone"); }));
    EXPECT_TRUE(trace.Contains("TimerControl: Shutdown"));
}

TEST_F(TimerControlTest, NotificationsCompareUnsignedSoOneBeforeTheStartNeverComes)
{
    TimerControl* timer = Make(TimerControl::eStyleDigits);
    const long before = xAssertFailureCount();
    // A second argument of 1 asks for a repeating notification, and no duration has been set yet.
    // The call is expected to add nothing, as the count below shows.
    timer->Notify(2000, 1);
    EXPECT_EQ(xAssertFailureCount(), before + 1); // repeating needs the duration first
    const uint32_t duration = 9000;
    timer->Set(duration);
    // The subtraction is done in uint32_t: 9000 - 10000 wraps to 4294966296, more than any time
    // that can elapse in a 9000 ms run, so this notification is never reached.
    timer->Notify(duration - 10000, 0); // far beyond any elapsed time
    timer->Notify(3000, 0);
    timer->Notify(2000, 1);
    // Six entries are pending: the wrapped one, 3000, and the repeating 2000 expanded to 2000,
    // 4000, 6000 and 8000 within the 9000 ms duration.
    EXPECT_EQ(timer->GetNotificationCount(), 6u);
    // Steps at most 600 times until the end event, then 50 more so any late notification would
    // also show.
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_Timer 0"); }, 600));
    Step(50);
    for (const char* n :
         {"ET_Notify 2000", "ET_Notify 3000", "ET_Notify 4000", "ET_Notify 6000", "ET_Notify 8000"})
        EXPECT_EQ(m_pOwner->Count(n), 1) << n;
    // Counting every event whose name starts with ET_Notify shows that exactly five arrived, so
    // the wrapped entry never fired.
    int notifies = 0;
    for (const std::string& e : m_pOwner->m_events)
        notifies += e.rfind("ET_Notify", 0) == 0;
    EXPECT_EQ(notifies, 5);
    // After the end, only the unreached wrapped entry is still pending.
    EXPECT_EQ(timer->GetNotificationCount(), 1u);
}

TEST_F(TimerControlTest, AnArmedTickPlaysEffect12OnceWithTheShownNumber)
{
    TimerControl* timer = Make(TimerControl::eStyleDigits);
    timer->Set(5000);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ResetDone"); }));
    // Half a second after the reset, the countdown still shows 05.
    RunTo(m_clock->Now(), 500);
    EXPECT_EQ(Digits(), "05");
    // Marks the effect log, so LastEffect reports only plays after this point; 0 means nothing
    // played.
    MarkEffects();
    timer->ArmTick(true);
    // The tick plays when the shown number changes, from 05 to 04 here.
    ASSERT_TRUE(StepUntil([&] { return Digits() == "04"; }));
    EffectPlay tick = LastEffect();
    EXPECT_EQ(tick.effect, 12);
    EXPECT_EQ(tick.channel, 1);
    // The loop count equals the number shown when the tick played, 4.
    EXPECT_EQ(tick.loops, 4u);
    MarkEffects();
    ASSERT_TRUE(StepUntil([&] { return Digits() == "03"; }));
    EXPECT_EQ(LastEffect().effect, 0); // disarmed by the first tick
    // The last seconds' look is the digits' colour 1.
    timer->SetDigitColour(1);
    const TextSlot* digits = AnimateService::GetTextStrips()->GetSlot(
        AnimateService::GetTextStrips()->FindSlot(TimerControl::cDigitsBox));
    // Comparing with colors[1] checks that SetDigitColour switched the slot's current colour to
    // entry 1.
    EXPECT_TRUE(digits->currentColor == digits->colors[1]);
}

TEST_F(TimerControlTest, TheMarkNeedsTheBar)
{
    TimerControl* digitsOnly = Make(TimerControl::eStyleDigits);
    const long before = xAssertFailureCount();
    // A digits-only timer has no bar, so Mark fails exactly one assertion.
    digitsOnly->Mark("You");
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    // The first timer is shut down before a second one is made under the same owner.
    m_pOwner->PostTo(digitsOnly, ET_ShutdownQuick);
    Step();

    TimerControl* bar = Make(TimerControl::eStyleBar);
    bar->Set(10000);
    ASSERT_TRUE(StepUntil([&] { return m_pOwner->Has("ET_ResetDone"); }));
    RunTo(m_clock->Now(), 5000);
    bar->Mark("You");
    // The failure count is unchanged, so marking a bar-style timer raises no assertion.
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(bar->GetAnimate()->IsChannelActive(TimerControl::eChannelMark));
    TextStrip* text = AnimateService::GetTextStrips();
    char caption[16] = {};
    text->GetText(text->FindSlot(TimerControl::cCaptionBox), caption, sizeof caption - 1);
    EXPECT_STREQ(caption, "You");
    // A few steps let the mark channel draw before the snapshot of the top 640 by 110 area.
    Step(5);
    EXPECT_EQ(Snapshot("timer_mark", 0, 0, 640, 110), "");
}

TEST_F(TimerControlTest, ThePlayerDragsItByTheDigits)
{
    TimerControl* timer = Make(TimerControl::eStyleDigits);
    // Dragging relies on the tracking object, so without it the moves below would not be followed.
    ASSERT_NE(timer->GetTracking(), nullptr);
    const HandlerRect start = timer->GetBounds();
    // A press at 10,10 misses the digits, so the later move of 30 pixels must leave the bounds as
    // they were.
    m_pMouse->MouseInput(MouseService::eActionDown, 10, 10); // outside the digits
    m_pMouse->MouseInput(MouseService::eActionMove, 40, 10);
    Step(10);
    m_pMouse->MouseInput(MouseService::eActionUp, 40, 10);
    EXPECT_EQ(timer->GetBounds(), start);
    // 560,20 is on the digits: a press there, a 30 pixel move to 590 and a release must shift the
    // left edge by 30 and leave the top where it was.
    m_pMouse->MouseInput(MouseService::eActionDown, 560, 20);
    Step();
    m_pMouse->MouseInput(MouseService::eActionMove, 590, 20);
    Step(6);
    m_pMouse->MouseInput(MouseService::eActionUp, 590, 20);
    Step();
    EXPECT_EQ(timer->GetBounds().left, start.left + 30);
    EXPECT_EQ(timer->GetBounds().top, start.top);
}
