// Building and launching the updater's command.
#include "GameClient/Client/UpdaterParameters.h"
#include "XPlat/X/xLaunch.h"

void UpdaterParameters::Begin(const std::string& programPath)
{
    // Both forms are cleared, so a new command never carries paths from an earlier one, and the
    // program's path always comes first.
    m_text.clear();
    m_paths.clear();
    Add(programPath);
}

void UpdaterParameters::Add(const std::string& path)
{
    m_text += "\"" + path + "\" ";
    m_paths.push_back(path);
}

bool UpdaterParameters::Launch(const std::string& programFolder) const
{
    std::string program = programFolder + cUpdaterProgram;
    std::vector<const char*> args;
    for (const std::string& path : m_paths)
        args.push_back(path.c_str());
    // The argument list ends with a null pointer.
    args.push_back(nullptr);
    return xLaunchDetached(program.c_str(), args.data());
}
