// Updates: every locker of a file and of its children is asked to let go, in order; the file is replaced
// only when all have, and the old file is never lost.
#include "GameClient/Resource/ResourceService.h"
#include "LockerDouble.h"
#include "SrfTestFolder.h"
#include "SrfWriter.h"
#include "TraceCapture.h"
#include "XPlat/X/xAssert.h"
#include <gtest/gtest.h>

namespace
{
SrfWriter::Bytes ChatBoxFile(const std::string& version)
{
    SrfWriter writer(1);
    writer.AddVersionText(version);
    writer.Add(0x6F666634, 10000, {'s', 't', 'r', 'i', 'p'});
    return writer.Build();
}

// Each test starts from the old file in place and the downloaded replacement beside it, registered
// as the file's pending update. `file` is the SRF's handle and `child` is the handle of the
// resource stored inside it.
class ResourceUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old = ChatBoxFile("1.0.0.1");
        m_new = ChatBoxFile("1.0.0.2");
        folder.Put("Srf/ChatBox.srf", m_old);
        folder.Put("Srf/ChatBox.srf.upd", m_new);
        // The child is looked up by its id in angle brackets, which matches the id 10000 that
        // ChatBoxFile writes.
        file = service.FindResource("ChatBox.srf", cResTypeSrfFile);
        child = service.FindResource("<10000>", cResTypeOff4);
        // The pending path is given with a backslash, and GetUpdatePath and the missing-file trace
        // report it back in that same form.
        service.SetUpdateFile(file, "Srf\\ChatBox.srf.upd");
    }

    // Turns the built bytes into a string so they compare directly with what folder.Get returns.
    std::string Bytes(const SrfWriter::Bytes& b) const { return std::string(b.begin(), b.end()); }
    // Only the target's contents are compared here, so the tests check separately that the
    // download and the temp file are gone.
    bool Replaced() const { return folder.Get("Srf/ChatBox.srf") == Bytes(m_new); }
    // Both conditions must hold, so a failed update that lost either the old file or the download
    // still fails this check.
    bool Untouched() const
    {
        return folder.Get("Srf/ChatBox.srf") == Bytes(m_old) &&
               folder.Get("Srf/ChatBox.srf.upd") == Bytes(m_new);
    }

    SrfTestFolder folder;
    ResourceService service{nullptr};
    // Both doubles append to this one log, so a single comparison checks the order of requests
    // across lockers.
    std::vector<std::string> log;
    LockerDouble screenA{"A", log}, screenB{"B", log};
    SrfWriter::Bytes m_old, m_new;
    // Both handles stay cResNone until SetUp looks them up.
    ResourceHandle file = cResNone, child = cResNone;
};
} // namespace

TEST_F(ResourceUpdate, FileIsReplacedWhenEveryLockerLetsGoAndAllAreAskedToLockAgain)
{
    // B locks the child first, yet the expected log puts the file's lockers first. The order is
    // therefore the file's own lockers in locking order (A before B), then its children's lockers.
    service.LockSrf(child, &screenB);
    service.LockSrf(file, &screenA);
    service.LockSrf(file, &screenB);
    service.ApplyPendingUpdates();

    // The file's own lockers in locking order, then its child's.
    EXPECT_EQ(log, (std::vector<std::string>{"A unlock 3", "B unlock 3", "B unlock 75"}));
    EXPECT_TRUE(Replaced());
    // After success, both the download and the temp file used for the swap are gone.
    EXPECT_FALSE(folder.Exists("Srf/ChatBox.srf.upd"));
    EXPECT_FALSE(folder.Exists("Srf/TempFile.tmp"));
    // An empty update path means nothing is pending for the file any more.
    EXPECT_EQ(service.GetUpdatePath(file), "");
    EXPECT_EQ(screenA.TakeLockRequests(), (std::vector<ResourceHandle>{3}));
    // B held both resources, so it is asked to lock the file again and then the child.
    EXPECT_EQ(screenB.TakeLockRequests(), (std::vector<ResourceHandle>{3, 75}));
    EXPECT_EQ(service.GetPendingRelease().first, cResNone);
}

