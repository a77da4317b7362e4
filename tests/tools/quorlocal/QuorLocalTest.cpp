// quorlocal as a process. With only its services: both accept on loopback, the program folder's Quor.ini
// names the web port in use, a service that ends is started again and one that keeps ending stops
// everything with a non-zero exit. With the program: stub copies holding its lock keep the services up,
// and after the grace, or on SIGTERM, every service process is gone. A second run on the same state folder
// says so and ends. Logs past their limit are set aside.
#include "QuorLocalRun.h"
#include "ServiceSupervisor.h"
#include <gtest/gtest.h>

using namespace quorlocaltest;

TEST_F(QuorLocal, ServicesOnlyStartsBothAndSigtermStopsEveryService)
{
    Start(QUORLOCAL_PATH, {"--services-only"});
    std::string profile = ReadFile(m_folder + "/program/Quor.ini");
    EXPECT_NE(profile.find("HTTPServerPort=" + std::to_string(m_web) + "\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("DispatchFile=quorumatic/dispatch/client/Dispatch.ini\n"), std::string::npos);
    EXPECT_NE(profile.find("InvokeBrowser=0\n"), std::string::npos);
    std::string dispatch =
        ReadFile(m_folder + "/state/quorumatic/local/site/quorumatic/dispatch/client/Dispatch.ini");
    EXPECT_NE(dispatch.find("IRC Server Port=" + std::to_string(m_irc) + "\n"), std::string::npos)
        << dispatch;

    std::vector<pid_t> services{Service("ngircd"), Service("quorweb")};
    for (pid_t pid : services)
        ASSERT_GT(pid, 0);
    kill(m_local, SIGTERM);
    EXPECT_EQ(WaitExit(), 0);
    for (pid_t pid : services)
        EXPECT_FALSE(Exists(pid)) << pid;
}

TEST_F(QuorLocal, ServicesOnlyStartsAnEndedServiceAgainAndStopsWhenOneKeepsEnding)
{
    Start(QUORLOCAL_PATH, {"--services-only", "--restart-ms", "50"});
    pid_t web = Service("quorweb");
    ASSERT_GT(web, 0);
    kill(web, SIGKILL);
    pid_t again = Service("quorweb", web);
    ASSERT_GT(again, 0) << Errors();
    // Started again on the same port, which the program and the site name.
    bool accepts = false;
    for (int step = 0; step < 200 && !accepts; ++step)
    {
        accepts = Accepts(m_web);
        if (!accepts)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(accepts);
    EXPECT_NE(Errors().find("quorweb ended (killed by signal 9); starting it again in 50 ms"),
              std::string::npos)
        << Errors();

    pid_t irc = -1;
    for (int end = 0; end < 5; ++end)
    {
        irc = Service("ngircd", irc);
        ASSERT_GT(irc, 0) << "end " << end << "\n" << Errors();
        kill(irc, SIGKILL);
    }
    EXPECT_EQ(WaitExit(), 1);
    EXPECT_NE(Errors().find("quorlocal: stopped the services: ngircd ended 5 times within 10 minutes"),
              std::string::npos)
        << Errors();
    EXPECT_FALSE(Exists(again));
}

TEST_F(QuorLocal, StubCopiesHoldingTheLockKeepTheServicesAndTheGraceEndsThem) { HoldTheLockThenEnd(false); }

TEST_F(QuorLocal, StubCopiesHoldingTheLockKeepTheServicesUntilSigterm) { HoldTheLockThenEnd(true); }

TEST_F(QuorLocal, ASecondRunOnTheSameStateFolderRefuses)
{
    Start(QUORLOCAL_PATH, {"--services-only"});
    // Bounded: a second run that did not refuse would serve until the time-out ends it.
    std::string command = "XDG_STATE_HOME=" + m_folder + "/state QUOR_PROGRAM_DIR=" + m_folder +
                          "/program timeout 20 " QUORLOCAL_PATH
                          " --services-only --web-port 0 --irc-port 0 2>&1; echo status $?";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[1024];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    EXPECT_EQ(output, "quorlocal: another quorlocal is running on " + m_folder + "/state/quorumatic/local\n" +
                          "status 1\n");
    EXPECT_TRUE(Accepts(m_web)) << "the first run goes on";
    kill(m_local, SIGTERM);
    EXPECT_EQ(WaitExit(), 0);
}

TEST_F(QuorLocal, LogsPastTheirLimitAreSetAsideSoALongRunStaysBounded)
{
    // The logs of a long run: quorlocal's own and ngircd's, each at the limit.
    std::string state = m_folder + "/state/quorumatic/local";
    fs::create_directories(state + "/ngircd");
    fs::permissions(m_folder + "/state/quorumatic", fs::perms::owner_all);
    fs::permissions(state, fs::perms::owner_all);
    const std::string full(ServiceSupervisor::cLogBytes, 'x');
    for (const char* log : {"/quorlocal.log", "/ngircd/ngircd.log"})
        std::ofstream(state + log) << full;

    Start(QUORLOCAL_PATH, {"--services-only"});
    for (const char* log : {"/quorlocal.log", "/ngircd/ngircd.log"})
    {
        bool aside = false;
        for (int step = 0; step < 200 && !aside; ++step)
        {
            aside = fs::exists(state + log + ".1") && fs::file_size(state + log) < 1024 * 1024;
            if (!aside)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_TRUE(aside) << log;
        EXPECT_GE(fs::file_size(state + log + ".1"), full.size()) << log;
        EXPECT_LT(fs::file_size(state + log + ".1"), 2 * full.size()) << log;
    }
    EXPECT_NE(ReadFile(state + "/quorlocal.log").find("quorweb on 127.0.0.1:"), std::string::npos);
}
