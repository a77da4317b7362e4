// The game host's arguments for the local run: the standard rooms, the list, its state folder, and the ads
// only when the ad folder has an ads.txt.
#include "LocalServices.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(LocalHostOptions, StandardRoomsListAndAdsWhenPresent)
{
    char pattern[] = "/tmp/quor-local-host-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    LocalServices::Options o;
    o.stateFolder = (folder / "state").string();
    o.programFolder = (folder / "program").string();
    o.contentFolder = (folder / "content").string();
    o.listChannel = "quorlist";
    o.listBot = "QuorList";
    const std::vector<std::string> expected{"--room",         "Keep It Clean,quorclean,ZZClean,clean,3",
                                            "--room",         "Adult Language,quoradult,ZZAdult,adult,2",
                                            "--list-channel", "quorlist",
                                            "--list-bot",     "QuorList",
                                            "--state-dir",    o.stateFolder + "/zirezir"};
    EXPECT_EQ(LocalServices::StandardHostOptions(o), expected);
    std::filesystem::create_directories(folder / "content/local-ads");
    std::ofstream(folder / "content/local-ads/ads.txt") << "ad1.srf,First Ad,5000\n";
    std::vector<std::string> withAds = expected;
    withAds.insert(withAds.end(), {"--ads", (folder / "content/local-ads/ads.txt").string()});
    EXPECT_EQ(LocalServices::StandardHostOptions(o), withAds);
    EXPECT_EQ(LocalServices::HostPrograms(), std::vector<std::string>{"zirezir"});
    std::filesystem::remove_all(folder);
}
