// Installs the build's font files for tests.
#include "ProgramFonts.h"
#include <filesystem>

bool InstallProgramFonts(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An error here is not checked; the copies below report a missing folder themselves. folder
    // must end with '/', because "Fonts" is appended directly.
    fs::create_directories(folder + "Fonts", ec);
    for (const char* name : {"Quor____.ttf", "Quorsb__.ttf"})
    {
        fs::copy_file(fs::path(QUOR_BUILT_FONT_DIR) / name, fs::path(folder) / "Fonts" / name,
                      fs::copy_options::overwrite_existing, ec);
        // ec holds the result of the last copy_file, so the first failed copy stops the loop.
        if (ec)
            return false;
    }
    return true;
}
