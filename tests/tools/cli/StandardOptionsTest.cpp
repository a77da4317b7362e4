// Every program built here answers as Linux users expect: --help prints its usage on standard output and
// succeeds, --version its name and version, and an option it does not know its usage on standard error
// with exit status 2.
#include "ProgramRun.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
struct Program
{
    const char* name;
    const char* path;
};
const Program cPrograms[] = {
#include "BuiltPrograms.inc"
};

bool IsUsage(const std::string& text) { return text.find("sage: ") != std::string::npos; }
} // namespace

TEST(StandardOptions, EveryProgramAnswersHelpVersionAndAnUnknownOption)
{
    ASSERT_GE(sizeof cPrograms / sizeof cPrograms[0], 10u) << "the game and every tool";
    for (const Program& p : cPrograms)
    {
        for (const char* help : {"--help", "-h"})
        {
            ProgramOutcome o = RunProgram(p.path, help);
            EXPECT_EQ(o.status, 0) << p.name << " " << help << "\n" << o.err;
            EXPECT_TRUE(IsUsage(o.out)) << p.name << " " << help << ": " << o.out;
            EXPECT_EQ(o.err, "") << p.name << " " << help;
        }
        ProgramOutcome o = RunProgram(p.path, "--version");
        EXPECT_EQ(o.status, 0) << p.name << " --version\n" << o.err;
        EXPECT_EQ(o.out.substr(0, o.out.find('\n') + 1),
                  std::string(p.name) + " " + QUOR_PACKAGE_VERSION + "\n")
            << p.name;
        // quorlocal hands the options it does not know on to the program it starts.
        if (std::string(p.name) == "quorlocal")
            continue;
        o = RunProgram(p.path, "--no-such-option");
        EXPECT_EQ(o.status, 2) << p.name << " --no-such-option";
        EXPECT_EQ(o.out, "") << p.name << " --no-such-option";
        EXPECT_TRUE(IsUsage(o.err)) << p.name << " --no-such-option: " << o.err;
    }
}
