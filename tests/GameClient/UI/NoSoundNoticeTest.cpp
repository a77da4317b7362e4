// The no-sound notice over a run of program starts: once when the device goes missing, not again while it
// stays missing, and again after a start that had one.
#include "GameClient/UI/NoSoundNotice.h"
#include "GameClient/Config/ConfigFile.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(NoSoundNotice, ShownOnceUntilASoundDeviceIsBack)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quor-nosound-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string saved = GetConfigFilePath();
    SetConfigFilePath((folder / "Quor.ini").string());
    const struct
    {
        bool noDevice;
        bool shown;
    } starts[] = {{false, false}, {true, true}, {true, false}, {true, false}, {false, false}, {true, true}};
    int n = 0;
    for (const auto& start : starts)
        EXPECT_EQ(NoSoundNotice::Due(start.noDevice), start.shown) << "start " << n++;
    SetConfigFilePath(saved);
    std::filesystem::remove_all(folder);
}
