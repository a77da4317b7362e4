// quorlocal as a process with only its services: both accept on loopback, the program folder's Quor.ini
// names the web port in use, quorweb serves the dispatch file, and SIGTERM leaves no service running.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(pid_t pid) { return kill(pid, 0) == 0; }
} // namespace

TEST(QuorLocal, ServicesOnlyStartsBothAndSigtermStopsEveryService)
{
    char pattern[] = "/tmp/quor-local-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::filesystem::create_directories(folder + "/program");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t local = fork();
    if (local == 0)
    {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        setenv("QUOR_PROGRAM_DIR", (folder + "/program").c_str(), 1);
        execl(QUORLOCAL_PATH, QUORLOCAL_PATH, "--services-only", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    unsigned web = 0, irc = 0;
    ASSERT_EQ(std::sscanf(line, "quorlocal: quorweb on 127.0.0.1:%u, ngircd on 127.0.0.1:%u", &web, &irc), 2)
        << line;

    std::string profile = ReadFile(folder + "/program/Quor.ini");
    EXPECT_NE(profile.find("HTTPServerPort=" + std::to_string(web) + "\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("DispatchFile=quorumatic/dispatch/client/Dispatch.ini\n"), std::string::npos);
    EXPECT_NE(profile.find("InvokeBrowser=0\n"), std::string::npos);
    std::string dispatch =
        ReadFile(folder + "/state/quorumatic/local/site/quorumatic/dispatch/client/Dispatch.ini");
    EXPECT_NE(dispatch.find("IRC Server Port=" + std::to_string(irc) + "\n"), std::string::npos) << dispatch;

    std::vector<pid_t> services;
    std::istringstream children(
        ReadFile("/proc/" + std::to_string(local) + "/task/" + std::to_string(local) + "/children"));
    for (pid_t pid; children >> pid;)
        services.push_back(pid);
    EXPECT_EQ(services.size(), 2u);

    kill(local, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(local, &status, 0), local);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (pid_t pid : services)
        EXPECT_FALSE(Exists(pid)) << pid;
    std::fclose(output);
    std::filesystem::remove_all(folder);
}
