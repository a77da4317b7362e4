// scripts/install-deps.sh with stub apt-get, dpkg-query, systemctl and sudo first on PATH and its policy-rc.d
// pointed into the test's folder: during the install service starts are refused; afterwards the previous
// policy-rc.d (or none) is back, also when the install fails or is interrupted, and the IRC server's
// service it installed is disabled.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class InstallDeps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quor-install-XXXXXX";
        m_folder = mkdtemp(pattern);
        fs::create_directories(m_folder + "/bin");
        // Nothing is installed; apt-get records the policy in place during the install, then acts as told.
        Stub("dpkg-query", "exit 1\n");
        Stub("sudo", "exec \"$@\"\n");
        Stub("systemctl", "echo \"systemctl $*\" >> " + m_folder + "/services\n");
        Stub("apt-get", "[ \"$1\" = update ] && exit 0\n"
                        "if [ -e " +
                            Policy() + " ]; then { cat " + Policy() + "; " + Policy() +
                            "; echo \"answer $?\"; } > " + m_folder +
                            "/during; fi\n"
                            "case \"$STUB_INSTALL\" in\n"
                            "  fail) exit 100 ;;\n"
                            "  interrupt) kill -INT $PPID; exit 0 ;;\n"
                            "esac\n");
    }
    void TearDown() override { fs::remove_all(m_folder); }
    std::string Policy() const { return m_folder + "/policy-rc.d"; }
    void Stub(const std::string& name, const std::string& body)
    {
        std::string path = m_folder + "/bin/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    }
    // The script's exit status.
    int Install(const std::string& mode)
    {
        std::string script = std::string(QUOR_GOLDEN_DIR) + "/../../scripts/install-deps.sh";
        std::string command = "PATH=" + m_folder + "/bin:$PATH QUOR_POLICY_RC_D=" + Policy() +
                              " STUB_INSTALL=" + mode + " bash " + script + " >" + m_folder + "/out 2>&1";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_folder;
};
} // namespace

TEST_F(InstallDeps, StartsAreRefusedDuringTheInstallAndThePreviousPolicyComesBack)
{
    struct Case
    {
        const char* mode;
        bool previous;
        int status;
    };
    const Case cases[] = {
        {"ok", false, 0},    {"ok", true, 0},          {"fail", false, 100},
        {"fail", true, 100}, {"interrupt", true, 130}, {"interrupt", false, 130},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + (c.previous ? " with a previous policy" : " without one"));
        fs::remove(Policy());
        fs::remove(m_folder + "/during");
        fs::remove(m_folder + "/services");
        if (c.previous)
            std::ofstream(Policy()) << "#!/bin/sh\nexit 0\n";
        EXPECT_EQ(Install(c.mode), c.status) << ReadFile(m_folder + "/out");
        std::string during = ReadFile(m_folder + "/during");
        EXPECT_NE(during.find("exit 101"), std::string::npos) << during;
        EXPECT_NE(during.find("answer 101"), std::string::npos) << during;
        if (c.previous)
        {
            EXPECT_EQ(ReadFile(Policy()), "#!/bin/sh\nexit 0\n");
        }
        else
        {
            EXPECT_FALSE(fs::exists(Policy()));
        }
        EXPECT_FALSE(fs::exists(Policy() + ".quor-saved"));
        if (std::string(c.mode) == "ok")
        {
            EXPECT_EQ(ReadFile(m_folder + "/services"), "systemctl disable ngircd\n");
        }
    }
}
