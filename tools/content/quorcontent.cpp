// quorcontent: builds the program's content set from our sources and checks a program folder's content.
//   quorcontent build <program-folder> [--sources DIR] [--no-sound]
//   quorcontent check <program-folder> [--sources DIR] [--no-sound]
// --no-sound: the sound files are not built, and check reports them missing as notes, not faults.
#include "ContentBuilder.h"
#include "ContentValidator.h"
#include "TextFitCheck.h"
#include "ToolOptions.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char cUsage[] = "usage: quorcontent build|check <program-folder> [--sources DIR] [--no-sound]\n";
}

int main(int argc, char** argv)
{
    if (int answer = ToolAnswerStandardOption(argc, argv, "quorcontent", cUsage); answer >= 0)
        return answer;
    if (argc < 3 || (std::strcmp(argv[1], "build") != 0 && std::strcmp(argv[1], "check") != 0))
    {
        std::fputs(cUsage, stderr);
        return 2;
    }
    ContentOptions options;
    options.programFolder = argv[2];
    options.sourcesFolder = QUOR_CONTENT_SOURCES;
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--no-sound") == 0)
            options.sound = false;
        else if (std::strcmp(argv[i], "--sources") == 0 && i + 1 < argc)
            options.sourcesFolder = argv[++i];
        else
        {
            std::fputs(cUsage, stderr);
            return 2;
        }
    }
    if (std::strcmp(argv[1], "build") == 0)
    {
        std::string error;
        if (!ContentBuilder::Build(options, error))
        {
            std::fprintf(stderr, "quorcontent: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    ContentValidator::Options check;
    check.allowMissingSound = !options.sound;
    check.sourcesFolder = options.sourcesFolder;
    ContentReport report = ContentValidator::Check(options.programFolder, check);
    TextFitCheck::Run(options.programFolder, options.sourcesFolder + "/slot-texts.txt", report);
    for (const std::string& note : report.notes)
        std::printf("note: %s\n", note.c_str());
    for (const std::string& error : report.errors)
        std::fprintf(stderr, "error: %s\n", error.c_str());
    std::printf("quorcontent: %zu faults, %zu notes\n", report.errors.size(), report.notes.size());
    return report.errors.empty() ? 0 : 1;
}
