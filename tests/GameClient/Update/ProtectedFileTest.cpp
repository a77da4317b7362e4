// The protected-file predicate on a made-up program folder: names in any letter case, with or without
// ".exe", shared libraries, executables under any name, links to protected files and paths that climb out.
#include "GameClient/Update/ProtectedFile.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ProtectedFile, ProgramsLibrariesExecutablesSettingsAndLinksToThem)
{
    char pattern[] = "/tmp/quor-protected-XXXXXX";
    std::string folder = std::string(mkdtemp(pattern)) + "/";
    fs::create_directories(folder + "Srf");
    for (const char* name : {"QuorUpd", "tool.bin", "Srf/ChatBox.srf", "notes.txt"})
        std::ofstream(folder + name) << name;
    fs::permissions(folder + "tool.bin", fs::perms::owner_all);
    fs::create_symlink(folder + "QuorUpd", folder + "Srf/Choose.srf");
    fs::create_symlink("../tool.bin", folder + "Srf/Tile.srf");
    // Links a local user may plant: out of the folder (a file, a folder on the way) and to the folder.
    std::string outside = folder.substr(0, folder.size() - 1) + ".outside";
    std::ofstream(outside) << "outside";
    fs::create_symlink(outside, folder + "Srf/Out.txt");
    fs::create_symlink("/tmp", folder + "Elsewhere");
    fs::create_symlink("..", folder + "Srf/Up");
    struct Case
    {
        const char* path; // below the folder
        bool protectedFile;
    };
    const Case cases[] = {
        {"QuorUpd", true},
        {"QUORUPD", true},
        {"quorupd.EXE", true},
        {"Quorumatic", true},
        {"quorumatic.exe", true},
        {"Quorumatic(debug)", true},
        {"Quor.ini", true},
        {"Srf\\WINLOG.INI", true},
        {"libextra.so", true},
        {"lib/libextra.so.6", true},
        {"libextra.so.1.2.3", true},
        {"tool.bin", true},
        {"TOOL.BIN", true},
        {"Srf/Choose.srf", true},
        {"Srf:Tile.srf", true},
        {"Srf/../QuorUpd", true},
        {"../QuorUpd", true},
        {"Srf/ChatBox.srf", false},
        {"Srf\\ChatBox.srf", false},
        {"Srf/New.srf", false},
        {"notes.txt", false},
        {"libextra.so.x", false},
        {"a.sound", false},
        {"Srf/ChatBox.srf.upd", false},
        {"Srf/Out.txt", true},
        {"Elsewhere/new.srf", true},
        {"Srf/Up", true},
        {"Srf/Up/Srf/New.srf", false},
        {"QUORLOG.TXT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProtectedFile(folder + c.path, folder), c.protectedFile) << c.path;
    fs::remove_all(folder);
    fs::remove(outside);
}
