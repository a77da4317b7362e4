// The run: restart (-1000) calls Reset and Start again without deleting the application; quit ends
// silently; failures during creation become the run's code.
#include "TraceCapture.h"
#include "XPlat/X/xApplication.h"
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
