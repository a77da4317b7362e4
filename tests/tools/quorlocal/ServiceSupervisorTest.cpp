// The local run's services watched with real child processes and a fake clock: an ended service starts
// again after a doubling wait with a cap, five ends within ten minutes give up, a long run starts the wait
// over, and without restarting an end is only logged. A service's log stays bounded however much it writes.
#include "ServiceSupervisor.h"
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr long cMinute = 60L * 1000;

// Polls at nowMs until the service has ended (bounded by a step count); false when it never does.
// gaveUp tells whether the supervisor gave up on it.
bool PollUntilEnded(ServiceSupervisor& services, const std::string& name, long nowMs, bool& gaveUp)
{
    gaveUp = false;
    for (int step = 0; step < 1000; ++step)
    {
        if (!services.Poll(nowMs))
        {
            gaveUp = true;
            return true;
        }
        if (services.Pid(name) < 0)
            return true;
        usleep(5000);
    }
    return false;
}

// The wait a log line announces, in ms; -1 without one.
long AnnouncedWait(const std::string& line)
{
    size_t at = line.find("starting it again in ");
    return at == std::string::npos ? -1 : std::stol(line.substr(at + 21)) * 1000;
}
} // namespace

TEST(ServiceSupervisor, EndedServiceStartsAgainAfterADoublingWaitUntilItEndsTooOften)
{
    struct Case
    {
        const char* what;
        long runMs; // how long each start of the service lasts on the fake clock
        std::vector<long> waitsS;
        bool givesUp; // on the end after the listed waits
    };
    const Case cases[] = {
        {"ends at once", 0, {1, 2, 4, 8}, true},
        {"ends every three minutes", 3 * cMinute, {1, 2, 4, 8, 16, 32, 60, 60}, false},
        {"runs eleven minutes each time", 11 * cMinute, {1, 1, 1, 1, 1, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        ServiceSupervisor services(true, 1000);
        services.SetLog([&log](const std::string& line) { log.push_back(line); });
        ASSERT_TRUE(services.Start("quick", {"/bin/sh", "-c", "exit 3"}, "/dev/null", 0));
        long now = 0;
        for (size_t end = 0; end <= c.waitsS.size(); ++end)
        {
            now += c.runMs;
            bool gaveUp = false;
            ASSERT_TRUE(PollUntilEnded(services, "quick", now, gaveUp)) << "end " << end;
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().rfind("quick ended ", 0), 0u) << log.back();
            EXPECT_NE(log.back().find("exit status 3"), std::string::npos) << log.back();
            if (end == c.waitsS.size())
            {
                EXPECT_EQ(gaveUp, c.givesUp);
                if (c.givesUp)
                {
                    EXPECT_NE(services.Error().find("quick ended 5 times within 10 minutes"),
                              std::string::npos)
                        << services.Error();
                }
                break;
            }
            ASSERT_FALSE(gaveUp) << "end " << end;
            long wait = AnnouncedWait(log.back());
            EXPECT_EQ(wait, c.waitsS[end] * 1000) << log.back();
            size_t lines = log.size();
            ASSERT_TRUE(services.Poll(now + wait - 1));
            EXPECT_EQ(services.Pid("quick"), -1) << "started before its wait";
            now += wait;
            ASSERT_TRUE(services.Poll(now));
            EXPECT_GT(services.Pid("quick"), 0) << "not started after its wait";
            EXPECT_EQ(log.size(), lines) << "one line per end";
        }
    }
}

TEST(ServiceSupervisor, WithoutRestartingAnEndIsLoggedAndStopAllEndsTheOthers)
{
    std::vector<std::string> log;
    ServiceSupervisor services(false);
    services.SetLog([&log](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(services.Start("quick", {"/bin/sh", "-c", "kill -TERM $$"}, "/dev/null", 0));
    ASSERT_TRUE(services.Start("long", {"/bin/sleep", "60"}, "/dev/null", 0));
    pid_t running = services.Pid("long");
    bool gaveUp = false;
    ASSERT_TRUE(PollUntilEnded(services, "quick", 0, gaveUp));
    EXPECT_FALSE(gaveUp);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "quick ended (killed by signal 15); it is not started again");
    for (long later : {cMinute, 20 * cMinute})
    {
        ASSERT_TRUE(services.Poll(later));
        EXPECT_EQ(services.Pid("quick"), -1);
    }
    EXPECT_EQ(services.Pids(), std::vector<pid_t>{running});
    services.StopAll();
    EXPECT_TRUE(services.Pids().empty());
    EXPECT_NE(kill(running, 0), 0) << "the service still runs";
}

TEST(ServiceSupervisor, AServiceThatWritesOnAndOnKeepsItsLogBounded)
{
    char pattern[] = "/tmp/quor-supervisor-log-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string log = folder + "/chatty.log";
    constexpr long cLimit = 16 * 1024;
    ServiceSupervisor services(false);
    services.SetLogBytes(cLimit);
    // About 100 bytes a millisecond at most; 3 s of it is many times the limit.
    ASSERT_TRUE(services.Start(
        "chatty",
        {"/bin/sh", "-c",
         "while :; do echo 0123456789012345678901234567890123456789012345678901234567890123456789"
         "012345678901234567890123456789; sleep 0.001; done"},
        log, 0));
    long biggest = 0;
    for (int step = 0; step < 150; ++step)
    {
        usleep(20000);
        ASSERT_TRUE(services.Poll(0));
        struct stat st
        {
        };
        if (stat(log.c_str(), &st) == 0)
            biggest = std::max(biggest, static_cast<long>(st.st_size));
    }
    services.StopAll();
    struct stat st
    {
    };
    ASSERT_EQ(stat((log + ".1").c_str(), &st), 0) << "the log was never copied aside";
    EXPECT_GE(st.st_size, cLimit);
    EXPECT_LT(st.st_size, 2 * cLimit);
    EXPECT_LT(biggest, 2 * cLimit);
    std::filesystem::remove_all(folder);
}
