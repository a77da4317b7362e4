// One running copy per program file: a second start of the same file is refused, a copy elsewhere runs.
#include "XPlat/Linux/xInstanceLock.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs the lock attempt in a child process (the lock belongs to a process) and returns its answer.
bool OtherProcessAcquires(const char* path)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(xAcquireInstanceLock(path) ? 1 : 0);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}
} // namespace

TEST(InstanceLock, SecondCopyOfTheSameProgramIsRefusedACopyElsewhereRuns)
{
    char first[] = "/tmp/quor-lock-a-XXXXXX";
    char second[] = "/tmp/quor-lock-b-XXXXXX";
    int fa = mkstemp(first);
    int fb = mkstemp(second);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    ASSERT_TRUE(xAcquireInstanceLock(first));
    EXPECT_FALSE(OtherProcessAcquires(first));
    EXPECT_TRUE(OtherProcessAcquires(second));
    xReleaseInstanceLock();
    EXPECT_TRUE(OtherProcessAcquires(first));
    close(fa);
    close(fb);
    unlink(first);
    unlink(second);
}

TEST(InstanceLock, AQueryTellsWhetherACopyHoldsTheLockWithoutTakingIt)
{
    char path[] = "/tmp/quor-lock-q-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(xInstanceLockHeld(path));
    ASSERT_TRUE(xAcquireInstanceLock(path));
    EXPECT_TRUE(xInstanceLockHeld(path));
    EXPECT_FALSE(OtherProcessAcquires(path));
    xReleaseInstanceLock();
    EXPECT_FALSE(xInstanceLockHeld(path));
    // Asking never takes it: a copy starting right after still gets it.
    EXPECT_TRUE(OtherProcessAcquires(path));
    close(fd);
    unlink(path);
}
