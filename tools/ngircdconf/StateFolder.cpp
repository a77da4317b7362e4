// The state folder.
#include "StateFolder.h"
#include "XPlat/Linux/xProgramFolders.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// name is appended to base directly; no separator is added here.
bool StateFolder::Locate(const std::string& name, std::string& folder, std::string& error)
{
    // The program's own rule: absolute XDG_STATE_HOME, else absolute HOME, else none.
    std::string base = xProgramFolders::UserStateFolder(xProgramFolders::Environment::FromProcess());
    if (base.empty())
        return error = "no state folder: neither XDG_STATE_HOME nor HOME is set to an absolute path", false;
    folder = base + name;
    return true;
}

// create_directories succeeds when the folder already exists. Only the last folder gets mode 0700;
// its parents keep their modes.
bool StateFolder::Prepare(const std::string& folder, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code)
        return error = "cannot create " + folder + ": " + code.message(), false;
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return error = folder + " is not a folder", false;
    // Ownership is checked before chmod, so another user's folder is refused and left unchanged.
    if (st.st_uid != ::getuid())
        return error = folder + " belongs to another user: refused as a state folder", false;
    if (::chmod(folder.c_str(), 0700) != 0)
        return error = "cannot make " + folder + " its owner's only: " + std::strerror(errno), false;
    return true;
}
