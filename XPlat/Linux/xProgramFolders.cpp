// The folder choice and the first start's folders and default files.
#include "XPlat/Linux/xProgramFolders.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char cAppFolder[] = "quorumatic/";
const char* const cDefaultFiles[] = {"Quor.ini", "WinLog.ini"};

// An empty folder becomes "/", so Choose substitutes "." before calling this when empty means the
// current folder.
std::string Slashed(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Canonical(const std::string& path)
{
    char resolved[PATH_MAX + 1];
    // realpath fails when the path does not exist; the path is then returned as given.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// An XDG base folder: the variable when it names an absolute path (relative ones are ignored), else the
// default below HOME; "" when there is neither.
std::string BaseFolder(const std::string& variable, const std::string& home, const char* underHome)
{
    // Example: with an empty variable and HOME "/home/u", underHome ".local/state/" gives
    // "/home/u/.local/state/". underHome must end with '/'.
    if (!variable.empty() && variable[0] == '/')
        return Slashed(variable);
    if (!home.empty() && home[0] == '/')
        return Slashed(home) + underHome;
    return "";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p, private to the user as XDG folders are.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    // The search starts at index 1 so a leading '/' does not produce an empty prefix. Only
    // prefixes that end before a '/' are made, so the folder needs its trailing slash for the last
    // part to be created. Existing parts keep their mode.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(folder);
}

bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    std::string temporary = to + ".new";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[4096];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = std::fwrite(buffer, 1, n, out) == n;
    // A read error fails the copy even if everything read so far was written.
    ok = !std::ferror(in) && ok;
    std::fclose(in);
    if (out && std::fclose(out) != 0)
        ok = false;
    // Renamed into place so that a copy cut short never stands as the user's file.
    if (ok && std::rename(temporary.c_str(), to.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

xProgramFolders::Environment xProgramFolders::Environment::FromProcess()
{
    Environment env;
    env.home = Variable("HOME");
    env.dataHome = Variable("XDG_DATA_HOME");
    env.stateHome = Variable("XDG_STATE_HOME");
    env.configHome = Variable("XDG_CONFIG_HOME");
    env.runtimeDir = Variable("XDG_RUNTIME_DIR");
    env.programDir = Variable("QUOR_PROGRAM_DIR");
    return env;
}

bool xProgramFolders::HoldsContent(const std::string& folder)
{
    // Either marker folder is enough.
    return IsFolder(Slashed(folder) + "Fonts") || IsFolder(Slashed(folder) + "Srf");
}

std::string xProgramFolders::UserStateFolder(const Environment& env)
{
    std::string base = BaseFolder(env.stateHome, env.home, ".local/state/");
    return base.empty() ? "" : base + cAppFolder;
}

std::string xProgramFolders::LockFolder(const Environment& env)
{
    // Only an absolute XDG_RUNTIME_DIR is used.
    if (!env.runtimeDir.empty() && env.runtimeDir[0] == '/')
        return Slashed(env.runtimeDir);
    return UserStateFolder(env);
}

xProgramFolders xProgramFolders::Choose(const std::string& executableFolder,
                                        const std::string& programDirOption, const Environment& env)
{
    xProgramFolders folders;
    // The command-line option wins, and QUOR_PROGRAM_DIR is used only when the option is empty.
    const std::string& given = !programDirOption.empty() ? programDirOption : env.programDir;
    std::string exeFolder = Slashed(executableFolder.empty() ? std::string(".") : executableFolder);
    std::string packaged = exeFolder + "../share/quorumatic";
    std::string userData = BaseFolder(env.dataHome, env.home, ".local/share/");
    // Installed only when no folder was given, the executable's folder lacks content, the packaged
    // folder has it, and a user data folder can be named. Example: for /usr/bin/ the content
    // becomes /usr/share/quorumatic/ and the program folder becomes ~/.local/share/quorumatic/.
    if (given.empty() && !HoldsContent(exeFolder) && HoldsContent(packaged) && !userData.empty())
    {
        folders.m_layout = eInstalled;
        folders.m_programFolder = userData + cAppFolder;
        folders.m_contentFolder = Slashed(Canonical(packaged));
        // This is "" when only XDG_DATA_HOME is usable and neither HOME nor XDG_STATE_HOME is set.
        folders.m_logFolder = UserStateFolder(env);
        return folders;
    }
    folders.m_layout = ePortable;
    // In the portable layout the content folder stays "". A given folder is canonicalized, but the
    // executable's folder is used as found.
    folders.m_programFolder = given.empty() ? exeFolder : Slashed(Canonical(given));
    folders.m_logFolder = folders.m_programFolder;
    return folders;
}

bool xProgramFolders::Prepare() const
{
    // Nothing is created or copied for a portable folder.
    if (m_layout == ePortable)
        return true;
    if (!MakeFolders(m_programFolder))
        return false;
    // A failure here is ignored; only the program folder decides the result.
    MakeFolders(m_logFolder);
    for (const char* name : cDefaultFiles)
    {
        std::string mine = m_programFolder + name;
        std::string packaged = m_contentFolder + name;
        // Only missing files are copied, so user edits are never overwritten. A failed copy is
        // reported but does not fail Prepare.
        if (!IsFile(mine) && IsFile(packaged) && !CopyFile(packaged, mine))
            std::fprintf(stderr, "Quorumatic: could not copy %s to %s\n", packaged.c_str(), mine.c_str());
    }
    return true;
}