TEST_F(ResourceUpdate, LockerThatKeepsItsLockStopsTheUpdateUntilItLetsGo)
{
    service.LockSrf(file, &screenA);
    service.LockSrf(child, &screenB);
    // B now refuses to give up the child, so not every locker lets go and the file must not be
    // replaced.
    screenB.m_refuse = true;
    // A is still asked first and lets go; B is asked about the child and keeps it.
    service.ApplyPendingUpdates();

    EXPECT_EQ(log, (std::vector<std::string>{"A unlock 3", "B unlock 75"}));
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(service.GetUpdatePath(file), "Srf\\ChatBox.srf.upd");
    // Only those that had let go are asked to lock again.
    EXPECT_EQ(screenA.TakeLockRequests(), (std::vector<ResourceHandle>{3}));
    EXPECT_EQ(screenB.TakeLockRequests(), (std::vector<ResourceHandle>{}));
    EXPECT_EQ(service.GetPendingRelease(), std::make_pair(cResNone, static_cast<EventHandler*>(nullptr)));
    // The counts show the file with no lock left after A let go, and the child still holding B's
    // single lock.
    EXPECT_EQ(service.GetLockCount(file), 0);
    EXPECT_EQ(service.GetLockCount(child), 1);

    // Later the screen agrees: only now the file changes.
    log.clear();
    screenB.m_refuse = false;
    service.ApplyPendingUpdates();
    EXPECT_EQ(log, (std::vector<std::string>{"B unlock 75"}));
    EXPECT_TRUE(Replaced());
    EXPECT_EQ(screenB.TakeLockRequests(), (std::vector<ResourceHandle>{75}));
}

TEST_F(ResourceUpdate, VanishedDownloadLeavesTheOldFileInPlace)
{
    // The download is removed after SetUpdateFile, so the pending path points at a file that does
    // not exist.
    std::filesystem::remove(folder.Path("Srf/ChatBox.srf.upd"));
    TraceCapture trace;
    // The count is taken before the call so the test can require exactly one assertion report.
    long before = xAssertFailureCount();
    service.ApplyPendingUpdates();
    EXPECT_EQ(xAssertFailureCount(), before + 1);
    EXPECT_TRUE(trace.Contains("ResourceService Error: update file Srf\\ChatBox.srf.upd does not exist"));
    EXPECT_EQ(folder.Get("Srf/ChatBox.srf"), Bytes(m_old));
    EXPECT_FALSE(folder.Exists("Srf/TempFile.tmp"));
    // The update stays pending, so a later call can retry once the download is back.
    EXPECT_EQ(service.GetUpdatePath(file), "Srf\\ChatBox.srf.upd");
}

TEST_F(ResourceUpdate, StaleTempFileIsClearedAndAMissingTargetIsSimplyCreated)
{
    // A leftover temp file and a missing target must not stop the update: the temp file is cleared
    // and the target created.
    folder.Put("Srf/TempFile.tmp", "left over");
    std::filesystem::remove(folder.Path("Srf/ChatBox.srf"));
    service.ApplyPendingUpdates();
    EXPECT_TRUE(Replaced());
    EXPECT_FALSE(folder.Exists("Srf/TempFile.tmp"));
}

TEST_F(ResourceUpdate, OtherOwnerReplacesItsOwnFile)
{
    std::vector<std::string> ownerLog;
    LockerDouble controller("controller", ownerLog);
    // The controller double owns non-SRF resources, such as the file found next. For those,
    // replacement is the owner's job rather than the service's.
    service.AddControllerResources(&controller);
    ResourceHandle exe = service.FindResource("Quorumatic", cResTypeFile);
    service.Lock(exe, &controller);
    service.SetUpdateFile(exe, "Quorumatic.upd");
    // Each ApplyUpdate round sends the owner an unlock and then an update request. An answer of 0
    // leaves the update pending and the owner is asked to lock again.
    controller.m_updateAnswer = 0; // not taken care of: stays pending
    service.ApplyUpdate(exe);
    EXPECT_EQ(service.GetUpdatePath(exe), "Quorumatic.upd");
    EXPECT_EQ(controller.TakeLockRequests(), (std::vector<ResourceHandle>{exe}));
    // The lock is taken again before the second attempt, so the owner once more gets the unlock
    // then update pair that the log expects.
    service.Lock(exe, &controller);
    controller.m_updateAnswer = 1;
    service.ApplyUpdate(exe);
    EXPECT_EQ(service.GetUpdatePath(exe), "");
    EXPECT_EQ(ownerLog, (std::vector<std::string>{"controller unlock 212", "controller update 212",
                                                  "controller unlock 212", "controller update 212"}));
}
