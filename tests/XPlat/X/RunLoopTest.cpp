// The run: restart (-1000) calls Reset and Start again without deleting the application; quit ends
// silently; failures during creation become the run's code.
#include "TraceCapture.h"
#include "XPlat/X/xApplication.h"
#include "XPlat/X/xClock.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xRun.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gCalls;

class ScriptedApp : public xApplication, public xObject
{
public:
    ~ScriptedApp() override { gCalls.push_back("delete"); }
    void Start() override { gCalls.push_back("Start"); }
    void Idle() override
    {
        ++m_idles;
        if (m_idles == 2)
            xThrow(cRestartCode);
        if (m_idles == 4)
            xThrow(cQuitCode);
    }
    void Reset() override { gCalls.push_back("Reset"); }
    void Close() override {}
    void Break() override {}
    bool HasPendingWork() override { return true; }
    int m_idles = 0;
};

xApplication* MakeScripted() { return xNew ScriptedApp; }

class HungryApp : public ScriptedApp
{
public:
    HungryApp()
    {
        m_blocks[0] = xNew Block;
    }
    ~HungryApp() override
    {
        for (Block* b : m_blocks)
            delete b;
    }
    struct Block : xObject
    {
        char bytes[16];
    };
    Block* m_blocks[1] = {};
};

xApplication* MakeHungry() { return xNew HungryApp; }

// Idle with one timer a third of a second ahead; quits when it falls due.
class WaitingApp : public ScriptedApp
{
public:
    void Start() override { m_due = xTickCount() + 300; }
    void Idle() override
    {
        ++m_idles;
        if (xTimeHasCome(m_due, xTickCount()))
            xThrow(cQuitCode);
    }
    bool HasPendingWork() override { return false; }
    bool GetNextDueTime(uint32_t& due) override
    {
        due = m_due;
        return true;
    }
    uint32_t m_due = 0;
};
int sWaitingIdles = 0;
xApplication* MakeWaiting()
{
    struct Counted : WaitingApp
    {
        ~Counted() override { sWaitingIdles = m_idles; }
    };
    return xNew Counted;
}
} // namespace

TEST(RunLoop, RestartCallsResetThenStartWithoutDeletingTheApplication)
{
    TraceCapture trace;
    gCalls.clear();
    int16_t code = xRun(0, &MakeScripted);
    EXPECT_EQ(code, cQuitCode);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Start", "Reset", "Start", "delete"}));
    EXPECT_EQ(xGetApplication(), nullptr);
    EXPECT_TRUE(trace.Contains("Peak: "));
    EXPECT_EQ(xFinalReport(code), 0);
    xSetErrorCode(0);
}

TEST(RunLoop, SimulatedFailureDuringCreationEndsTheRunWithCodeOne)
{
    TraceCapture trace;
    gCalls.clear();
    // Allocation 1 is the tracker's table, 2 the application, 3 its first block.
    int16_t code = xRun(3, &MakeHungry);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(trace.Contains("Allocation failed! New:"));
    xSetErrorCode(0);
}

// With nothing to do the loop sleeps until the next timer falls due (or a tenth of a second at most),
// instead of waking every few milliseconds.
TEST(RunLoop, AnIdleLoopSleepsUntilItsNextTimerFallsDue)
{
    TraceCapture trace;
    uint32_t start = xTickCount();
    EXPECT_EQ(xRun(0, &MakeWaiting), cQuitCode);
    EXPECT_GE(xTickCount() - start, 300u);
    EXPECT_LE(sWaitingIdles, 8) << "passes in a third of a second";
    xSetErrorCode(0);
}
