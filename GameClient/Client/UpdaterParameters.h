// What the game client hands the updater program "QuorUpd": the program's own path, then for each updated
// resource file its path in the program folder and the path of the downloaded replacement. The text form
// (each path in double quotes followed by a blank) is what the trace shows; the updater receives each
// path as one argument of its own, so no path can split or merge with another.
#pragma once
#include <string>
#include <vector>

constexpr const char* cUpdaterProgram = "QuorUpd";

class UpdaterParameters
{
public:
    // Starts over with the program's path.
    void Begin(const std::string& programPath);
    void Add(const std::string& path);

    const std::string& Text() const { return m_text; }
    const std::vector<std::string>& Paths() const { return m_paths; }

    // Starts programFolder + "QuorUpd" detached with the paths; false when it could not be started.
    bool Launch(const std::string& programFolder) const;

private:
    std::string m_text;
    std::vector<std::string> m_paths;
};
