// Locks: lockers in order, double locks, SRF readers opened on the first lock and closed on the last.
#include "GameClient/Resource/ResourceService.h"
#include "LockerDouble.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <gtest/gtest.h>

namespace
{
// The type code of the child resource the strip is stored under.
constexpr xSrfType cOff4 = xSrfMakeType("off4");

// Builds an SRF image in memory with a version text and one off4 resource, ID 10000, holding the
// strip's characters.
SrfWriter::Bytes ChatBoxFile(const std::string& strip)
{
    SrfWriter writer(2);
    writer.AddVersionText("1.0.0.1");
    writer.Add(cOff4, 10000, SrfWriter::Bytes(strip.begin(), strip.end()));
    return writer.Build();
}

// Runs GetResource under xProtected, which returns 0 when the call completes and a nonzero code
// otherwise. The result is the block read as a C string, or "error" plus the code; release is
// called on either path.
std::string LoadStrip(xSrf* srf)
{
    char* block = nullptr;
    int16_t code = xProtected([&] {
        block = static_cast<char*>(srf->GetResource(cOff4, 10000, cSrfAllFiles, __FILE__, __LINE__));
    });
    std::string text = code == 0 ? std::string(block) : "error " + std::to_string(code);
    xSrfReleaseResource(block, __FILE__, __LINE__);
    return text;
}
} // namespace

TEST(ResourceLock, SameHandlerTwiceWarnsOnceAndNeedsTwoUnlocks)
{
    ResourceService service(nullptr);
    std::vector<std::string> log;
    LockerDouble a("a", log), b("b", log);
    TraceCapture trace;
    long before = xAssertFailureCount();
    // Separate handlers locking the same resource raise no assertion.
    service.Lock(0, &a);
    service.Lock(0, &b);
    EXPECT_EQ(xAssertFailureCount(), before);
    service.Lock(0, &a);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("Warning: A resource has been locked twice by the same event handler."));
    // The count includes a's repeated lock, so it is 3.
    EXPECT_EQ(service.GetLockCount(0), 3);

    service.Unlock(0, &a);
    service.Unlock(0, &a);
    EXPECT_EQ(service.GetLockCount(0), 1);
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    // a holds no lock by now, so its third unlock raises a second assertion.
    service.Unlock(0, &a);
    EXPECT_EQ(xAssertFailureCount(), before + 2);
    service.Unlock(0, &b);
    EXPECT_EQ(service.GetLockCount(0), 0);
}

TEST(ResourceLock, SrfReaderOpensOnFirstLockAndClosesOnLast)
{
    SrfTestFolder folder;
    folder.Put("Srf/ChatBox.srf", ChatBoxFile("chat box strip"));
    ResourceService service(nullptr);
    std::vector<std::string> log;
    LockerDouble screen("screen", log), sound("sound", log);

    ResourceHandle file = service.FindResource("ChatBox.srf", cResTypeSrfFile);
    // The first lock opens the file on a new reader.
    xSrf* srf = service.LockSrf(file, &screen);
    ASSERT_NE(srf, nullptr);
    EXPECT_STREQ(srf->GetName(), "ChatBox.srf");
    EXPECT_EQ(srf->HasFile(0), 1);
    EXPECT_EQ(LoadStrip(srf), "chat box strip");
    // A second locker gets the same reader back.
    EXPECT_EQ(service.LockSrf(file, &sound), srf);
    service.UnlockSrf(file, &screen);
    EXPECT_EQ(srf->HasFile(0), 1);
    service.UnlockSrf(file, &sound);
    // The reader object outlives the last unlock and is reused and reopened by the next lock.
    EXPECT_EQ(srf->HasFile(0), 0); // closed; the reader stays
    EXPECT_EQ(service.LockSrf(file, &screen), srf);
    EXPECT_EQ(srf->HasFile(0), 1);
    service.UnlockSrf(file, &screen);

    // A child gives its own reader of the parent's file, found by the child's type code and ID.
    ResourceHandle child = service.FindResource("<10000>", cResTypeOff4);
    // The child's reader is separate from the parent's reader but reads from the parent's file.
    xSrf* childSrf = service.LockSrf(child, &sound);
    ASSERT_NE(childSrf, nullptr);
    EXPECT_NE(childSrf, srf);
    EXPECT_STREQ(childSrf->GetName(), "<10000>");
    EXPECT_EQ(ResourceService::TypeNameToCode(service.GetType(child).c_str()), cOff4);
    EXPECT_EQ(ResourceService::NameToId(service.GetName(child).c_str()), 10000);
    EXPECT_EQ(LoadStrip(childSrf), "chat box strip");
    service.UnlockSrf(child, &sound);
}

TEST(ResourceLock, MissingFileGivesAReaderWithoutAFile)
{
    SrfTestFolder folder;
    ResourceService service(nullptr);
    std::vector<std::string> log;
    LockerDouble screen("screen", log);
    TraceCapture trace;
    // Wait.srf is never put in the folder.
    ResourceHandle file = service.FindResource("Wait.srf", cResTypeSrfFile);
    // The code is cleared first so the check below shows the failed open did not set it.
    xSetErrorCode(0);
    xSrf* srf = service.LockSrf(file, &screen);
    // The lock still returns a reader; it just has no file, and the failure is traced as caught.
    ASSERT_NE(srf, nullptr);
    EXPECT_EQ(srf->HasFile(0), 0);
    EXPECT_TRUE(trace.Contains("caught at line"));
    // The failed open leaves the program's code alone: the main loop runs while it is 0.
    EXPECT_EQ(xGetErrorCode(), 0);
    EXPECT_EQ(LoadStrip(srf), "error 6");
    // The failed open still counts as a lock, so it needs a matching unlock.
    EXPECT_EQ(service.GetLockCount(file), 1);
    service.UnlockSrf(file, &screen);
    EXPECT_EQ(service.GetLockCount(file), 0);
}
