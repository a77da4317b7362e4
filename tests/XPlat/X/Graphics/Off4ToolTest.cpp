// off4tool end to end: a description with indexed-PNG cels is built into a strip, listed and rendered;
// the rendering holds the cels' pixels where the description put them, mirrored where it says so.
#include "GoldenImage.h"
#include "ScreenFixture.h"
#include "XPlat/X/Graphics/xScreen.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Runs a shell command with stderr merged into stdout; a zero exit status returns the output
// alone, any other status prefixes it with "failed: ", and a popen failure gives "cannot run".
std::string RunTool(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return "cannot run";
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    const int status = pclose(p);
    return status == 0 ? out : "failed: " + out;
}
} // namespace

class Off4Tool : public ScreenFixture
{
};

TEST_F(Off4Tool, BuildsListsAndRendersAStrip)
{
    // mkdtemp rewrites the trailing X characters in place, so the template must be a writable
    // array.
    char folder[] = "/tmp/quor_off4XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // A 6 x 4 cel: index 0 in the left column (transparent), 10 + x + 6y elsewhere.
    std::vector<uint8_t> pixels(24);
    std::vector<uint8_t*> rows;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 6; ++x)
            pixels[y * 6 + x] = x == 0 ? 0 : static_cast<uint8_t>(10 + x + 6 * y);
        rows.push_back(pixels.data() + y * 6);
    }
    const uint8_t(&palette)[256][3] = m_screen->GetPaletteTable().Platform();
    ASSERT_TRUE(xWriteIndexedPNG((dir + "/cel.png").c_str(), rows.data(), 6, 4, palette));
    // Part 2 names only its position 8, 0; the listing checked below gives it the rectangle 8 0 14
    // 4, the cel's 6 x 4 size added on. The shared record gives frame 4 frame 1's parts with
    // bounds 0 0 14 4.
    std::ofstream(dir + "/strip.txt") << "# two frames\n"
                                         "cel cel.png\n"
                                         "frame 1\n"
                                         "part 1 1 0 0\n"
                                         "part 2 1 8 0 mirror=1 marker=4\n"
                                         "frame 2 0 0 20 10\n"
                                         "part 1 1 2 3 14 11\n"
                                         "shared 4 1 0 0 14 4\n";
    const std::string tool = OFF4TOOL_PATH;
    // A successful build prints nothing, so anything on stdout or stderr fails the comparison.
    EXPECT_EQ(RunTool(tool + " build " + dir + "/strip.txt " + dir + "/strip.off4"), "");
    const std::string listing = RunTool(tool + " list " + dir + "/strip.off4");
    // The listing reports 4 frames, the highest frame number the description uses, and the one
    // cel.
    EXPECT_NE(listing.find("frames 4, cels 1"), std::string::npos) << listing;
    EXPECT_NE(listing.find("channel 2 cel 1 rect 8 0 14 4 mirror 1 marker 4"), std::string::npos) << listing;
    EXPECT_NE(listing.find("frame 4: 0 0 14 4, 2 parts"), std::string::npos) << listing;
    EXPECT_EQ(RunTool(tool + " render " + dir + "/strip.off4 1 " + dir + "/frame1.png"), "");
    std::string image;
    int width = 0, height = 0;
    uint8_t readPalette[256][3];
    // The rendered frame 1 is 14 x 4, which reaches the right edge of part 2.
    ASSERT_TRUE(ReadIndexedPNG(dir + "/frame1.png", image, width, height, readPalette));
    ASSERT_EQ(width, 14);
    ASSERT_EQ(height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // Part 1 at 0, 0 reproduces the cel's indices one for one, including index 0 in column
            // 0.
            EXPECT_EQ(static_cast<uint8_t>(image[y * 14 + x]), pixels[y * 6 + x]) << x << "," << y;
            if (x > 0)
            {
                // Part 2 is mirrored left to right starting at column 8: cel column x lands at 13
                // - x, so x 1 goes to 12 and x 5 to 8; column 0 is not checked there.
                EXPECT_EQ(static_cast<uint8_t>(image[y * 14 + 8 + 5 - x]), pixels[y * 6 + x]) << "mirrored";
            }
        }
    // A description file is not a strip, so listing it must fail.
    EXPECT_NE(RunTool(tool + " list " + dir + "/strip.txt").find("failed"), std::string::npos)
        << "not a strip";
    EXPECT_NE(RunTool(tool + " build " + dir + "/missing.txt " + dir + "/x.off4").find("failed"),
              std::string::npos);
    std::filesystem::remove_all(dir);
}
