// Memory tracker: guards, stray overwrites, end report with a leak, peaks, failure simulation.
#include "TraceCapture.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xGripe.h"
#include "XPlat/X/xMemory.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Deriving from xObject routes xNew and delete through the tracker, so each Tracked counts as one
// object and sizeof(Tracked) bytes.
struct Tracked : xObject
{
    int value[4] = {};
};
} // namespace

TEST(MemoryTracker, StrayOverwriteAfterTheBlockIsReportedAndTheBlockStillFreed)
{
    TraceCapture trace;
    // The first argument caps the tracker's table; the table-filling test shows a limit of 2
    // rejecting the third block.
    xMemStartTracking(100, 0);
    auto* block = static_cast<unsigned char*>(xMemAlloc(10, eAllocObject, "Test.cpp", 5));
    // One byte past the ten requested; the free must report it with both the freeing line and the
    // creating line, and still release the block.
    block[10] = 0;
    xMemFree(block, eAllocObject, "Test.cpp", 9);
    EXPECT_TRUE(trace.Contains("Stray overwrite after object detected at Test.cpp line 9."));
    EXPECT_TRUE(trace.Contains("Created Test.cpp line 5"));
    EXPECT_EQ(xMemObjectCount(), 0);
    EXPECT_EQ(xMemPeak(), 0);
}

TEST(MemoryTracker, EndReportWithOneTenByteLeakAndFullDump)
{
    TraceCapture trace;
    xMemStartTracking(100, 0);
    auto* leak = static_cast<char*>(xMemAlloc(10, eAllocObject, "Leaky.cpp", 42));
    // Ten bytes with no terminator; the dump must show them as hex and as text, the newline
    // printed as a dot.
    std::memcpy(leak, "ABCDEFGHI\n", 10);
    Tracked* t = xNew Tracked;
    delete t;
    // The queued NO answers the end report's question and selects the full object dump; xMemPeak
    // then returns the undeleted count, 1, and stops tracking.
    xMessageBoxQueueAnswer(xIDNO);
    EXPECT_EQ(xMemPeak(), 1);
    int undeleted = 0, dumpLines = 0;
    for (const std::string& line : trace.Texts())
    {
        if (line.rfind("Undeleted xAlloc:", 0) == 0)
        {
            ++undeleted;
            EXPECT_NE(line.find(", Size 10, Leaky.cpp line 42."), std::string::npos);
        }
        // Dump lines are told apart by their eight-space indent and " = "; this ten-byte block
        // must give exactly one.
        if (line.rfind("        ", 0) == 0 && line.find(" = ") != std::string::npos)
        {
            ++dumpLines;
            EXPECT_NE(line.find("41424344 45464748 490A"), std::string::npos) << line;
            EXPECT_NE(line.find("  ABCDEFGHI."), std::string::npos) << line;
        }
    }
    EXPECT_EQ(undeleted, 1);
    EXPECT_EQ(dumpLines, 1);
    EXPECT_TRUE(trace.Contains("There was one undeleted object!"));
    EXPECT_TRUE(trace.Contains("NO was selected -- FULL object dump..."));
    EXPECT_TRUE(trace.Contains("Peak: 2 objects totalling"));
    // Tracking is off now: the leaked block is freed from its true start.
    xMemFree(leak, eAllocObject, nullptr, 0);
}

TEST(MemoryTracker, BlocksMadeAfterTheTableFilledAreFreedCorrectly)
{
    TraceCapture trace;
    // A table of two: the third block is reported as too many yet stays usable, and freeing all
    // three in reverse order must leave nothing behind.
    xMemStartTracking(2, 0);
    void* a = xMemAlloc(8, eAllocObject, "A", 1);
    void* b = xMemAlloc(8, eAllocObject, "B", 2);
    void* c = xMemAlloc(8, eAllocObject, "C", 3);
    EXPECT_TRUE(trace.Contains("Too many objects registered: C line 3."));
    xMemFree(c, eAllocObject, "C", 4);
    xMemFree(b, eAllocObject, "B", 5);
    xMemFree(a, eAllocObject, "A", 6);
    EXPECT_EQ(xMemPeak(), 0);
}

TEST(MemoryTracker, SimulatedFailureRaisesCodeOne)
{
    TraceCapture trace;
    xMemStartTracking(100, 0);
    // The third allocation from now fails; xProtected catches the raise and returns 1, while the
    // first two blocks stay valid and are freed afterwards.
    xMemSetFailureTarget(3);
    void* first = nullptr;
    void* second = nullptr;
    int16_t code = xProtected([&] {
        first = xMemAlloc(4, eAllocObject, "F", 1);
        second = xMemAlloc(4, eAllocObject, "F", 2);
        xMemAlloc(4, eAllocObject, "F", 3);
        ADD_FAILURE() << "the third allocation must fail";
    });
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(trace.Contains("Allocation failed! xAlloc: Size 4, F line 3."));
    EXPECT_TRUE(trace.Contains("pointer is NOT TRUE"));
    xMemFree(first, eAllocObject, "F", 4);
    xMemFree(second, eAllocObject, "F", 5);
    // Clearing the target and the error code keeps the failure from reaching later allocations and
    // tests.
    xMemSetFailureTarget(0);
    EXPECT_EQ(xMemPeak(), 0);
    xSetErrorCode(0);
}

TEST(MemoryTracker, HugeSizeIsAnAllocationFailure)
{
    TraceCapture trace;
    // A size this close to SIZE_MAX fails with code 1 even without tracking started.
    int16_t code = xProtected([] { xMemAlloc(SIZE_MAX - 4, eAllocObject, "H", 1); });
    EXPECT_EQ(code, 1);
    xSetErrorCode(0);
}

TEST(MemoryTracker, DumpListsObjectsOfAKind)
{
    TraceCapture trace;
    xMemStartTracking(10, 0);
    void* a = xMemAlloc(6, eAllocObject, "Dump.cpp", 7);
    // Lists the live blocks of one kind, after a line giving the peak in bytes.
    xMemDump(eAllocObject);
    EXPECT_TRUE(trace.Contains("Memory peak: 6"));
    EXPECT_TRUE(trace.Contains("  xAlloc: Size 6, Dump.cpp line 7."));
    xMemFree(a, eAllocObject, nullptr, 0);
    // Called only to end tracking, after the block was freed with no file name.
    xMemPeak();
}

// The live byte total follows allocations and frees of every kind, beside the object count.
TEST(MemoryTracker, LiveByteTotalFollowsAllocationsAndFrees)
{
    TraceCapture trace;
    xMemStartTracking(100, 0);
    // The byte total counts the requested sizes, starting at zero.
    EXPECT_EQ(xMemByteCount(), 0);
    void* a = xMemAlloc(10, eAllocObject, "Test.cpp", 1);
    Tracked* t = xNew Tracked;
    EXPECT_EQ(xMemObjectCount(), 2);
    EXPECT_EQ(xMemByteCount(), 10 + static_cast<long>(sizeof(Tracked)));
    xMemFree(a, eAllocObject, "Test.cpp", 2);
    EXPECT_EQ(xMemByteCount(), static_cast<long>(sizeof(Tracked)));
    delete t;
    EXPECT_EQ(xMemByteCount(), 0);
    EXPECT_EQ(xMemPeak(), 0);
}
