// soundgen: builds or checks the game's sound files in a program folder.
//     soundgen build <folder> [version text]
//     soundgen check <folder>
//     soundgen levels <folder>    (checks, and lists every sound's length and levels)
#include "SoundCheck.h"
#include "SoundContent.h"
#include "ToolOptions.h"
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const char cUsage[] =
    "usage: soundgen build <folder> [version text]\n       soundgen check|levels <folder>\n";
}

int main(int argc, char** argv)
{
    if (int answer = ToolAnswerStandardOption(argc, argv, "soundgen", cUsage); answer >= 0)
        return answer;
    // The client's SRF reader reports damaged files through its assertion boxes; a build tool only prints.
    setenv("QUOR_NONINTERACTIVE", "1", 0);
    std::string command = argc > 1 ? argv[1] : "";
    if (argc < 3 || argc > 4 || (command != "build" && command != "check" && command != "levels") ||
        (command != "build" && argc != 3))
        return ToolUsageError("soundgen", cUsage);
    std::string folder = argv[2];
    if (command == "build")
    {
        std::string error;
        if (!SoundContent::Build(folder, argc == 4 ? argv[3] : "1.1.0.1", error))
        {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    std::vector<std::string> levels;
    std::vector<std::string> faults =
        command == "levels" ? SoundCheck::Folder(folder, &levels) : SoundContent::Check(folder);
    for (const std::string& line : levels)
        std::printf("%s\n", line.c_str());
    for (const std::string& fault : faults)
        std::printf("%s\n", fault.c_str());
    if (!faults.empty())
    {
        std::fprintf(stderr, "soundgen: %zu fault(s)\n", faults.size());
        return 1;
    }
    return 0;
}
