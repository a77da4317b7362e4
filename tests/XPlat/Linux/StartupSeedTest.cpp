// The run's random seed differs between processes started together and between runs of one process.
#include "XPlat/X/xRand.h"
#include <chrono>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// The seed another process takes at about the same moment.
uint32_t SeedOfAnotherProcess()
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    pid_t pid = fork();
    if (pid == 0)
    {
        uint32_t seed = xStartupSeed();
        ssize_t written = write(fds[1], &seed, sizeof seed);
        _exit(written == static_cast<ssize_t>(sizeof seed) ? 0 : 1);
    }
    close(fds[1]);
    uint32_t seed = 0;
    EXPECT_EQ(read(fds[0], &seed, sizeof seed), static_cast<ssize_t>(sizeof seed));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return seed;
}
} // namespace

TEST(StartupSeed, DiffersBetweenProcessesAndBetweenMoments)
{
    uint32_t mine = xStartupSeed();
    uint32_t other = SeedOfAnotherProcess();
    EXPECT_NE(mine, other);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(xStartupSeed(), mine);
}
