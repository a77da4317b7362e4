// scripts/install-deps.sh with stub apt-get, dpkg-query, systemctl, update-rc.d and sudo first on PATH and
// its policy-rc.d pointed into the test's folder: during the install service starts are refused; afterwards
// the previous policy-rc.d (or none) is back, also when the install fails or is interrupted, and the IRC
// server's service is disabled when the script installed it, through systemd or without it.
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
        // Only ngircd may be installed already (STUB_NGIRCD_INSTALLED set).
        Stub("dpkg-query", "[ \"$3\" = ngircd ] && [ -n \"$STUB_NGIRCD_INSTALLED\" ] && "
                           "{ printf 'install ok installed'; exit 0; }\nexit 1\n");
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
    // A PATH without the system's service tools: the stubs and links to the plain tools the script uses.
    std::string PathWithoutServiceTools()
    {
        std::string tools = m_folder + "/tools";
        fs::create_directories(tools);
        for (const char* tool :
             {"cat", "sed", "tr", "sort", "dirname", "id", "grep", "mv", "rm", "tee", "chmod"})
            for (const char* folder : {"/usr/bin/", "/bin/"})
                if (fs::exists(std::string(folder) + tool) && !fs::exists(tools + "/" + tool))
                    fs::create_symlink(std::string(folder) + tool, tools + "/" + tool);
        return m_folder + "/bin:" + tools;
    }
    // The script's exit status; path: the PATH it runs with (the stubs before the system's by default).
    int Install(const std::string& mode, const std::string& path = "", const std::string& environment = "")
    {
        std::string script = std::string(QUOR_GOLDEN_DIR) + "/../../scripts/install-deps.sh";
        std::string command = "PATH=" + (path.empty() ? m_folder + "/bin:$PATH" : path) +
                              " QUOR_POLICY_RC_D=" + Policy() + " STUB_INSTALL=" + mode + " " + environment +
                              " /bin/bash " + script + " >" + m_folder + "/out 2>&1";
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

TEST_F(InstallDeps, OnlyTheIrcServerItInstalledIsDisabledWithOrWithoutSystemd)
{
    struct Case
    {
        const char* what;
        bool systemd;
        bool updateRcD;
        bool alreadyInstalled;
        const char* disabled;
    };
    const Case cases[] = {
        {"systemd", true, true, false, "systemctl disable ngircd\n"},
        {"without systemd", false, true, false, "update-rc.d ngircd disable\n"},
        {"installed before", true, true, true, ""},
        {"installed before, without systemd", false, true, true, ""},
        {"neither tool", false, false, false, ""},
    };
    std::string path = PathWithoutServiceTools();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(m_folder + "/services");
        fs::remove(m_folder + "/during");
        fs::remove(m_folder + "/bin/systemctl");
        fs::remove(m_folder + "/bin/update-rc.d");
        if (c.systemd)
            Stub("systemctl", "echo \"systemctl $*\" >> " + m_folder + "/services\n");
        if (c.updateRcD)
            Stub("update-rc.d", "echo \"update-rc.d $*\" >> " + m_folder + "/services\n");
        EXPECT_EQ(Install("ok", path, c.alreadyInstalled ? "STUB_NGIRCD_INSTALLED=1" : ""), 0)
            << ReadFile(m_folder + "/out");
        EXPECT_EQ(ReadFile(m_folder + "/services"), c.disabled);
        EXPECT_FALSE(fs::exists(Policy()));
        EXPECT_NE(ReadFile(m_folder + "/during").find("answer 101"), std::string::npos);
    }
}
