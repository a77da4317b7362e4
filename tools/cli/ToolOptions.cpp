// The standard answers of our programs' command lines.
#include "ToolOptions.h"
#include <cstdio>
#include <cstring>

int ToolAnswerStandardOption(int argc, char** argv, const char* name, const char* usage)
{
    // Only argv[1] is looked at, so --help after other arguments is left to the program.
    if (argc < 2)
        return -1;
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(usage, stdout);
        // Help exits with 0 on standard output, while a usage error goes to standard error with 2.
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("%s %s\n", name, QUOR_PACKAGE_VERSION);
        return 0;
    }
    return -1;
}

int ToolUsageError(const char* name, const char* usage, const char* problem)
{
    // A null or empty problem prints only the usage.
    if (problem && *problem)
        std::fprintf(stderr, "%s: %s\n", name, problem);
    std::fputs(usage, stderr);
    return 2;
}
